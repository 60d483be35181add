/*
 * Keeps one task per act that animates the hall's pool, switches the ground of its pieces and
 * raises the mud in the lower area. TerrainAnimMain lists the pieces, saves the texture frames and
 * registers a copy of the surface; TerrainAnimExec then works on these each counted pass, and
 * TerrainAnimDestructor undoes them. The piece list, its solid flag and the sequence are globals,
 * while the surface copy and pass counter belong to the task. The stage data must have filled
 * JackorraPool before TerrainAnimMain runs in the hall, or there is no surface or governed piece
 * to take up.
 */
#include "stages/jackorra/terrain_anim.h"

#include "core/bind/land_records.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/mud.h"

PoolData JackorraPool{};
uint32_t TerrainAnimCount = 0;
uint32_t TerrainPieceSolid = 0;
// The spare slot is for the closing null, so a full list of 85 still ends. Zeroed at the start, it
// reads as empty before it is built.
LandEntry* TerrainPieceList[kTerrainPieceCapacity + 1] = {};

namespace {

// Either bit is enough to make an entry worth looking up; one with neither skips the search.
constexpr uint32_t kGovernedBits = 0x60000000;
constexpr uint32_t kSurfaceLandFlags = 0x80000003;
constexpr float kSurfaceAbove = -17.5f, kSurfaceMargin = 16.0f;
constexpr uint32_t kInWater = 0x2;
const void* const kNoOwner = reinterpret_cast<const void*>(static_cast<intptr_t>(-1));

// The work: the level and act it was made for in word A's low half, its
// pass counter in the spare word, the surface's pool node in the object
// word.
uint16_t& MadeFor(TaskWork* tw) { return tw->workHalvesA[0]; }
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
ObjectNode* SurfaceNode(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
// Level in the high byte, act in the low: level 3, act 2 gives 0x0302. The destructor relies on
// this when it masks with 0xFF.
uint16_t LevelAndAct() { return static_cast<uint16_t>(CurrentLevel * 256 + CurrentAct); }

bool IsGoverned(const ObjectNode* node) {
    for (ObjectNode* const* g = JackorraPool.governed; g != nullptr && *g != nullptr; ++g)
        if (*g == node) return true;
    return false;
}

// Flag and list change together here, because UpdateTerrainPieceCollision trusts the flag and
// doesn't look at the pieces.
void SetListedSolid(bool solid) {
    TerrainPieceSolid = solid ? 1 : 0;
    for (LandEntry** e = TerrainPieceList; *e != nullptr; ++e) {
        if (solid) (*e)->flags |= kLandSolid;
        else (*e)->flags &= ~kLandSolid;
    }
}

// Registers a copy, so the stage's own node is left alone. With no surface or no free node the
// object word stays null, which the near test and the destructor both check.
void RegisterTerrainSurfaceNode(Task* task, const ObjectNode* surface) {
    TaskWork* tw = task->work;
    tw->flags &= ~kHallPlayerNear;
    ObjectNode* node = surface != nullptr ? AllocDynamicObject() : nullptr;
    tw->objectPtr = node;
    if (node == nullptr) return;
    *node = *surface;
    RegisterDynamicCollision(kSurfaceLandFlags, task, node);
}

// The flag is cleared first, so each early return leaves the surface not counting. The model's
// centre goes to the sphere test as it is, without the node's position added.
void UpdateTerrainSurfaceNear(TaskWork* tw) {
    tw->flags &= ~kHallPlayerNear;
    const ObjectNode* node = SurfaceNode(tw);
    const TaskWork* p = PlayerTaskWorks[0];
    if (node == nullptr || node->model == nullptr || p == nullptr || p->position.y <= kSurfaceAbove) return;
    const Model* m = static_cast<const Model*>(node->model);
    if (FindPlayerInSphere(&m->center, m->radius + kSurfaceMargin)) tw->flags |= kHallPlayerNear;
}

bool Player0InWater() {
    const PlayerWork* pw = PlayerWorks[0];
    return pw != nullptr && (pw->groundQuery.aboveFlags & kInWater) != 0;
}

} // namespace

// Applies the current frame before moving on. With a period of 4, frame 0 shows at count 0 only,
// then the next one at counts 1 to 4. Frame 2 of 3 materials starts at entry 6. The frame list
// needs a negative end mark, or the position runs past it.
void StepTextureSequence(TextureSequence* s, int16_t counter) {
    if (s->entries == nullptr || s->frames == nullptr) return;
    ApplyTextureFrame(s->entries + s->frames[s->position] * s->materialsPerFrame, s->materialsPerFrame);
    if (s->period <= 0 || counter % s->period != 0) return;
    ++s->position;
    if (s->frames[s->position] < 0) s->position = 0;
}

// Pieces beyond the capacity are neither listed nor made solid here. A null table gives an empty
// list, so entries of an earlier table are not touched again.
void BuildTerrainPieceList(LandEntry* entries, int32_t count) {
    int listed = 0;
    for (int32_t i = 0; entries != nullptr && i < count && listed < kTerrainPieceCapacity; ++i) {
        LandEntry& e = entries[i];
        if ((e.flags & kGovernedBits) == 0 || !IsGoverned(e.object)) continue;
        e.flags |= kLandSolid;
        TerrainPieceList[listed++] = &e;
    }
    TerrainPieceList[listed] = nullptr;
    TerrainPieceSolid = 1;
}

// The flag picks which change to test for, so the list is walked only when the state flips. At the
// pool's own height a player 150 from the centre (22500) turns the pieces off and one at 170
// (28900) turns them on; exactly on the edge they stay as they were. For Zibex they go off and
// stay off.
void UpdateTerrainPieceCollision(uint32_t character, const Vec3& p) {
    const float dy = p.y > kPoolCentre.y ? p.y - kPoolCentre.y : kPoolCentre.y - p.y;
    const float dx = p.x - kPoolCentre.x, dz = p.z - kPoolCentre.z;
    const float d2 = dx * dx + dz * dz;
    if (TerrainPieceSolid == 1) {
        if (character == Character::Zibex || p.y < kPoolFloorLimit || (dy < kPoolHalfHeight && d2 < kPoolReachSq))
            SetListedSolid(false);
        return;
    }
    if (character == Character::Zibex || p.y <= kPoolFloorLimit) return;
    if (dy > kPoolHalfHeight || d2 > kPoolReachSq) SetListedSolid(true);
}

void TerrainAnimMain(Task* task) {
    // A second keeper leaves before it gets an exec or destructor, so it can't disturb the count
    // or the first one's pool.
    if (TerrainAnimCount != 0) return;
    TaskWork* tw = task->work;
    task->exec = TerrainAnimExec;
    task->destructor = TerrainAnimDestructor;
    MadeFor(tw) = LevelAndAct();
    if (CurrentAct == JackorraAct::Hall) {
        const LandTable* land = LandTableSlots[Level::Jackorra * kLandActCount + JackorraAct::Hall];
        if (land != nullptr) BuildTerrainPieceList(land->entries, land->entryCount);
        else BuildTerrainPieceList(nullptr, 0);
        TextureSequence& s = JackorraPool.sequence;
        // Must come before the first step applies a frame, since the destructor puts back what is
        // saved here.
        SaveTextureFrames(s.entries, s.entries != nullptr ? kPoolFrameEntries : 0);
        RegisterTerrainSurfaceNode(task, JackorraPool.surface);
        PlaySoundVolume(kPoolSound, kNoOwner, 8, 0);
    }
    ++TerrainAnimCount;
    Passes(tw) = 0;
}

void TerrainAnimExec(Task* task) {
    TaskWork* tw = task->work;
    if (MadeFor(tw) != LevelAndAct()) {
        FreeTask(task);
        return;
    }
    // While passes are left the counter stands still too, so the pictures' period and the mud's
    // rise go by counted passes.
    if (LogicPassesLeft != 0) return;
    if (CurrentAct == JackorraAct::Hall) {
        UpdateTerrainSurfaceNear(tw);
        StepTextureSequence(&JackorraPool.sequence, static_cast<int16_t>(Passes(tw)));
        const TaskWork* p = PlayerTaskWorks[0];
        if (p != nullptr) UpdateTerrainPieceCollision(GetPlayerCharacter(0), p->position);
    } else if (CurrentAct == JackorraAct::LowerArea && Player0InWater()) {
        SetMudLevel(GetMudLevel() + kMudRiseInWater);
    }
    ++Passes(tw);
}

void TerrainAnimDestructor(Task* task) {
    TaskWork* tw = task->work;
    // Goes by the act the keeper was made for, as CurrentAct may already be the next one when this
    // runs.
    if ((MadeFor(tw) & 0xFF) == JackorraAct::Hall) {
        TextureSequence& s = JackorraPool.sequence;
        RestoreTextureFrame(s.entries, s.entries != nullptr ? kPoolFrameEntries : 0);
        if (ObjectNode* node = SurfaceNode(tw); node != nullptr) {
            // Unregistered before it is freed, so the collision list doesn't keep a node that has
            // gone back to the pool.
            UnregisterDynamicCollision(task, node);
            FreeDynamicObject(node);
            tw->objectPtr = nullptr;
        }
        StopSoundById(kPoolSound);
    }
    if (TerrainAnimCount != 0) --TerrainAnimCount;
}

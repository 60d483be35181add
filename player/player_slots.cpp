/*
 * Keeps the shared per-slot player tables and the functions that fill, empty and query them.
 * InitPlayerSlot builds a player's records and publishes them in four parallel tables, and
 * FreePlayerSlot takes them out again and releases what the slot owns. In between,
 * ResetPlayerAction clears the values that last one pass and pushes the current position and
 * rotation into a ring of past entries. The accessors, searches and history functions read the
 * same tables and treat an empty slot as no player, so registration has to come before any of them
 * gives a useful answer.
 */
#include "player/player_slots.h"

#include <cmath>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/story_flags.h"
#include "core/task.h"
#include "core/work.h"
#include "events/player_control.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/probes.h"
#include "characters/effects/character_effects.h"
#include "player/player_effects.h"
#include "player/player_move_steps.h"

Task* PlayerTasks[kPlayerSlotCount];
TaskWork* PlayerTaskWorks[kPlayerSlotCount];
MotionWork* PlayerMotionWorks[kPlayerSlotCount];
PlayerWork* PlayerWorks[kPlayerSlotCount];
// What the character code keeps per slot and per character.
static uint32_t PlayerSlotValueTable[kPlayerSlotCount];
static int8_t CarryKindTable[8];
// One flag for all slots, not one per slot: a reset of any player clears it.
int32_t PlayerPushingFlag;

namespace {

// Each slot's last positions and rotations: entry-major rings, entry e of
// slot s is element s + 8 e, and the index of each slot's newest entry.
struct PlayerHistory {
    Vec3 positions[kPlayerSlotCount * kPlayerHistoryLength];
    int32_t rotations[kPlayerSlotCount * kPlayerHistoryLength][3];
    // The byte type is part of the ring arithmetic: it wraps from 255 to 0 exactly at the ring
    // length of 256, so no range check is needed. Changing kPlayerHistoryLength would need
    // explicit wrapping.
    uint8_t index[kPlayerSlotCount];
} History;

TaskFunc SavedExec[kPlayerSlotCount];
TaskFunc SavedDisplay[kPlayerSlotCount];

constexpr uint16_t kUnderwaterCountdownStart = 1080;
// The complement is 0x1038: bit 0x1000 is the pending request, and 0x0008, 0x0010 and 0x0020 are
// the hit bits. The ground, held-object, attached and automatic-move bits survive the reset.
constexpr uint16_t kResetFlagsMask = 0xEFC7; // request pending and this pass's hit bits

bool validSlot(int32_t slot) { return slot >= 0 && slot < kPlayerSlotCount; }
// Tests only the TaskWork table, so callers that read PlayerWorks check that pointer as well.
bool occupied(int32_t slot) { return validSlot(slot) && PlayerTaskWorks[slot] != nullptr; }

// The subtraction wraps through the uint8_t cast. With the index at 2 and framesAgo 5, the entry
// is 253, and for slot 3 the element is 3 + 8 * 253 = 2027, still inside the 2048 elements.
int historyElement(int32_t slot, uint8_t framesAgo) {
    const uint8_t entry = static_cast<uint8_t>(History.index[slot] - framesAgo);
    return slot + kPlayerSlotCount * entry;
}

struct UpgradeFlag {
    int8_t character;
    int16_t eventFlag;
    uint16_t bit;
};
constexpr UpgradeFlag kUpgradeFlags[] = {
    {Character::Zibex, StoryFlag::LightSpeedShoes, 0x0002},
    {Character::Zibex, StoryFlag::CrystalRing, 0x0001},
    {Character::Zibex, StoryFlag::AncientLight, 0x0004},
    {Character::Zibex, StoryFlag::JetAnklet, 0x0008},
    {Character::Zibex, StoryFlag::RhythmBadge, 0x0010},
    {Character::Torvy, StoryFlag::JetAnklet, 0x0008},
    {Character::Torvy, StoryFlag::RhythmBadge, 0x0010},
    {Character::Brakklod, StoryFlag::ShovelClaw, 0x0040},
    {Character::Brakklod, StoryFlag::FightingGloves, 0x0020},
    {Character::Ryn, StoryFlag::WarriorFeather, 0x0100},
    {Character::Ryn, StoryFlag::LongHammer, 0x0080},
    {Character::Q702, StoryFlag::JetBooster, 0x0400},
    {Character::Q702, StoryFlag::LaserBlaster, 0x0200},
    {Character::Q702, StoryFlag::LifeBelt, 0x1000},
    {Character::Q702, StoryFlag::PowerRod, 0x0800},
    {Character::Gub, StoryFlag::LifeBelt, 0x1000},
    {Character::Gub, StoryFlag::PowerRod, 0x0800},
};

// Ors together the bits of the rows that match the character and whose event flag is set. A
// character with no row gets 0.
uint16_t upgradeBitsFor(uint32_t character) {
    uint16_t bits = 0;
    for (const UpgradeFlag& u : kUpgradeFlags)
        if (static_cast<uint32_t>(u.character) == character && GetEventFlag(u.eventFlag)) bits |= u.bit;
    return bits;
}

// The head is under the water surface found by the ground query.
bool headUnderWater(const TaskWork* tw, const PlayerWork* pw) {
    // The head starts as an offset straight up in the player's own frame. SetupObjectMatrix works
    // on it in place, and the result is still relative to the position, which is why position.y is
    // added below.
    Vec3 head{0.0f, pw->physics[PhysParam::HeadHeight], 0.0f};
    SetupObjectMatrix(tw, &head);
    return pw->groundQuery.aboveHeight >= tw->position.y + head.y;
}

} // namespace

// The low byte of the word is the slot and the next byte the character: 0x0301 reads as slot 1,
// character 3. InitPlayerSlot packs the auxiliary task's word the same way.
uint8_t PlayerSlotOf(const TaskWork* tw) { return static_cast<uint8_t>(tw->objectWord & 0xFF); }
uint8_t PlayerCharacterOf(const TaskWork* tw) { return static_cast<uint8_t>((tw->objectWord >> 8) & 0xFF); }

// Only forgets the pointers and frees nothing, so records a slot still owns have to go through
// FreePlayerSlot first.
void ClearPlayerSlotTables() {
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        PlayerTasks[i] = nullptr;
        PlayerTaskWorks[i] = nullptr;
        PlayerMotionWorks[i] = nullptr;
        PlayerWorks[i] = nullptr;
    }
}

// Registration hands out the records a stage's heap was sized for; when one
// cannot be had the slot stays empty and null comes back, so no player runs
// on half-built records.
Task* InitPlayerSlot(int32_t slot, Task* task) {
    if (!validSlot(slot) || !task || !task->work || !task->motionWork) return nullptr;
    TaskWork* tw = task->work;
    PlayerMotionWork* mw = PlayerMotion(task->motionWork);
    auto* pw = static_cast<PlayerWork*>(AllocMemoryZero(1, sizeof(PlayerWork)));
    if (!pw) return nullptr;
    const uint32_t character = PlayerCharacterOf(tw);
    // A character outside 0..7 falls back to row 0 instead of reading past the eight rows. The row
    // is copied, so changes to this player's physics leave the table alone.
    pw->params = PlayerPhysicsTable[character < 8 ? character : 0];
    AllocPlayerControlWork(tw);
    pw->sweep = static_cast<SphereSweepRecord*>(AllocMemoryZero(1, sizeof(SphereSweepRecord)));
    pw->landingTargets =
        static_cast<LandingTargetPoint*>(AllocMemoryZero(kLandingTargetCount, sizeof(LandingTargetPoint)));
    Task* aux = nullptr;
    if (pw->sweep && pw->landingTargets && tw->control) {
        aux = CreateTask(kTaskWork, 2, NullFunction);
        if (aux) {
            // The word is written before InitPlayerAuxTask runs, so the slot and character are
            // already in place when it is called.
            aux->work->objectWord = static_cast<uint32_t>(slot) | (character << 8);
            InitPlayerAuxTask(aux);
        }
    }
    if (!aux) {
        FreeMemory(pw->sweep);
        FreeMemory(pw->landingTargets);
        FreeMemory(pw);
        return nullptr;
    }
    // The links and tables are written only once every allocation has succeeded, so a failed
    // registration never shows up as an occupied slot.
    mw->player = pw;
    PlayerTasks[slot] = task;
    PlayerTaskWorks[slot] = tw;
    PlayerMotionWorks[slot] = task->motionWork;
    PlayerWorks[slot] = pw;

    pw->shadowSize = pw->physics[PhysParam::BodyRadius] * 0.2f;
    pw->motion.mode = kMotionSetUp;
    pw->motion.pointState = 0;
    // These two pointers aim into the PlayerWork itself, so the motion record follows the live
    // speed and step, and is valid only as long as that block.
    pw->motion.speedSource = &pw->localSpeed.x;
    pw->motion.stepSource = &pw->motionFrameStep;
    pw->upgradeBits = upgradeBitsFor(character);
    pw->localSpeed = {0.0f, 0.0f, 0.0f};
    mw->grip = 1.0f;
    // FindPartnerSlot matches on this byte, looking for 1 or 3, so a player that arrives with 0 is
    // made a 1.
    if (tw->spareByteA == 0) tw->spareByteA = 1;
    pw->landingTargetCount = 0;
    tw->scale = {1.0f, 1.0f, 1.0f};
    aux->work->scale.z = static_cast<float>(slot);
    // A new player's history starts where it stands, not where the slot's
    // last player was.
    const int32_t rot[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
    // Needs the TaskWork table filled above, since SetPlayerHistory ignores an empty slot. Offsets
    // 0 to 255 cover the whole ring, so the index left by an earlier player does not matter.
    for (int i = 0; i < kPlayerHistoryLength; ++i) SetPlayerHistory(slot, static_cast<uint8_t>(i), &tw->position, &rot);
    return aux;
}

// Empties the tables first and works on from local copies, so the slot already reads as empty
// during the teardown. A second call finds no PlayerWork and returns early.
void FreePlayerSlot(int32_t slot) {
    if (!validSlot(slot)) return;
    MotionWork* m = PlayerMotionWorks[slot];
    TaskWork* tw = PlayerTaskWorks[slot];
    PlayerWork* pw = PlayerWorks[slot];
    PlayerTasks[slot] = nullptr;
    PlayerTaskWorks[slot] = nullptr;
    PlayerMotionWorks[slot] = nullptr;
    PlayerWorks[slot] = nullptr;
    if (!pw) return;
    FreeMemory(pw->sweep);
    pw->sweep = nullptr;
    // The motion record lives inside the PlayerWork, so its transition and points are released
    // while that block still exists.
    if (pw->motion.transition) {
        pw->motion.mode = kMotionRelease;
        UpdatePlayerMotionState(&pw->motion);
    }
    if (pw->motion.points) {
        pw->motion.pointState = 2;
        UpdatePlayerNodePoints(tw, m, pw);
    }
    FreeMemory(pw->landingTargets);
    FreeMemory(pw);
    if (m) PlayerMotion(m)->player = nullptr;
}

void ResetPlayerAction(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    tw->flags &= kResetFlagsMask;
    mw->force = {0.0f, 0.0f, 0.0f};
    pw->carryVelocity = {0.0f, 0.0f, 0.0f};
    pw->frameAcceleration = {0.0f, 0.0f, 0.0f};
    mw->skidExcess = 0.0f;
    // The counter is unsigned; without the test, 0 would wrap to 65535 and lock the controls.
    if (pw->noControlFrames > 0) --pw->noControlFrames;
    RecordPlayerHistory(PlayerSlotOf(tw));
    pw->landingTargetCount = 0;
    if ((pw->groundQuery.previousAboveFlags & (kSurfaceWater | kSurfaceDeepWater)) && headUnderWater(tw, pw)) {
        // The test for equality starts the countdown once per dive: the 1080th consecutive pass
        // with the head under creates the task and the 1081st does not. One pass with the head out
        // restarts the count.
        if (++pw->underwaterFrames == kUnderwaterCountdownStart) {
            Task* t = CreateTask(kTaskSmallWork, 0, PlayerCountdownTask);
            if (t) t->smallWork->As<PlayerCountdownWork>()->slot = PlayerSlotOf(tw);
        }
    } else {
        pw->underwaterFrames = 0;
    }
    PlayerPushingFlag = 0;
}

// ---- accessors ----

Task* GetPlayerTask(int32_t slot) { return validSlot(slot) ? PlayerTasks[slot] : nullptr; }
PlayerWork* GetPlayerWork(int32_t slot) { return validSlot(slot) ? PlayerWorks[slot] : nullptr; }

// An empty or invalid slot answers with the current character, not with an error value.
uint32_t GetPlayerCharacter(int32_t slot) {
    return occupied(slot) ? PlayerCharacterOf(PlayerTaskWorks[slot]) : GetCurrentCharacter();
}

int32_t GetCharacterOfPlayerTask(const Task* task) {
    if (!task) return -1;
    for (int i = 0; i < kPlayerSlotCount; ++i)
        if (PlayerTasks[i] == task && PlayerTaskWorks[i]) return PlayerCharacterOf(PlayerTaskWorks[i]);
    return -1;
}

uint32_t CountPlayers() {
    uint32_t n = 0;
    for (TaskWork* tw : PlayerTaskWorks) n += tw != nullptr;
    return n;
}

// An airborne or absent player answers 0 and leaves `out` as it was.
uint32_t GetPlayerForwardSpeed(int32_t slot, float* out) {
    // Accepts either ground bit, found or held, whereas IsPlayerOnObject insists on the one found
    // by the land collision.
    if (!occupied(slot) || !PlayerWorks[slot] || !(PlayerTaskWorks[slot]->flags & kPlayerGroundAny)) return 0;
    *out = PlayerWorks[slot]->localSpeed.x;
    return 1;
}

// A null object matches a player who is on the ground with no object recorded under him.
uint32_t IsPlayerOnObject(int32_t slot, const Task* object) {
    if (!occupied(slot) || !PlayerWorks[slot]) return 0;
    return (PlayerTaskWorks[slot]->flags & kPlayerOnGround) && PlayerWorks[slot]->standingOn == object ? 1 : 0;
}

// Looks at slots 0 and 1 only, one bit each: both attached to the object gives 3, slot 1 alone
// gives 2.
uint32_t GetPlayerOnObjectMask(const Task* object) {
    uint32_t mask = 0;
    for (int i = 0; i < 2; ++i) {
        const TaskWork* tw = PlayerTaskWorks[i];
        if (tw && (tw->flags & kPlayerAttached) && tw->workPtrB == object) mask |= 1u << i;
    }
    return mask;
}

// A player marked 3 looks for a 1, and a player with another mark looks for a 3. The lowest
// matching slot wins, and 0xFFFFFFFF means there is none.
uint32_t FindPartnerSlot(int32_t slot) {
    if (!occupied(slot)) return 0xFFFFFFFFu;
    const uint8_t wanted = PlayerTaskWorks[slot]->spareByteA == 3 ? 1 : 3;
    for (int i = 0; i < kPlayerSlotCount; ++i)
        if (PlayerTaskWorks[i] && PlayerTaskWorks[i]->spareByteA == wanted) return static_cast<uint32_t>(i);
    return 0xFFFFFFFFu;
}

// Registration and release leave this value alone, so it carries over to the slot's next player.
void SetPlayerSlotValue(int32_t slot, uint32_t value) {
    if (validSlot(slot)) PlayerSlotValueTable[slot] = value;
}
int32_t GetPlayerSlotValue(int32_t slot) {
    return validSlot(slot) ? static_cast<int32_t>(PlayerSlotValueTable[slot]) : 0;
}

// Stored by character rather than by slot, so two slots with the same character share one kind.
int8_t SetPlayerCarryKind(int32_t slot, uint8_t kind) {
    const uint32_t c = GetPlayerCharacter(slot);
    if (c >= 8) return 0;
    CarryKindTable[c] = static_cast<int8_t>(kind);
    return CarryKindTable[c];
}

int32_t GetPlayerCarryKind(int32_t slot) {
    const uint32_t c = GetPlayerCharacter(slot);
    if (c >= 8) return 0;
    const int32_t kind = CarryKindTable[c];
    // In the garden levels before the race only kinds 5, 10 and 11 are reported. The stored kind
    // is untouched and reads normally again elsewhere.
    if (CurrentLevel >= Level::GardenFirst && CurrentLevel < Level::GardenRace && kind != 5 && kind != 10 &&
        kind != 11)
        return 0;
    return kind;
}

// Pair each call with one restore: a second save in between would record the empty functions over
// the real ones.
void SavePlayerTaskFunctions(int32_t slot) {
    Task* t = GetPlayerTask(slot);
    if (!t) return;
    SavedExec[slot] = t->exec;
    SavedDisplay[slot] = t->display;
    // A live task always has an exec: the held-aside player runs the empty one.
    t->exec = NullFunction;
    t->display = nullptr;
}

void RestorePlayerTaskFunctions(int32_t slot) {
    Task* t = GetPlayerTask(slot);
    if (!t) return;
    t->exec = SavedExec[slot];
    t->display = SavedDisplay[slot];
}

float GetPlayerMotionSpeed(int32_t slot) {
    if (!validSlot(slot) || !PlayerMotionWorks[slot]) return 0.0f;
    return PlayerMotion(PlayerMotionWorks[slot])->inputAcceleration;
}

// ---- searches ----

int32_t FindPlayerInSphere(const Vec3* point, float radius) {
    for (int i = 0; i < 2; ++i) {
        TaskWork* tw = PlayerTaskWorks[i];
        if (!tw || !tw->collision || !tw->collision->entryCount || !tw->collision->entries) continue;
        const Vec3 c = tw->collision->entries[0].centre; // taken as a world position
        const float dx = point->x - c.x, dy = point->y - c.y, dz = point->z - c.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) - radius < 0.0f) return i + 1;
    }
    return 0;
}

uint32_t IsPlayer0InCylinder(const Vec3* centre, float radius, float halfHeight) {
    const TaskWork* tw = PlayerTaskWorks[0];
    if (!tw) return 0;
    const float dx = tw->position.x - centre->x, dz = tw->position.z - centre->z;
    // Compares squares to avoid a root, and the rim counts as inside: offsets 3 and 4 with radius
    // 5 give 25 > 25, which is false.
    if (dx * dx + dz * dz > radius * radius) return 0;
    return std::fabs(tw->position.y - centre->y) <= halfHeight ? 1 : 0;
}

// Ties keep the lower slot. The answer is also 0 when no player exists, so a caller that cares
// must check the slot.
int32_t FindNearestPlayer(const Vec3* point) {
    int32_t best = 0;
    float bestDistance = 1.0e7f;
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        const TaskWork* tw = PlayerTaskWorks[i];
        if (!tw) continue;
        const float dx = tw->position.x - point->x, dy = tw->position.y - point->y, dz = tw->position.z - point->z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// ---- history ----

uint32_t GetPlayerHistory(int32_t slot, uint8_t framesAgo, Vec3* outPos, int32_t (*outRot)[3]) {
    if (!occupied(slot)) return 0;
    const int e = historyElement(slot, framesAgo);
    if (outPos) *outPos = History.positions[e];
    if (outRot)
        for (int i = 0; i < 3; ++i) (*outRot)[i] = History.rotations[e][i];
    return 1;
}

uint32_t SetPlayerHistory(int32_t slot, uint8_t framesAgo, const Vec3* pos, const int32_t (*rot)[3]) {
    if (!occupied(slot)) return 0;
    const int e = historyElement(slot, framesAgo);
    if (pos) History.positions[e] = *pos;
    if (rot)
        for (int i = 0; i < 3; ++i) History.rotations[e][i] = (*rot)[i];
    return 1;
}

void SetPlayerPosition(int32_t slot, float x, float y, float z) {
    if (!occupied(slot)) return;
    PlayerTaskWorks[slot]->position = {x, y, z};
    // Overwrites the newest entry too, so a reader of framesAgo 0 sees the new place at once.
    // Older entries and the rotation stay as they were.
    History.positions[historyElement(slot, 0)] = {x, y, z};
}

void RecordPlayerHistory(int32_t slot) {
    if (!occupied(slot)) return;
    // The index moves before the write, so the previous newest entry becomes framesAgo 1 and the
    // oldest one is overwritten.
    ++History.index[slot];
    const TaskWork* w = PlayerTaskWorks[slot];
    const int32_t rot[3] = {w->rotation.x, w->rotation.y, w->rotation.z};
    SetPlayerHistory(slot, 0, &w->position, &rot);
}

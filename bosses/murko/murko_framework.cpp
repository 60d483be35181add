// The water creature's per-form parameters, its set-up, the mesh that trails
// behind a moving body, the points where water effects attach, the surface
// texture animation and the fight's small service tasks.
#include "bosses/murko/murko.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/common/boss_helpers.h"
#include "core/draw/drawing.h"
#include "core/draw/stage_lights.h"
#include "core/flow/stage.h"
#include "core/heap.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "bosses/murko/murko_players.h"
#include "core/flow/game_state.h"
#include "platform/sound/sound_effects.h"
#include "player/player_requests.h"

// Holds the values each form runs on and the mechanisms the forms share. SetupMurkoBossKind picks
// the record and water texture for a kind; after that, repeated calls step the surface texture,
// the trailing mesh, the ground following and the part points, which work through globals and so
// serve one body at a time. Small tasks leash a point, pulse a node or fade a node list. A form
// ends with RestoreMurkoBodyDrawing, ReleaseMurkoMotion and FreeMurkoBossWork in that order,
// because the last frees the body work the others read.
MurkoKindRecord MurkoKindTable[kMurkoKindCount] = {
    {3, 25.0f, 9.0f, 0.6f, 455, {270.0f, 3.0f, 267.0f}, 0.3961f, 5.0f, 32.0f, 0.0f, 60, {271.0f, 3.0f, 337.0f}, 1.6f,
     0, 0, 0.0f, 0.0f},
    {4, 30.0f, 9.0f, 0.2f, 455, {0.0f, 1.0f, 0.0f}, 0.6f, 10.0f, 32.0f, 2.5f, 60, {0.0f, 0.0f, 0.0f}, 3.0f, 180, 180,
     25.0f, 25.0f},
    {5, 30.0f, 0.0f, 0.2f, 455, {50.0f, -15.0f, 50.0f}, 0.3961f, 10.0f, 32.0f, 2.5f, 60, {0.0f, 0.0f, 0.0f}, 0.0f, 0,
     0, 50.0f, 50.0f},
    {4, 90.0f, 10.0f, 0.3f, 455, {0.0f, 748.0f, -257.0f}, 0.3961f, 10.0f, 36.0f, 2.5f, 60, {0.0f, 744.0f, -385.0f},
     10.0f, 180, 180, 75.0f, 75.0f},
    {6, 90.0f, 10.0f, 0.2f, 455, {0.0f, 748.0f, -257.0f}, 0.3961f, 10.0f, 36.0f, 2.5f, 60, {0.0f, 770.0f, -385.0f},
     10.0f, 300, 180, 75.0f, 75.0f},
    {3, 25.0f, 9.0f, 0.6f, 455, {270.0f, 3.0f, 267.0f}, 0.3961f, 5.0f, 32.0f, 0.0f, 60, {271.0f, 3.0f, 337.0f}, 1.6f,
     0, 0, 0.0f, 0.0f},
};

uint8_t MurkoKind = 0;
// Starts at the first record, so code that reads it before SetupMurkoBossKind still finds one.
MurkoKindRecord* CurrentMurkoKindRecord = &MurkoKindTable[0];
// An index into the boss's own texture list, not into MurkoSurfaceTexlist, whose textures are
// swapped into that entry.
int16_t MurkoWaterTextureIndex = 0;
uint8_t MurkoIntroPending = 0;
uint8_t MurkoFlagB = 0;
float MurkoTravelDistance = 0.0f;
MurkoPartPoint MurkoPartPoints[kMurkoPartPointCount];
MurkoDeformation MurkoBodyDeformation;
const uint16_t MurkoFootVertices[kMurkoFootCount] = {1, 331, 286, 226, 181, 151, 106, 61};

namespace {

// One entry per kind, in the order of MurkoKindId.
constexpr int16_t kWaterTextureByKind[kMurkoKindCount] = {2, 8, 8, 15, 0, 0};
// Calls for which one surface frame stays; the six frames repeat every 24 calls.
constexpr int kWaterFramePasses = 4;
constexpr int kFlattenStack = 80;
// The largest change of height in one call, for the body and for each foot, so a step in the
// ground is taken gradually.
constexpr float kFootEase = 0.1f;
constexpr float kGroundProbe = 3.0f;
constexpr int32_t kPulseStep = 1024;
constexpr uint32_t kMurkoDrawControl = 876;
constexpr uint32_t kMurkoAttrOr = 0x2000;
constexpr int32_t kMurkoLightSlot = 2;
constexpr uint8_t kMurkoLightType = 4;
constexpr uint32_t kAlphaEnable = 0x100000;
const Vec3 kUnitDirections[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

TexListEntry surfaceEntries[kMurkoSurfaceFrames] = {{"c2tx_mizu0", 0, nullptr}, {"c2tx_mizu1", 0, nullptr},
                                                    {"c2tx_mizu2", 0, nullptr}, {"c2tx_mizu3", 0, nullptr},
                                                    {"c2tx_mizu4", 0, nullptr}, {"c2tx_mizu5", 0, nullptr}};
TexListEntry effectEntries[kMurkoEffectTextures];
TexListEntry emeraldEntries[kMurkoEmeraldTextures] = {
    {"murkoeme_p01", 0, nullptr},  {"murkoeme_p02", 0, nullptr},  {"murkoeme_p03", 0, nullptr},
    {"murkoeme_b01", 0, nullptr},  {"murkoeme_b02", 0, nullptr},  {"murkoeme_b03", 0, nullptr},
    {"murkoeme_w01", 0, nullptr},  {"murkoeme_w02", 0, nullptr},  {"murkoeme_w03", 0, nullptr},
    {"murkoeme_g01", 0, nullptr},  {"murkoeme_g02", 0, nullptr},  {"murkoeme_g03", 0, nullptr},
    {"murkoeme_lb01", 0, nullptr}, {"murkoeme_lb02", 0, nullptr}, {"murkoeme_lb03", 0, nullptr},
    {"murkoeme_y01", 0, nullptr},  {"murkoeme_y02", 0, nullptr},  {"murkoeme_y03", 0, nullptr},
    {"murkoeme_r01", 0, nullptr},  {"murkoeme_r02", 0, nullptr},  {"murkoeme_r03", 0, nullptr}};

Matrix sharedMatrix;

// The angle of a direction in units of 65536 to a turn, between -32768 and 32768: y = 1, x = 0
// gives 16384.
int32_t AngleOf(float y, float x) { return static_cast<int32_t>(std::atan2(y, x) * 65536.0f / 6.2831855f); }

// The boss's texture list entry the surface animation swaps.
TexListEntry* waterEntry(MurkoBodyWork* work) {
    // Null when the body has no texture list or the index lies outside it, so callers have only
    // the one result to test.
    TexList* list = work != nullptr ? work->texlist : nullptr;
    if (list == nullptr || list->entries == nullptr || MurkoWaterTextureIndex < 0 ||
        static_cast<uint32_t>(MurkoWaterTextureIndex) >= list->count)
        return nullptr;
    return &list->entries[MurkoWaterTextureIndex];
}

// Leash: the point it holds and the circle.
struct LeashWork {
    // Held by address: the point has to outlive the leash task.
    Vec3* point;
    float radius;
};
static_assert(sizeof(LeashWork) <= MotionWork::kBytes);

// Fade of a node list's alpha.
struct NodeFadeWork {
    // The array is not copied, so it must stay valid until the fade has ended.
    ObjectNode** list;
    float current, target, step;
    int32_t passesLeft;
};
static_assert(sizeof(NodeFadeWork) <= MotionWork::kBytes);

void NodeFadeExec(Task* task) {
    auto* f = ViewOf<NodeFadeWork>(task->motionWork);
    if (f == nullptr) return;
    if (f->passesLeft <= 0) {
        DestroyTask(task);
        return;
    }
    f->current += f->step;
    // The last step sets the target itself, so rounding in the added steps cannot leave the alpha
    // slightly off. The task ends on the pass after.
    if (--f->passesLeft <= 0) f->current = f->target;
    SetNodeListAlpha(f->list, f->current);
}

} // namespace

TexList MurkoSurfaceTexlist{surfaceEntries, kMurkoSurfaceFrames};
TexList MurkoEffectTexlist{effectEntries, kMurkoEffectTextures};
TexList MurkoEmeraldTexlist{emeraldEntries, kMurkoEmeraldTextures};

MurkoBodyWork* MurkoBodyWorkOf(Task* task) { return SmallWorkRecord<MurkoBodyWork>(task); }

// Without a small-work block nothing is hung and the caller still holds the work. Once hung,
// FreeMurkoBossWork detaches and frees it.
void HangMurkoBodyWork(Task* task, MurkoBodyWork* work) {
    if (task != nullptr && task->smallWork != nullptr) SetSmallWorkRecord(task, work);
}

// The work's texlist must be set before this call, since the texture to put back later is read
// from it at the end.
void SetupMurkoBossKind(TaskWork* body, MurkoBodyWork* work, int kind) {
    // Out-of-range kinds fall to the nearest end: 9 becomes 5 and -1 becomes 0.
    kind = std::clamp(kind, 0, kMurkoKindCount - 1);
    MurkoKind = static_cast<uint8_t>(kind);
    MurkoTravelDistance = 0.0f;
    CurrentMurkoKindRecord = &MurkoKindTable[kind];
    work->bodyScale = {1.4f, 1.4f, 1.4f};
    work->setUpByte = 0;
    work->flagsB = kMurkoDrawBody;
    work->materialColour = {0.0f, 0.0f, 0.0f, 0.0f};
    work->hitPoints = static_cast<float>(CurrentMurkoKindRecord->hitPoints);
    // SwitchMurkoAction compares these two, so making them equal keeps the first action running
    // until another is asked for.
    BossNextAction = static_cast<uint8_t>(body->mode);
    MurkoWaterTextureIndex = kWaterTextureByKind[kind];
    // Both models draw with the boss's water texture, so their first material gets this kind's
    // index. Either may be absent.
    for (ObjectNode* water : {WaterColumnObject, EventMurkoObject}) {
        auto* model = water != nullptr ? static_cast<Model*>(water->model) : nullptr;
        if (model != nullptr && model->materialCount > 0)
            model->materials[0].texture = static_cast<uint32_t>(MurkoWaterTextureIndex);
    }
    body->scale = {1.0f, 1.0f, 1.0f};
    // Needs CurrentMurkoKindRecord set above, as the start position comes from it.
    if (kind == kMurkoKind4) FaceMurkoTowardPlayer(body);
    BossIntroCameraDone = 0;
    ClearMurkoEffectSlots();
    const TexListEntry* entry = waterEntry(work);
    // Has to be taken before AnimateMurkoPart first swaps the entry, or a surface frame would be
    // saved in place of the original texture.
    work->savedWaterTexture = entry != nullptr ? entry->texture : nullptr;
}

void SetMurkoAppearFlags() {
    MurkoIntroPending = 1;
    MurkoFlagB = 0;
}

void SetMurkoAppearFlagB() { MurkoFlagB = 1; }

void FaceMurkoTowardPlayer(TaskWork* body) {
    TaskWork* player = MurkoPlayerWork(0);
    if (player != nullptr) SetStartPosition(player);
    // Placed before the direction is worked out, and placed even without a player; only the turn
    // is skipped then.
    body->position = CurrentMurkoKindRecord->startPosition;
    if (player == nullptr) return;
    // He faces the body, and the body turns its +x along the same line.
    const PlayerYaw toward =
        PlayerYaw::FromDirection(body->position.x - player->position.x, body->position.z - player->position.z);
    PutPlayerYaw(player, toward);
    body->rotation.y = ObjectYaw::XAlong(toward).Units();
}

// Runs the trailing mesh through deformState: 0 saves the model's vertices, 1 starts from rest, 2
// trails on each call, and 3 puts the vertices back and frees the copy. Saving goes straight on
// into starting. A further call in state 3 does nothing, and trailing again after it has to begin
// at 0.
void SetupMurkoBodyNodes(TaskWork* body, MurkoBodyWork* work, ObjectNode* node) {
    MurkoDeformation& d = MurkoBodyDeformation;
    auto* model = node != nullptr ? static_cast<Model*>(node->model) : nullptr;
    if (model == nullptr || model->points == nullptr) return;
    Vec3* v = model->points;
    const uint32_t n = model->vertexCount;
    switch (work->deformState) {
    case 0:
        // Starting over from state 0 replaces the copy of an earlier run.
        if (d.saved != nullptr) FreeMemory(d.saved);
        d.saved = static_cast<MurkoSavedVertex*>(AllocMemory(std::max<uint32_t>(n, 1) * sizeof(MurkoSavedVertex)));
        if (d.saved == nullptr) return;
        d.vertexCount = n;
        d.model = model;
        // The rest position is what every later call builds on; the angle decides how far a vertex
        // lags.
        for (uint32_t i = 0; i < n; ++i)
            d.saved[i] = {v[i], AngleOf(v[i].z, v[i].x), std::sqrt(v[i].x * v[i].x + v[i].z * v[i].z) * 0.2f};
        [[fallthrough]];
    case 1:
        // The copy fits only the model it was taken from; another model's vertices are left alone.
        if (d.saved == nullptr || d.model != model) return;
        // With the whole history at the present place every lag is zero, so the mesh does not jump
        // toward positions from an earlier move.
        for (Vec3& h : d.history) h = body->position;
        for (uint32_t i = 0; i < n; ++i) v[i] = d.saved[i].position;
        work->deformState = 2;
        break;
    case 2: {
        if (d.saved == nullptr || d.model != model) return;
        // Shifted from the old end so that no entry is overwritten before it is copied. Entry 0 is
        // the present position and entry 17 the one from 17 calls ago.
        for (int k = kMurkoHistoryLength - 1; k > 0; --k) d.history[k] = d.history[k - 1];
        d.history[0] = body->position;
        for (uint32_t i = 0; i < n; ++i) {
            const int32_t diff = std::abs(AngleDiff(d.saved[i].angle, body->rotation.y)) % 65536;
            int32_t k = 0;
            // Vertices within a quarter turn of the body's yaw move with it; behind that the lag
            // grows with the angle. A difference of 16384 gives 0, 24576 gives 9, and 32768 gives
            // 18, held to the last entry, 17.
            if (diff >= 16384) k = std::clamp((diff * 9 - 147456) * 2 / 16384, 0, kMurkoHistoryLength - 1);
            // Adds the old position minus the present one: if the body moves 0.6 a call along x, a
            // vertex with k = 9 sits 5.4 behind its rest place.
            v[i].x = d.history[k].x - d.history[0].x + d.saved[i].position.x;
            v[i].z = d.history[k].z - d.history[0].z + d.saved[i].position.z;
        }
        // Called once x and z have their lag, so the feet test the ground under the trailing rim
        // and not under the rest shape.
        FollowMurkoBodyGround(body, v);
        for (uint32_t i = 0; i < n; ++i) v[i].y = d.saved[i].position.y;
        break;
    }
    case 3:
        if (d.saved != nullptr) {
            // The model's own vertices were changed, so without this the model would keep its last
            // stretched shape.
            if (d.model == model)
                for (uint32_t i = 0; i < n && i < d.vertexCount; ++i) v[i] = d.saved[i].position;
            FreeMemory(d.saved);
            d.saved = nullptr;
            d.model = nullptr;
        }
        break;
    default: break;
    }
}

// Measures the ground under the rim vertices relative to the body and moves the body toward the
// lowest of them by at most 0.1. If the lowest lies 0.5 below, the body sinks 0.1; at 0.03 below
// it sinks the whole 0.03.
void FollowMurkoBodyGround(TaskWork* body, Vec3* vertices) {
    MurkoDeformation& d = MurkoBodyDeformation;
    float lowest = 0.0f;
    bool any = false;
    // Stays at this value when no foot vertex lies within the mesh.
    d.highestFoot = -1000000.0f;
    for (int f = 0; f < kMurkoFootCount; ++f) {
        const uint16_t j = MurkoFootVertices[f];
        if (j >= d.vertexCount) continue;
        const Vec3& p = vertices[j];
        const float h = GetGroundHeightAt(p.x + body->position.x, body->position.y + kGroundProbe,
                                          p.z + body->position.z, nullptr) - body->position.y;
        // The first foot tested sets the value whatever its sign, so ground that is higher under
        // all the feet lifts the body.
        if (!any || h < lowest) lowest = h;
        any = true;
        d.footOffset[f] += std::clamp(h - d.footOffset[f], -kFootEase, kFootEase);
        d.highestFoot = std::max(d.highestFoot, d.footOffset[f]);
    }
    if (any) body->position.y += std::clamp(lowest, -kFootEase, kFootEase);
    // Taken at the body's centre after the move, so it is relative to the new height; the foot
    // offsets are relative to the height before.
    d.groundBelow = GetGroundHeightAt(body->position.x, body->position.y + kGroundProbe, body->position.z, nullptr) -
                    body->position.y;
}

// Finds the world position and direction of each listed point for this pass. The list ends at a
// negative node or after kMurkoPartPointCount entries, and points beyond its end keep their old
// values.
void UpdateMurkoPartPoints(TaskWork* body, const MurkoPartPointList* list, float height) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, body->position.x, body->position.y, body->position.z);
    if (body->rotation.z != 0) kvRotateZ(&m, body->rotation.z);
    if (body->rotation.x != 0) kvRotateX(&m, body->rotation.x);
    // The matrix turns against the body's yaw from a base of a half turn, or a quarter turn for
    // kMurkoKind6: a yaw of 8192 gives 24576, or 8192 for that kind.
    const int32_t yaw = (MurkoKind == kMurkoKind6 ? 16384 : 32768) - body->rotation.y;
    // Cut to 16 bits, a whole number of turns counts as zero and needs no rotation.
    if (static_cast<int16_t>(yaw) != 0) kvRotateY(&m, yaw);
    kvTranslate(&m, 0.0f, height, 0.0f);
    for (int i = 0; i < kMurkoPartPointCount && list[i].node >= 0; ++i) {
        MurkoPartPoint& p = MurkoPartPoints[i];
        // Kept before the new position is written, so an effect can span the way the point moved
        // since the last call.
        p.previous = p.position;
        Matrix node;
        Matrix world = m;
        // If the motion gives no matrix for the node, the point is placed from the body's matrix
        // alone.
        if (GetMotionNodeMatrix(static_cast<uint32_t>(list[i].node), &node)) kvMatrixProduct(&world, &node, &m);
        kvTransformPoint(&world, &list[i].offset, &p.position);
        kvTransformVector(&world, &kUnitDirections[std::clamp<int>(list[i].direction, 0, 2)], &p.direction);
    }
}

void AnimateMurkoPart(MurkoBodyWork* work) {
    if (++work->waterSubCounter >= kWaterFramePasses) {
        work->waterSubCounter = 0;
        work->waterFrame = static_cast<uint8_t>(work->waterFrame >= kMurkoSurfaceFrames - 1 ? 0 : work->waterFrame + 1);
    }
    TexListEntry* entry = waterEntry(work);
    // Swaps the texture inside the list entry, so whatever draws through that entry changes
    // without its materials being touched. RestoreMurkoBodyDrawing undoes it.
    if (entry != nullptr) entry->texture = surfaceEntries[work->waterFrame].texture;
}

// Flashes the nodes whose first material has the lowest attribute bit set, on odd passes while
// flashMode is 1. The flag remembers that the flash colour is applied, so the next node without
// that bit puts the body's own colour back, once. WaterBody.work must be set; without it nothing
// changes.
void SetMurkoPartMaterial(ObjectNode* node) {
    MurkoBodyWork* work = WaterBody.work;
    auto* model = node != nullptr ? static_cast<Model*>(node->model) : nullptr;
    if (work == nullptr || model == nullptr || model->materialCount == 0) return;
    if (model->materials[0].attributes & 1) {
        if (work->flashMode == 1 && (work->passCounter & 1)) {
            const ColorF flash{10.0f, 10.0f, 10.0f, 10.0f};
            ApplyMaterialColor(&flash);
            work->flagsA |= kMurkoFlashApplied;
        }
    } else if (work->flagsA & kMurkoFlashApplied) {
        ApplyMaterialColor(&work->materialColour);
        work->flagsA &= static_cast<uint16_t>(~kMurkoFlashApplied);
    }
}

// The source's position is copied once and not followed afterwards. With no source the new task
// keeps the position it was created with.
Task* CreateMurkoPartTask(int level, void (*exec)(Task*), Task* source) {
    Task* t = CreateTask(kTaskWork, level, exec);
    if (t != nullptr && t->work != nullptr && source != nullptr && source->work != nullptr)
        t->work->position = source->work->position;
    return t;
}

Task* CreateMurkoPartChildTask(int flags, void (*exec)(Task*), Task* parent) {
    if (parent == nullptr) return nullptr;
    // kTaskWork is added whatever flags come in, because the parent's position needs a place to
    // go.
    Task* t = CreateChildTask(static_cast<uint8_t>(flags | kTaskWork), exec, parent);
    if (t != nullptr && t->work != nullptr && parent->work != nullptr) t->work->position = parent->work->position;
    return t;
}

int FlattenObjectTree(ObjectNode* root, ObjectNode** out, int room) {
    // room counts the closing null as well: with 1 only the null is written, and with 0 or less
    // the array is left untouched.
    if (room <= 0) return 0;
    ObjectNode* stack[kFlattenStack];
    int depth = 0, count = 0;
    ObjectNode* node = root;
    // Depth first: a node, its child's subtree, then its siblings; the walk
    // stops when the list or the stack is full.
    while (node != nullptr && count < room - 1) {
        out[count++] = node;
        node = NextNodeDepthFirst(node, stack, depth, kFlattenStack);
    }
    out[count] = nullptr;
    return count;
}

// For a node A with child B and sibling C, where B has a sibling D, the order is A, B, D, C: C
// waits on the stack while B's level is walked. The caller starts with depth 0 and keeps stack and
// depth between calls. The starting node's own siblings are walked too.
ObjectNode* NextNodeDepthFirst(ObjectNode* node, ObjectNode** stack, int& depth, int room) {
    if (node->child != nullptr) {
        if (node->sibling != nullptr) {
            // Only a node with both a child and a sibling takes a stack place, so the depth needed
            // is the number of such nodes above, not the size of the tree.
            if (depth >= room) return nullptr;
            stack[depth++] = node->sibling;
        }
        return node->child;
    }
    if (node->sibling != nullptr) return node->sibling;
    return depth > 0 ? stack[--depth] : nullptr;
}

Task* CreateCircleLeashTask(Vec3* point, const Vec3* centre, float radius) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 0, KeepPointInCircle);
    if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) return t;
    *t->motionWork->As<LeashWork>() = {point, radius};
    // The centre is copied and stays fixed, while the point is held by address.
    t->work->position = *centre;
    return t;
}

void KeepPointInCircle(Task* task) {
    TaskWork* tw = task->work;
    auto* leash = ViewOf<LeashWork>(task->motionWork);
    if (tw == nullptr || leash == nullptr) return;
    // The first pass only arms the leash, so the point may still be placed freely before it is
    // held.
    if (tw->mode == 0) {
        tw->mode = 1;
        return;
    }
    Vec3* p = leash->point;
    if (p == nullptr) return;
    const Vec3& c = tw->position;
    const float dx = p->x - c.x, dz = p->z - c.z;
    // Only x and z count, so height never triggers the leash. With the centre at 0, 0 and radius
    // 50, a point at 60, 80 is 100 away and is set to about 30, 40.
    if (std::sqrt(dx * dx + dz * dz) <= leash->radius) return;
    const int32_t a = AngleOf(dz, dx);
    p->x = c.x + kvCos(a) * leash->radius;
    p->z = c.z + kvSin(a) * leash->radius;
    // The new place may have higher ground, so the point is lifted onto it when below; it is never
    // lowered.
    p->y = std::max(p->y, GetGroundHeightAt(p->x, c.y + 10.0f, p->z, nullptr));
}

Task* CreateNodePulseTask(ObjectNode* node) {
    if (node == nullptr) return nullptr;
    Task* t = CreateTask(kTaskWork, 2, NodePulseExec);
    if (t == nullptr || t->work == nullptr) return t;
    t->work->objectPtr = node;
    // While this flag is set the node is drawn without its scale, and the pulse would not show.
    // The node must outlive the task, which writes to it every pass.
    node->flags &= ~kNodeNoScale;
    return t;
}

void NodePulseExec(Task* task) {
    TaskWork* tw = task->work;
    auto* node = static_cast<ObjectNode*>(tw->objectPtr);
    if (node == nullptr) return;
    tw->workIntA += kPulseStep;
    // The scale runs between 0.85 and 1.15. With a step of 1024 and the sign dropped, it peaks
    // every 32 passes.
    const float s = std::fabs(kvSin(tw->workIntA)) * 0.3f + 0.85f;
    node->scale = {s, s, s};
}

void SetNodeListAlpha(ObjectNode** list, float alpha) {
    if (list == nullptr) return;
    // Truncated to a byte: 0.5 gives 127 and 1 gives 255. The alpha must stay within 0 to 1,
    // because only the low eight bits are kept and 1.01 would come out as 1 of 255.
    const auto a = static_cast<uint32_t>(static_cast<int32_t>(alpha * 255.0f) & 0xFF);
    for (; *list != nullptr; ++list) {
        auto* model = static_cast<Model*>((*list)->model);
        if (model == nullptr) continue;
        for (uint32_t i = 0; i < model->materialCount; ++i) {
            model->materials[i].attributes |= kAlphaEnable;
            // Only the top byte is replaced, so the material keeps its colour.
            model->materials[i].diffuse = (model->materials[i].diffuse & 0x00FFFFFFu) | a << 24;
        }
    }
}

void BlendNodeListByAlpha(ObjectNode** list) {
    // 7 covers the three bits of each blend field; both are cleared before the new factors go in,
    // and the other attribute bits stay.
    constexpr uint32_t kFactors = 7u << kMatSrcBlendShift | 7u << kMatDstBlendShift;
    constexpr uint32_t kOverBehind = 4u << kMatSrcBlendShift | 5u << kMatDstBlendShift;
    if (list == nullptr) return;
    for (; *list != nullptr; ++list) {
        auto* model = static_cast<Model*>((*list)->model);
        if (model == nullptr) continue;
        for (uint32_t i = 0; i < model->materialCount; ++i)
            model->materials[i].attributes = (model->materials[i].attributes & ~kFactors) | kOverBehind;
    }
}

Task* CreateMurkoChildTask(Task* parent, ObjectNode** list, float from, float to, int passes) {
    if (parent == nullptr) return nullptr;
    Task* t = CreateChildTask(kTaskMotionWork | kTaskWork, NodeFadeExec, parent);
    if (t == nullptr || t->motionWork == nullptr) return t;
    // At least one pass, which also keeps the step below from dividing by zero. From 1 to 0 in 4
    // passes the step is -0.25, giving 0.75, 0.5, 0.25 and 0.
    passes = std::max(passes, 1);
    *t->motionWork->As<NodeFadeWork>() = {list, from, to, (to - from) / static_cast<float>(passes), passes};
    // The start value shows at once, without waiting for the task's first pass.
    SetNodeListAlpha(list, from);
    return t;
}

void SetMurkoDrawState() {
    kvSetDrawControl(kMurkoDrawControl);
    kvSetAttrMasks(0xFFFFFFFFu, kMurkoAttrOr);
    // Clears any material colour left by earlier drawing, so the body starts from the default.
    ResetMaterial();
}

void SetMurkoLight(float) {
    SetLightType(kMurkoLightSlot, kMurkoLightType);
    SetLightColor(kMurkoLightSlot, 0.0f, 1.0f, 1.0f);
    SetLightParams(kMurkoLightSlot, 0.5f, 1.0f, 1.0f);
}

void ResetMurkoLight() { LightOff(kMurkoLightSlot); }

void PushMurkoMatrixAtPos(const TaskWork* work) { PushMurkoMatrixAtPos(work, 0.0f); }

// The world matrix is kept for the body's point queries; the drawing pushes
// the view's current matrix moved to the same place. The caller pops it.
void PushMurkoMatrixAtPos(const TaskWork* work, float height) {
    kvLoadIdentity(&sharedMatrix);
    kvTranslate(&sharedMatrix, work->position.x, work->position.y + height, work->position.z);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, work->position.x, work->position.y + height, work->position.z);
}

// ---- what every form's boss task does alike ----

Task* CreateMurkoBossTask(void (*exec)(Task*)) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskSmallWork, 2, exec);
    if (t != nullptr && t->work != nullptr) t->work->scale = {1.0f, 1.0f, 1.0f};
    return t;
}

void StartMurkoLevel(Task* level, Task* (*createBoss)(), void (*levelTask)(Task*), int taskLevel, uint8_t* hintsShown,
                     int hintCount) {
    SetMurkoAppearFlags();
    createBoss();
    // Comes after the boss is created and resets the effect sizes, so a form that wants its own
    // must set them later than its creation.
    InitMurkoBossGlobals();
    CreateTask(kTaskWork, static_cast<uint8_t>(taskLevel), levelTask);
    level->work->mode = 1;
    // On a retry the marks are kept, so hints already shown are not shown again.
    if (GetStageRetryCount() == 0) std::fill(hintsShown, hintsShown + hintCount, 0);
}

// Runs first of the three steps, while the body work and its saved texture still exist and
// MurkoWaterTextureIndex still names the entry that was swapped.
void RestoreMurkoBodyDrawing(MurkoBodyWork* w) {
    if (w != nullptr) {
        if (TexList* list = w->texlist; list != nullptr && list->entries != nullptr && MurkoWaterTextureIndex >= 0 &&
                                         static_cast<uint32_t>(MurkoWaterTextureIndex) < list->count)
            list->entries[MurkoWaterTextureIndex].texture = w->savedWaterTexture;
    }
    // Done even without a body work, since the water body, light and node callback are global and
    // would otherwise remain after the boss.
    FreeWaterBody();
    ResetMurkoLight();
    kvSetNodeDrawCallback(nullptr);
}

void ReleaseMurkoMotion(Task* task, MurkoBodyWork* w) {
    if (w == nullptr) return;
    // Setting the state releases nothing by itself; the update call after it acts on it. The node
    // links below follow the same pattern.
    w->motion.state = kMotionRelease;
    UpdateMotionControl(task, &w->motion);
    w->motion.linkState = 2;
    UpdateMotionNodeLinks(task, &w->motion);
}

void FreeMurkoBossWork(Task* task, MurkoBodyWork* w, MeltList*& melt, Task*& leash) {
    ReleaseWaterBodyNodes(melt);
    // Both handles come in by reference and are cleared, so the form's own pointers do not outlast
    // what they named.
    melt = nullptr;
    StopSoundsBoundToWork(task->work);
    MurkoIntroPending = 0;
    if (leash != nullptr) DestroyTask(leash);
    leash = nullptr;
    // Nothing may reach this boss once it has gone.
    if (CurrentBossWork == task->work) {
        CurrentBossWork = nullptr;
        CurrentBossMotionControl = nullptr;
    }
    if (w != nullptr) {
        // Taken out of the slot before it is freed, so MurkoBodyWorkOf cannot return freed memory.
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(w);
    }
}

bool SwitchMurkoAction(Task* task, void (*close)(Task*), const char* traceName, float hitPoints) {
    TaskWork* tw = task->work;
    if (static_cast<uint8_t>(tw->mode) == BossNextAction) return false;
    // Called while mode still holds the old action, so the closing code can tell which one is
    // ending. With mode 2 and 5 asked for, 2 is closed, BossPreviousAction becomes 2 and mode 5
    // starts at subMode 0.
    close(task);
    BossPreviousAction = static_cast<uint8_t>(tw->mode);
    tw->mode = static_cast<int8_t>(BossNextAction);
    tw->subMode = 0;
    TraceBossState(traceName, static_cast<uint8_t>(tw->mode), hitPoints);
    return true;
}

// Both arrays need room for kMurkoRingStreams entries. The points are shared by address and not
// copied, so the four of them must stay valid as long as the streams are used.
void BuildMurkoRingStreams(WaterStreamNode* nodes, WaterStream* streams, const Vec3* points) {
    for (int i = 0; i < kMurkoRingStreams; ++i) {
        // 8192 is an eighth of the 65536-unit turn, so stream 2 points a quarter turn from stream
        // 0.
        nodes[i] = {0, {0.0f, 0.0f, 0.0f}, {0, i * 8192, 0}};
        streams[i] = {static_cast<int16_t>(i), 4, points};
    }
}

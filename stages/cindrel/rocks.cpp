/*
 * Runs Cindrel's rock set objects: standing rocks, poles, rocks that a dynamite blows away, and a
 * large formation that collapses. The first three share SetUp, DrawCindrelRock and the collision
 * node helpers, which tell them apart by the kind and shape that SetUp stores. The scale fields of
 * a set object double as parameters, such as a shape number, a dynamite id or a trigger range. A
 * blown rock goes from standing through a short fuse to flight, and the formation is timed by a
 * progress count that steers its animation, collision, dust and sound.
 */
#include "stages/cindrel/rocks.h"

#include <algorithm>
#include <cmath>

#include "bosses/common/robot_helpers.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/set_file.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "objects/set_manager.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

// Indexed by the same shape number as the model tables below, so the entries have to stay in step.
// These are unscaled sizes.
const float RockShapeRadii[kRockShapes] = {51.8f, 24.5f, 27.9f, 11.3f, 7.5f, 5.7f};
const float PoleShapeRadii[kPoleShapes] = {20.3f, 25.6f};
// An entry that is still null makes its rock neither drawn nor solid: DrawCindrelRock and
// BuildNode both give up on it.
ObjectNode* RockShapeModels[kRockShapes] = {};
ObjectNode* PoleShapeModels[kPoleShapes] = {};

namespace {

constexpr float kDekaPuffSize = 10.0f; // the collapse's dust: 20 puffs each way
constexpr uint8_t kDekaPuffCount = 20;

enum RockKind : uint8_t { kZako, kZakoB, kPole };
// Modes 0 (set up) and 1 (standing) are shared with the other rocks, so the blown rock's own modes
// start at 2.
enum BlownMode : int8_t { kRockFuse = 2, kRockFlying = 3 };
constexpr uint16_t kCollisionLive = 0x0100;

// The spare half-word counts the fuse and the flight down; the spare byte B
// holds the spin.
uint16_t& Countdown(TaskWork* tw) { return tw->spareWord; }

// Once its node is gone a blown rock keeps its flight velocity in the three
// work words that held the node and its tree.
Vec3 Velocity(const TaskWork* tw) { return {tw->objectFloat, tw->workFloatA, tw->workFloatB}; }
void SetVelocity(TaskWork* tw, const Vec3& v) {
    tw->objectFloat = v.x;
    tw->workFloatA = v.y;
    tw->workFloatB = v.z;
}

RockKind KindOf(const TaskWork* tw) { return static_cast<RockKind>(tw->spareByteA); }

// Reads the kind byte and subMode, so both must be stored first. The remainder keeps the index
// inside the table whatever subMode holds.
ObjectNode* ShapeTree(const TaskWork* tw) {
    return KindOf(tw) == kPole ? PoleShapeModels[tw->subMode % kPoleShapes] : RockShapeModels[tw->subMode % kRockShapes];
}

float ShapeRadius(const TaskWork* tw) {
    return KindOf(tw) == kPole ? PoleShapeRadii[tw->subMode % kPoleShapes] : RockShapeRadii[tw->subMode % kRockShapes];
}

Vec3 DrawnScale(const TaskWork* tw) {
    switch (KindOf(tw)) {
    case kZako: return {tw->scale.x + 0.2f, tw->scale.y + 0.2f, tw->scale.x + 0.2f};
    case kZakoB: return {tw->scale.y + 0.2f, tw->scale.y + 0.2f, tw->scale.y + 0.2f};
    default: return {1.0f, 1.0f, 1.0f};
    }
}

// How near a player must be for the collision to count as live: the scaled shape plus 20 units. A
// standing rock of shape 0 with both scales at 1 gives 71.8. The 0.2 of the drawn scale is not
// part of it.
float LiveRadius(const TaskWork* tw) {
    const float r = ShapeRadius(tw);
    switch (KindOf(tw)) {
    case kZako: return std::max(tw->scale.x, tw->scale.y) * r + 20.0f;
    case kZakoB: return tw->scale.y * r + 20.0f;
    default: return r + 20.0f;
    }
}

// Failing to get a tree or a node just leaves the rock without collision; UpdateNode then finds no
// node and returns.
void BuildNode(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* tree = ShapeTree(tw);
    if (tree == nullptr) return;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    node->flags = kNodeNoChildren;
    node->model = tree->model;
    node->position = tw->position;
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = tw->rotation.z;
    node->scale = DrawnScale(tw);
    node->child = tree->child;
    node->sibling = tree->sibling;
    tw->objectPtr = node;
    // The flags go by the unscaled radius, so scaling a rock up or down doesn't change them.
    RegisterDynamicCollision(KindOf(tw) == kPole ? 0x1u : RockLandFlags(ShapeRadius(tw)), task, node);
}

void UpdateNode(Task* task) {
    TaskWork* tw = task->work;
    auto* node = static_cast<ObjectNode*>(tw->objectPtr);
    if (node == nullptr) return;
    node->position = tw->position;
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = tw->rotation.z;
    if (FindPlayerInSphere(&tw->position, LiveRadius(tw))) tw->flags |= kCollisionLive;
    else tw->flags &= static_cast<uint16_t>(~kCollisionLive);
}

// The order counts: drawing and building the node both look the shape up from the two fields
// stored first.
void SetUp(Task* task, RockKind kind) {
    TaskWork* tw = task->work;
    tw->spareByteA = kind;
    tw->subMode = static_cast<uint8_t>(ChooseShape(tw->scale.z, kind == kPole ? kPoleShapes : kRockShapes));
    DrawCindrelRock(task);
    BuildNode(task);
    task->display = DrawCindrelRock;
    task->destructor = ReleaseDynamicObject;
    tw->mode = 1;
}

// The count starts at 60 and is lowered before the test, so the rock moves 59 times and is retired
// on the 60th pass.
void Fly(Task* task) {
    TaskWork* tw = task->work;
    if (--Countdown(tw) == 0) {
        KillObjectAndForget(task);
        return;
    }
    Vec3 v = Velocity(tw);
    v.x *= 0.95f;
    v.z *= 0.95f;
    v.y -= 0.2f;
    SetVelocity(tw, v);
    // With a spin byte of 10 the rock turns 160 units a pass, forward on y and back on x.
    tw->rotation.y += tw->spareByteB * 16;
    tw->rotation.x -= tw->spareByteB * 16;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    // Shrinks the whole rock, since its drawn scale comes from scale y alone. From 1.0 it ends
    // near 0.05, and the 0.2 added for drawing keeps it visible at about 0.25.
    tw->scale.y *= 0.95f;
    if (Countdown(tw) % 4 != 0) {
        SpriteFxParams fx{1.0f, 0.02f, 0.5f, 0.05f, 0.0f, tw->position,
                          {v.x * 0.7f, v.y * 0.7f, v.z * 0.7f}, 0.8f, 0.45f, 0.4f, 0.35f};
        SpawnSpriteFxTumbleGFromDesc(&fx);
    }
}

} // namespace

// The fraction is cut off, so 3.9 picks shape 3. A number outside the table, such as -2 or 6 of
// six rock shapes, falls back to shape 0.
int32_t ChooseShape(float parameter, int32_t count) {
    const int32_t shape = static_cast<int32_t>(parameter);
    return shape >= 0 && shape < count ? shape : 0;
}

// The limits are exclusive: a radius of exactly 20 falls into the second class. Of the rock
// shapes, 51.8, 24.5 and 27.9 give 0x1, 11.3 gives 0x20000001, and 7.5 and 5.7 give 0x40000001.
uint32_t RockLandFlags(float r) {
    if (r > 20.0f) return 0x1;
    if (r > 10.0f) return 0x20000001;
    if (r > 3.0f) return 0x40000001;
    return 0x60000001;
}

// Returns the index of the first matching record, or -1 with the outputs left untouched. The id is
// matched against the record's x parameter with its fraction cut off.
int32_t FindDynamiteSetPosition(int32_t id, float* x, float* y, float* z) {
    const SetFile* file = CurrentSetFile;
    if (file == nullptr || file->records == nullptr) return -1;
    for (uint32_t i = 0; i < file->count; ++i) {
        const SetFileEntry& e = file->records[i];
        if (e.kind != kDynamiteKind || static_cast<int32_t>(e.parameters.x) != id) continue;
        *x = e.position.x;
        *y = e.position.y;
        *z = e.position.z;
        return static_cast<int32_t>(i);
    }
    return -1;
}

// Works from the place written in the set file, so it doesn't need the dynamite's task to be there
// still. A rock 3 units along x and 4 above it flies along (0.6, 0.8, 0).
Vec3 BlastDirection(const Vec3& rock, int32_t id) {
    Vec3 d{};
    // With no such dynamite there is nothing to fly away from: straight up.
    if (FindDynamiteSetPosition(id, &d.x, &d.y, &d.z) < 0) return {0.0f, 1.0f, 0.0f};
    const Vec3 v{rock.x - d.x, rock.y - d.y, rock.z - d.z};
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A rock exactly on the dynamite has no direction, and dividing would give NaN.
    if (n == 0.0f) return {0.0f, 1.0f, 0.0f};
    return {v.x / n, v.y / n, v.z / n};
}

void ZakoMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (task->work->mode == 0) {
        SetUp(task, kZako);
        return;
    }
    DrawCindrelRock(task);
    UpdateNode(task);
}

void RockPoleMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (task->work->mode == 0) {
        SetUp(task, kPole);
        return;
    }
    DrawCindrelRock(task);
    UpdateNode(task);
}

// Only character Q702 with armed dynamites of this id sets the rock off; for anyone else it stays
// in mode 1 like a standing rock.
void ZakoBMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const int32_t id = static_cast<int32_t>(tw->scale.x);
    switch (tw->mode) {
    case 0: SetUp(task, kZakoB); return;
    case 1:
        if (GetCurrentCharacter() == Character::Q702 && AreDynamitesWithIdArmed(id)) {
            tw->mode = kRockFuse;
            // Gives a fuse of at least 4 passes. It must not be 0, because the count is lowered
            // before it is tested and would wrap round to 65535.
            Countdown(tw) = static_cast<uint16_t>((1.0f + Random01()) * 4.0f);
            // The node has to be released while its word still holds it; SetVelocity later writes
            // a float there.
            ReleaseDynamicObject(task);
            // The node's word holds the flight velocity from now on: nothing
            // may read it as a node again when the rock is retired.
            task->destructor = NullFunction;
        }
        DrawCindrelRock(task);
        UpdateNode(task);
        return;
    case kRockFuse:
        if (--Countdown(tw) == 0) {
            tw->mode = kRockFlying;
            Countdown(tw) = 60;
            // The direction is worked out once, when the fuse ends, and the rock leaves at 6 to 8
            // units a pass.
            const Vec3 d = BlastDirection(tw->position, id);
            const float speed = 6.0f + 2.0f * Random01();
            SetVelocity(tw, {d.x * speed, d.y * speed, d.z * speed});
            tw->spareByteB = static_cast<uint8_t>(2.0f + 16.0f * Random01());
            PlaySoundEx(kRockBlastSound, nullptr, 0, 0x40, 0x78, tw);
            host::trace::event("stage", "cindrel rock of dynamite " + std::to_string(id) + " blown from " +
                                            std::to_string(tw->position.x) + " " + std::to_string(tw->position.y) +
                                            " " + std::to_string(tw->position.z) + " along " + std::to_string(d.x) +
                                            " " + std::to_string(d.y) + " " + std::to_string(d.z));
        }
        break;
    default: Fly(task); break;
    }
    DrawCindrelRock(task);
}

// The shape is looked up anew each time and not kept as a pointer, so a rock can still be drawn
// once its work words hold a velocity.
void DrawCindrelRock(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* tree = ShapeTree(tw);
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    const Vec3 s = DrawnScale(tw);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    kvScale(nullptr, s.x, s.y, s.z);
    // Culling takes one scale, so the largest axis is used to cover a rock stretched in one
    // direction.
    DrawObjectCulled(tree, std::max({s.x, s.y, s.z}));
    kvPopMatrix1();
}

// ---- the large rock formation ----

Action* DekaAction = nullptr;

namespace {

enum DekaMode : int8_t { kDekaWaiting = 1, kDekaCollapsing = 2, kDekaDown = 3 };
constexpr float kDekaScale = 0.1f, kDekaRaise = 60.0f, kDekaDefaultTrigger = 500.0f;
constexpr float kDekaLiveRadius = 200.0f;
constexpr int32_t kDekaCollapseSound = 124, kDekaLandSound = 128;

// Takes over scale z as the collapse count. It grows by 0.5 a pass, so its value is half the
// passes since the trigger.
float& Progress(TaskWork* tw) { return tw->scale.z; }

// The collision node, raised by `raise` over the rock.
void BuildDekaNode(Task* task, float raise, uint32_t flags) {
    TaskWork* tw = task->work;
    if (DekaAction == nullptr || DekaAction->object == nullptr) return;
    const ObjectNode* tree = DekaAction->object;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    node->flags = kNodeNoChildren;
    node->model = tree->model;
    node->position = {tw->position.x, tw->position.y + raise, tw->position.z};
    node->rotation[0] = node->rotation[2] = 0;
    node->rotation[1] = tw->rotation.y;
    node->scale = {kDekaScale, kDekaScale, kDekaScale};
    node->child = tree->child;
    node->sibling = tree->sibling;
    tw->objectPtr = node;
    RegisterDynamicCollision(flags, task, node);
}

void FollowDeka(Task* task, float raise) {
    TaskWork* tw = task->work;
    auto* node = static_cast<ObjectNode*>(tw->objectPtr);
    if (node == nullptr) return;
    node->position = {tw->position.x, tw->position.y + raise, tw->position.z};
    node->rotation[1] = tw->rotation.y;
    if (FindPlayerInSphere(&tw->position, kDekaLiveRadius)) tw->flags |= kCollisionLive;
    else tw->flags &= static_cast<uint16_t>(~kCollisionLive);
}

// For Q702 scale x is a dynamite id and distance plays no part. For other characters scale y is
// the trigger radius.
bool DekaTriggered(TaskWork* tw) {
    if (GetCurrentCharacter() == Character::Q702) return AreDynamitesWithIdArmed(static_cast<int32_t>(tw->scale.x)) != 0;
    return FindPlayerInSphere(&tw->position, tw->scale.y) != 0;
}

} // namespace

void DekaMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        // A set radius below 1 counts as not given and becomes 500.
        if (tw->scale.y < 1.0f) tw->scale.y = kDekaDefaultTrigger;
        Progress(tw) = 0.0f;
        DrawDeka(task);
        task->display = DrawDeka;
        task->destructor = ReleaseDynamicObject;
        tw->mode = kDekaWaiting;
        return;
    case kDekaWaiting:
        if (DekaTriggered(tw)) {
            tw->mode = kDekaCollapsing;
            PlaySoundAtPos(kDekaCollapseSound, nullptr, 0, 0x60, tw->position.x, tw->position.y, tw->position.z);
            // The first collision node is made here, so the waiting formation has none. It starts
            // 60 units up.
            BuildDekaNode(task, kDekaRaise, 0x8000000);
        }
        DrawDeka(task);
        return;
    case kDekaCollapsing:
        Progress(tw) += 0.5f;
        // The collision sinks with the rock over the collapse.
        FollowDeka(task, std::max(0.0f, kDekaRaise - Progress(tw)));
        // First true at 119.5, on the 239th pass. The node is then swapped for one with other
        // flags, and the pointer is cleared in between so that a failed build leaves null and not
        // the released node.
        if (Progress(tw) > 119.0f) {
            tw->mode = kDekaDown;
            ReleaseDynamicObject(task);
            tw->objectPtr = nullptr;
            BuildDekaNode(task, 0.0f, 0x1);
        }
        // An exact comparison works because steps of 0.5 are exact in a float. Progress is 44 on
        // the 88th pass only, so the dust comes once; the landing sound at 54 follows 20 passes
        // later.
        if (Progress(tw) == 44.0f) {
            // Dust along the rock's fall line: toward the point 200 ahead of
            // it (turned by its yaw) and back.
            Matrix m;
            kvLoadIdentity(&m);
            if (tw->rotation.y != 0) kvRotateY(&m, tw->rotation.y);
            const Vec3 ahead{0.0f, 0.0f, 200.0f};
            Vec3 offset{};
            kvTransformPoint(&m, &ahead, &offset);
            const Vec3 far{tw->position.x + offset.x, tw->position.y + offset.y, tw->position.z + offset.z};
            SpawnBossSmokePuffs(&tw->position, &far, kDekaPuffSize, kDekaPuffCount);
            SpawnBossSmokePuffs(&far, &tw->position, kDekaPuffSize, kDekaPuffCount);
        }
        if (Progress(tw) == 54.0f)
            PlaySoundAtPos(kDekaLandSound, nullptr, 0, 0x60, tw->position.x, tw->position.y, tw->position.z);
        [[fallthrough]];
    default:
        DrawDeka(task);
        if (tw->mode == kDekaDown) FollowDeka(task, 0.0f);
        return;
    }
}

// The light vector is scaled along with the model and must be restored before returning, or the
// change would reach later draws.
void DrawDeka(Task* task) {
    if (LogicPassesLeft != 0 || DekaAction == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, kDekaScale, kDekaScale, kDekaScale);
    ScaleLightPaletteVector(kDekaScale);
    // Twice the progress gives one animation frame a pass: the dust comes at frame 88 and the
    // landing sound at 108. The cap at 59 holds the last pose at frame 118 while progress runs on.
    DrawAction(DekaAction, 2.0f * std::min(Progress(tw), 59.0f));
    RestoreLightPaletteVector();
    kvPopMatrix1();
}

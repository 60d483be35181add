/*
 * Runs five obstacles of the city field: a fence with targets, a shutter, a three-part fence, a
 * heavy block and a boat. Each is a task whose init or first run picks a form from the character,
 * event flags or act, and whose exec then steps a small mode machine kept in the task's work.
 * Drawing uses shared model trees built once, while solid ground comes from collision entries or
 * from a separate land node made by LandNode. The draw routines return while logic passes remain,
 * so the execs can call them on each pass. The fence, its targets and their debris are separate
 * tasks that pass hits through the fence's work fields.
 */
#include "fields/vellgrove/fences.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/angles.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "fields/skarnhold/exits.h"
#include "fields/vellgrove/models.h"
#include "host/trace.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/shared_destructors.h"

namespace {

constexpr uint8_t kFenceCollisionKind = 4, kTargetCollisionKind = 2;
constexpr uint16_t kDynamicActive = 0x0100;
// Angles here are 16-bit, 65536 to a full turn, so 16384 is 90 degrees.
constexpr int32_t kQuarterTurn = 16384;

bool Flag(int32_t n) { return GetEventFlag(n) != 0; }
uint32_t Who() { return GetCurrentCharacter(); }
Model* ModelOf(const ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

constexpr CollisionEntry Box(Vec3 c, Vec3 h, uint8_t damage = 0, uint32_t flags = 0) {
    return {0, kShapeBox, 0x77, damage, flags, c, h.x, h.y, h.z, 0, {0, 0, 0}};
}
constexpr CollisionEntry Upright(Vec3 c, float a, float b, uint8_t push = 0x77, uint32_t flags = 0) {
    return {0, kShapeUprightCylinder, push, 0, flags, c, a, b, 0.0f, 0, {0, 0, 0}};
}

// The box comes first because the breakable fence takes just one entry from this table, while the
// still fence takes all three, with a cylinder at each post.
constexpr CollisionEntry kTargetFenceShapes[3] = {
    Box({0, 75, 0}, {2, 180, 40}), Upright({0, 75, 38}, 10, 180), Upright({0, 75, -38}, 10, 180)};
constexpr CollisionEntry kTargetShape = {0, kShapeSphere, 0x77, 0, 0x400, {0, 0, 0}, 7.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
// The centre height is the raised state, root 30 plus half a part's height 5.25. FitStackShapes
// rewrites it for each part on each run.
constexpr CollisionEntry kStackShape = Box({-0.1875f, 35.25f, 0.0f}, {0.9375f, 5.25f, 18.25f});
constexpr CollisionEntry kStackShapes[3] = {kStackShape, kStackShape, kStackShape};
constexpr CollisionEntry kHeavyBlockShape = Upright({0, 6, 0}, 20, 6, 0x70, 0x2400);
// The first three boxes match the hull and the two raised ends that BuildTrees draws. The fourth
// is the tall box that stands in their place while the boat is not ready, so BoatLayout depends on
// this order.
constexpr CollisionEntry kBoatShapes[4] = {
    Box({-1, 1.5f, 0}, {16.5f, 0.5f, 9}), Box({-12, 5, 0}, {5.5f, 3, 9}), Box({11, 4.5f, 0}, {2.5f, 3.5f, 9}),
    Box({-1, 30, 0}, {16.5f, 30, 12}, 0xE0, 0x2000)};

// ---- work fields ----

uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
// These accessors are views on shared storage: spareByteB also serves as ShownOpen and
// TookControl, and subMode, workIntA and workFloatB are reused the same way. An object may use
// just one meaning of each field, so check the aliases before giving an object a new one.
uint8_t& TargetsLeft(TaskWork* tw) { return tw->spareByteB; }
uint8_t& HitMarker(TaskWork* tw) { return tw->subMode; }
int32_t& ZAngle(TaskWork* tw) { return tw->workIntA; }
float& FallSpeed(TaskWork* tw) { return tw->workFloatB; }
// Runs downward to -1, where the object stops being drawn. The fence starts its fade at 0 and the
// debris starts at 1.
float& Fade(TaskWork* tw) { return tw->objectFloat; }
// The debris: its rising speed and X angle.
float& RiseSpeed(TaskWork* tw) { return tw->workFloatB; }
int32_t& XAngle(TaskWork* tw) { return tw->workIntA; }
// Keeps the height at which the object was placed, so that later movement is measured from it and
// not from a running total.
float& StartHeight(TaskWork* tw) { return tw->workFloatA; }
// The shutter: 1 once drawn open.
uint8_t& ShownOpen(TaskWork* tw) { return tw->spareByteB; }
// The heavy block: 1 when it took the controls from the player.
uint8_t& TookControl(TaskWork* tw) { return tw->spareByteB; }
// The boat: the frames a player has stood aboard.
uint8_t& Aboard(TaskWork* tw) { return tw->subMode; }

// The three stacked parts ride in the task's small record.
struct StackFenceRecord {
    float root, middle, top;
};
StackFenceRecord* Stack(Task* task) { return ViewOf<StackFenceRecord>(task->motionWork); }

// The boat's rocking angle and drift.
struct BoatRecord {
    int32_t rocking;
    Vec3 drift;
};
BoatRecord* Boat(Task* task) { return ViewOf<BoatRecord>(task->motionWork); }

// Leaves one matrix pushed, which the caller must pop after drawing. Further turns made by the
// caller act in the object's own axes, since the place and yaw are already applied.
void PushAt(const TaskWork* tw) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// Draws a tree faded toward nothing: the material colour (fade, 0, 0, 0)
// with alpha blending on every material.
void DrawFaded(ObjectNode* object, float fade) {
    // The draw control and both attribute masks are saved first and put back at the end, because
    // they are global and would otherwise turn later draws into blended ones.
    const uint32_t control = kvDrawControl, andMask = kvAttrAndMask, orMask = kvAttrOrMask;
    kvSetDrawControl(control | kDrawControlAttrMasks);
    kvSetAttrMasks(andMask, orMask | kMatAlphaBlend);
    SetMaterial(fade, 0.0f, 0.0f, 0.0f);
    DrawObjectCulled(object, 1.0f);
    ResetMaterial();
    kvSetAttrMasks(andMask, orMask);
    kvSetDrawControl(control);
}

// Makes a land node that borrows the tree's model but has its own place and yaw, and keeps it in
// the work's objectPtr, where later code finds it to swap its model or move it. Without a tree or
// a free node it returns null and registers nothing, and the callers carry on without land.
ObjectNode* LandNode(const ObjectNode* tree, Task* task, uint32_t nodeFlags, Vec3 at, uint32_t landFlags) {
    ObjectNode* node = tree != nullptr ? AllocDynamicObject() : nullptr;
    if (node == nullptr) return nullptr;
    node->flags = nodeFlags;
    node->model = tree->model;
    node->position = at;
    node->rotation[0] = node->rotation[2] = 0;
    node->rotation[1] = task->work->rotation.y;
    node->scale = {1.0f, 1.0f, 1.0f};
    task->work->objectPtr = node;
    RegisterDynamicCollision(landFlags, task, node);
    return node;
}

// Sets the flag in the model itself, so it holds for each node that shares that model, including
// the land nodes LandNode makes from it.
ObjectNode* Twosided(ObjectNode* node) {
    if (Model* m = ModelOf(node)) {
        for (int i = 0; i < m->materialCount; ++i)
            m->materials[i].attributes |= kMaterialTwoSided;
    }
    return node;
}

VellgroveFenceTrees BuildTrees() {
    using stand_in::Extent;
    VellgroveFenceTrees t{};
    // The tall fence stands 255 high across 80, with its two posts; the
    // targets hang on its face at three heights.
    ObjectNode* fence = stand_in::Node(BoxesModel({Extent{{0.0f, 105.0f, 0.0f}, {2.0f, 105.0f, 40.0f}},
                                                   Extent{{0.0f, 105.0f, 38.0f}, {4.0f, 105.0f, 4.0f}},
                                                   Extent{{0.0f, 105.0f, -38.0f}, {4.0f, 105.0f, 4.0f}}},
                                                  0xFF909098));
    // The marks have no model and carry just a position. InitTargetFence reads them by walking
    // from the fence's child along the siblings, so their links must stay a chain of kFenceTargets
    // nodes.
    ObjectNode* marks[3] = {stand_in::Node(nullptr), stand_in::Node(nullptr), stand_in::Node(nullptr)};
    marks[0]->position = {4.0f, 30.0f, -20.0f};
    marks[1]->position = {4.0f, 45.0f, 0.0f};
    marks[2]->position = {4.0f, 30.0f, 20.0f};
    fence->child = marks[0];
    marks[0]->sibling = marks[1];
    marks[1]->sibling = marks[2];
    t.targetFence = fence;
    t.target = stand_in::BoxNode(stand_in::Sphere({0.0f, 0.0f, 0.0f}, 5.0f), 0xFFE02020);
    // Shut, the shutter fills heights 0 to 40; open, it is a strip from 36 to 40 that leaves the
    // way below free.
    t.shutterShut = Twosided(stand_in::BoxNode({{0.0f, 20.0f, 0.0f}, {25.0f, 20.0f, 1.0f}}, 0xFF8890A0));
    t.shutterOpen = Twosided(stand_in::BoxNode({{0.0f, 38.0f, 0.0f}, {25.0f, 2.0f, 3.0f}}, 0xFF8890A0));
    t.stackPart = stand_in::BoxNode({{-0.1875f, 5.25f, 0.0f}, {0.9375f, 5.25f, 18.25f}}, 0xFFC07030);
    t.heavyBlock = stand_in::Node(stand_in::Box(stand_in::Cylinder({0.0f, 0.0f, 0.0f}, 18.0f, 12.0f), 0xFF505860, 3));
    // The land box is centred 13 units to the local -x side of its node. InitHeavyBlock places the
    // node 13 units the other way, so the box ends up centred on the block: -31 to 5 becomes -18
    // to 18.
    t.heavyBlockLand = Twosided(stand_in::BoxNode({{-13.0f, 6.0f, 0.0f}, {18.0f, 6.0f, 18.0f}}, 0xFF505860));
    t.boat = stand_in::Group({
        stand_in::BoxNode({{-1.0f, 1.5f, 0.0f}, {16.5f, 0.5f, 9.0f}}, 0xFF6A4A2B),
        stand_in::BoxNode({{-12.0f, 5.0f, 0.0f}, {5.5f, 3.0f, 9.0f}}, 0xFFF0F0F0),
        stand_in::BoxNode({{11.0f, 4.5f, 0.0f}, {2.5f, 3.5f, 9.0f}}, 0xFFF0F0F0),
    });
    return t;
}

} // namespace

// The trees are built on the first call and shared by all tasks afterwards. The struct is const
// but the nodes it points to are not, so a change to a model shows wherever that model is used.
const VellgroveFenceTrees& FenceTrees() {
    static const VellgroveFenceTrees trees = BuildTrees();
    return trees;
}

// ---- the conditions ----

bool IsTargetFenceGone() {
    // For Zibex and Gub the fence exists just between two flags: with Zibex it is gone before 166
    // is set, stands while 166 is set and 167 clear, and is gone again after 167. For the others
    // it stays, though Q-702 may shoot it down.
    switch (Who()) {
    case Character::Zibex: return !Flag(166) || Flag(167);
    case Character::Gub: return !Flag(469) || Flag(470);
    default: return false;
    }
}

// Zibex and Torvy share the question but not the outcome: for Zibex an open shutter is removed,
// for Torvy it stays as the open model.
bool IsRushvaneShutterOpen() {
    switch (Who()) {
    case Character::Zibex: return Flag(140);
    case Character::Torvy: return Flag(198);
    default: return false;
    }
}

bool IsHeavyBlockGone() { return Who() == Character::Zibex && Flag(131); }

// ---- the target fence ----

uint8_t FenceTargetsLeft(const TaskWork* tw) { return tw->spareByteB; }
int32_t FenceZAngle(const TaskWork* tw) { return tw->workIntA; }
float FenceFade(const TaskWork* tw) { return tw->objectFloat; }

namespace {

void StillFenceExec(Task* task) {
    RegisterCollision(task->work);
    DrawTargetFence(task);
}

void TargetDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    PushAt(task->work);
    if (ObjectNode* target = FenceTrees().target) DrawObjectCulled(target, 1.0f);
    kvPopMatrix1();
}

// Mode 1 is the flying state; once DebrisExec sets mode 7 nothing more is drawn. The tumble about
// x is applied after the yaw from PushAt.
void DebrisDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    ObjectNode* target = FenceTrees().target;
    if (target == nullptr || tw->mode != 1) return;
    SetStageObjectTexlist();
    PushAt(tw);
    if (XAngle(tw)) kvRotateX(nullptr, XAngle(tw));
    DrawFaded(target, Fade(tw));
    kvPopMatrix1();
}

// Throws the hit target up and fades it. The speed loses 0.1 before each move, so from 2.6 the
// first move is 2.5 and the piece climbs 32.5 in 25 frames before it drops. Fading starts at the
// 14th frame and takes about 40 frames from 1 to -1. Mode 7 then leaves one more run, which frees
// the task.
void DebrisExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 7) {
        FreeTask(task);
        return;
    }
    RiseSpeed(tw) -= 0.1f;
    tw->position.y += RiseSpeed(tw);
    tw->rotation.y += 2000;
    XAngle(tw) += 5000;
    if (++Counter(tw) % 3 == 0) {
        const Vec3 still{};
        SpawnSpriteFxSpin(&tw->position, &still, 1.0f);
    }
    if (Counter(tw) > 13) {
        Fade(tw) -= 0.05f;
        if (Fade(tw) <= -1.0f) {
            tw->mode = 7;
            task->display = nullptr;
            return;
        }
    }
    DebrisDisplay(task);
}

} // namespace

// Chooses between removed, breakable and still. The breakable form is for Q-702 while flag 411 is
// clear or 412 is set; it adds child tasks for the targets and an exec that can bring the fence
// down. The other cases get StillFenceExec, which has no modes to step.
void InitTargetFence(Task* task) {
    if (IsTargetFenceGone()) {
        KillObjectAndForget(task);
        return;
    }
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    tw->mode = kFenceStanding;
    ZAngle(tw) = 0;
    Fade(tw) = 0.0f;
    task->display = DrawTargetFence;
    if (Who() == Character::Q702 && (!Flag(411) || Flag(412))) {
        // The breakable form: the targets where the fence's tree marks them.
        const ObjectNode* mark = FenceTrees().targetFence->child;
        // The marks are in the fence's own axes, so their offsets must be turned by its yaw. At a
        // quarter turn c is 0 and s is 1, and the mark (4, 30, -20) lands at (-20, 30, -4) from
        // the fence.
        const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
        for (int i = 0; i < kFenceTargets && mark != nullptr; ++i, mark = mark->sibling) {
            Task* target = CreateChildTask(kTaskWork, InitFenceTarget, task);
            if (target == nullptr) continue;
            const Vec3& n = mark->position;
            target->work->position = {tw->position.x + n.x * c + n.z * s, tw->position.y + n.y,
                                      tw->position.z - n.x * s + n.z * c};
        }
        InitCollision(task, kTargetFenceShapes, 1, kFenceCollisionKind);
        Counter(tw) = 0;
        TargetsLeft(tw) = kFenceTargets;
        HitMarker(tw) = 0;
        task->exec = ObjTargetFenceExec;
        // The targets belong to the fence, so they have to go when it goes.
        task->destructor = DestroyChildTasks;
        return;
    }
    InitCollision(task, kTargetFenceShapes, 3, kFenceCollisionKind);
    task->exec = StillFenceExec;
}

// Steps standing, shaking, falling, fading and gone. Collision is registered just while standing
// or shaking, so the fence stops offering it as soon as the fall begins. Once gone, the task stays
// alive but draws nothing until the range check removes it.
void ObjTargetFenceExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // A target sets this marker while the children run at the end of the exec, so the fence
    // answers on its next run. A second hit during a shake restarts the count from zero.
    if (HitMarker(tw) != 0) {
        tw->mode = kFenceShaking;
        HitMarker(tw) = 0;
        Counter(tw) = 0;
    }
    switch (tw->mode) {
    case kFenceStanding:
        RegisterCollision(tw);
        break;
    case kFenceShaking:
        // The shake turns the fence for 35 frames, going 0, -500, 500 and round again; on the 36th
        // the targets left decide whether it stands again or falls.
        if (++Counter(tw) < kFenceShakeFrames) {
            constexpr int32_t kShake[3] = {500, 0, -500};
            ZAngle(tw) = kShake[Counter(tw) % 3];
            RegisterCollision(tw);
        } else if (TargetsLeft(tw) > 0) {
            tw->mode = kFenceStanding;
            ZAngle(tw) = 0;
        } else {
            tw->mode = kFenceFalling;
            // The fall needs a start angle other than zero, because each step is the sine of the
            // angle times the speed and would stay zero from upright.
            ZAngle(tw) = 35;
            FallSpeed(tw) = 0.0f;
        }
        break;
    case kFenceFalling:
        FallSpeed(tw) += 30.0f;
        // The cast drops fractions, so the fall begins slowly: at angle 35 the sine is about
        // 0.0034, and the speed must reach about 300, some ten frames at 30 each, before the angle
        // gains its first unit. From there angle and speed feed each other.
        ZAngle(tw) += static_cast<int32_t>(kvSin(ZAngle(tw)) * FallSpeed(tw));
        if (ZAngle(tw) > kQuarterTurn) {
            // The last step can pass the flat position, so the angle is held at exactly a quarter
            // turn through the fade.
            ZAngle(tw) = kQuarterTurn;
            Fade(tw) = 0.0f;
            tw->mode = kFenceFading;
        }
        break;
    case kFenceFading:
        // Going from 0 to -1 in steps of 0.05 takes about 20 frames.
        Fade(tw) -= 0.05f;
        if (Fade(tw) <= -1.0f) {
            tw->mode = kFenceGone;
            task->display = nullptr;
        }
        break;
    default:
        break;
    }
    // Children run after the mode switch, so the marker and count they write are complete before
    // the fence looks at them on its next run.
    RunChildTasks(task);
    DrawTargetFence(task);
}

void DrawTargetFence(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw->mode == kFenceGone) return;
    ObjectNode* fence = FenceTrees().targetFence;
    SetStageObjectTexlist();
    PushAt(tw);
    if (ZAngle(tw)) kvRotateZ(nullptr, ZAngle(tw));
    // While it fades the fence is drawn with the fading colour.
    if (tw->mode == kFenceFading)
        DrawFaded(fence, Fade(tw));
    else
        DrawObjectCulled(fence, 1.0f);
    kvPopMatrix1();
}

// A target carries enemy work so that EnemyCheckDamaged can report hits on it. Its place is set by
// InitTargetFence, not here.
void InitFenceTarget(Task* task) {
    TaskWork* tw = task->work;
    if (AllocEnemyWork(task, tw) == nullptr) return;
    tw->mode = 0;
    InitCollision(task, &kTargetShape, 1, kTargetCollisionKind);
    task->exec = ObjFenceTargetExec;
    task->display = TargetDisplay;
    task->destructor = DoNothingTaskExec;
}

// On a hit the target starts the debris, tells the fence and sets mode 1; the next run frees it.
// It registers no collision on the hit run, so one target counts once.
void ObjFenceTargetExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 1) {
        FreeTask(task);
        return;
    }
    if (EnemyCheckDamaged(tw, EnemyWorkOf(task)) != 0) {
        tw->flags &= static_cast<uint16_t>(~kWorkDamaged);
        tw->mode = 1;
        SpawnSpriteFxStatic(&tw->position, 0.4f);
        // The debris is a task of its own, not a child, and takes copies of the place and yaw, so
        // it outlives the target that made it.
        if (Task* debris = CreateTask(kTaskWork, 3, InitFenceDebris)) {
            debris->work->position = tw->position;
            debris->work->rotation.y = tw->rotation.y;
        }
        if (Task* fence = task->parent; fence != nullptr && fence->work != nullptr) {
            // The count is an unsigned byte, so the test keeps it from wrapping from 0 to 255,
            // which would stop the fence from falling.
            if (TargetsLeft(fence->work) > 0) --TargetsLeft(fence->work);
            HitMarker(fence->work) = 1;
        }
        return;
    }
    RegisterCollision(tw);
    TargetDisplay(task);
}

void InitFenceDebris(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = 1;
    Counter(tw) = 0;
    RiseSpeed(tw) = 2.6f;
    Fade(tw) = 1.0f;
    XAngle(tw) = 0;
    tw->rotation.z = 2000;
    task->exec = DebrisExec;
    task->display = DebrisDisplay;
}

// ---- the Rushvane shutter ----

bool RushvaneShutterShownOpen(const TaskWork* tw) { return tw->spareByteB != 0; }

namespace {

void DrawShutter(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const VellgroveFenceTrees& t = FenceTrees();
    SetStageObjectTexlist();
    PushAt(tw);
    DrawObjectCulled(ShownOpen(tw) != 0 ? t.shutterOpen : t.shutterShut, 1.0f);
    kvPopMatrix1();
}

// Changes the drawn form and the land node's model together, so what is seen and what is solid
// stay the same. Without a land node just the drawn form changes.
void ShowShutter(Task* task, bool open) {
    TaskWork* tw = task->work;
    ShownOpen(tw) = open ? 1 : 0;
    const VellgroveFenceTrees& t = FenceTrees();
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr))
        node->model = (open ? t.shutterOpen : t.shutterShut)->model;
}

} // namespace

// Picks the exec by character: Zibex gets the rising shutter, or none if flag 140 is already set;
// Torvy gets the open form or one that waits for flag 198; for the others it stays shut.
void InitRushvaneShutter(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    ShownOpen(tw) = 0;
    StartHeight(tw) = tw->position.y;
    switch (Who()) {
    case Character::Zibex:
        if (IsRushvaneShutterOpen()) {
            KillObjectAndForget(task);
            return;
        }
        tw->mode = 0;
        task->exec = ObjRushvaneShutterRise;
        break;
    case Character::Torvy:
        if (IsRushvaneShutterOpen()) {
            ShownOpen(tw) = 1;
            task->exec = ObjRushvaneShutterStill;
        } else {
            task->exec = ObjRushvaneShutterWait;
        }
        break;
    default:
        task->exec = ObjRushvaneShutterStill;
        break;
    }
    const VellgroveFenceTrees& t = FenceTrees();
    // ShownOpen must be settled by now, since it chooses the land model as well as the drawn one.
    LandNode(ShownOpen(tw) != 0 ? t.shutterOpen : t.shutterShut, task, 52, tw->position, 0x68001001);
    tw->flags |= kDynamicActive;
    task->display = DrawShutter;
    task->destructor = ReleaseDynamicObject;
}

// Mode 0 waits for flag 140, and the rise starts in the same run that sees it. At 0.2 a frame, 50
// units take about 250 frames. The land node keeps its first height until the last step, so just
// the drawn shutter moves on the way.
void ObjRushvaneShutterRise(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0 && Flag(140)) tw->mode = 1;
    if (tw->mode == 1) {
        // The rise is counted from where the shutter stands.
        if (tw->position.y - StartHeight(tw) < kShutterRise) {
            tw->position.y += kShutterStep;
            PlaySound3D(kShutterSound, tw, 1, 0, 2);
        }
        if (tw->position.y - StartHeight(tw) >= kShutterRise) {
            // Repeated steps of 0.2 may not sum to exactly 50, so the end height is set outright.
            tw->position.y = StartHeight(tw) + kShutterRise;
            if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position.y = tw->position.y;
            tw->mode = 2;
            PlaySound(kShutterStopSound, tw, 0, 0);
            host::trace::event("field", "shutter risen");
            KillObjectAndForget(task);
            // The task has been killed, so it must not reach the draw below.
            return;
        }
    }
    DrawShutter(task);
}

void ObjRushvaneShutterStill(Task* task) { DrawShutter(task); }

// Waits for Torvy's flag, swaps the models in place and hands over to the still exec, so the swap
// happens once.
void ObjRushvaneShutterWait(Task* task) {
    if (IsRushvaneShutterOpen()) {
        ShowShutter(task, true);
        task->exec = ObjRushvaneShutterStill;
    }
    DrawShutter(task);
}

// ---- the stacked fence ----

StackFenceParts StackFenceHeights(const Task* task) {
    // Gives zero heights when the task has no record, so a caller cannot tell that from parts
    // resting at zero.
    const StackFenceRecord* r = ViewOf<StackFenceRecord>(task->motionWork);
    return r != nullptr ? StackFenceParts{r->root, r->middle, r->top} : StackFenceParts{};
}

namespace {

constexpr float kStackStep = 0.5f, kStackBoxLift = 5.25f;
// Middle and top are offsets from the root. Up, they are 0, so all three parts overlap at height
// 30; down, root 20 with offsets -10 and -20 puts them at 20, 10 and 0, closing the way like an
// unfolded screen.
constexpr float kRootUp = 30.0f, kRootDown = 20.0f;

// Moves a part a step toward its goal; true once it is there.
bool StepToward(float& part, float goal) {
    if (part < goal) {
        // A step that would reach or pass the goal lands exactly on it, so the equality test at
        // the end is reliable.
        part = part + kStackStep >= goal ? goal : part + kStackStep;
    } else if (part > goal) {
        part = part - kStackStep <= goal ? goal : part - kStackStep;
    }
    return part == goal;
}

// Each box stands at its part's height above the place.
void FitStackShapes(TaskWork* tw, const StackFenceRecord& r) {
    // These must be the same three sums that DrawStackFence uses, or the solid boxes would part
    // from the drawn ones.
    const float heights[3] = {r.root, r.root + r.middle, r.root + r.top};
    for (int i = 0; i < 3; ++i) {
        if (CollisionEntry* e = GetCollisionEntry(tw, i)) e->centre.y = heights[i] + kStackBoxLift;
    }
}

void DrawStackFence(Task* task) {
    if (LogicPassesLeft != 0) return;
    const StackFenceRecord* r = Stack(task);
    ObjectNode* part = FenceTrees().stackPart;
    if (r == nullptr || part == nullptr) return;
    SetStageObjectTexlist();
    PushAt(task->work);
    for (float h : {r->root, r->root + r->middle, r->root + r->top}) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, h, 0.0f);
        DrawObjectCulled(part, 1.0f);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

// The way back from a movement when the egg comes or goes mid-way.
int8_t Reversed(int8_t mode) {
    // Pairs each lowering mode with the raising mode that undoes it: 2 with 8, 3 with 7, 4 with 6.
    // If the egg returns in mode 2 with the top at -5, mode 8 finds the root already at 30 and
    // sets all parts to the up state in that same run.
    switch (mode) {
    case kStackLowerTop: return kStackRaiseRoot;
    case kStackLowerMiddle: return kStackRaiseMiddle;
    case kStackLowerRoot: return kStackRaiseTop;
    case kStackRaiseTop: return kStackLowerRoot;
    case kStackRaiseMiddle: return kStackLowerMiddle;
    case kStackRaiseRoot: return kStackLowerTop;
    default: return mode;
    }
}

// Relies on the enum keeping the lowering modes consecutive from 2 to 4, as Raising does for 6 to
// 8.
bool Lowering(int8_t mode) { return mode >= kStackLowerTop && mode <= kStackLowerRoot; }
void StepStackParts(TaskWork* tw, StackFenceRecord& r, bool eggIn);
bool Raising(int8_t mode) { return mode >= kStackRaiseTop && mode <= kStackRaiseRoot; }

void StepStackFence(TaskWork* tw, StackFenceRecord& r) {
    const bool eggIn = Flag(3);
    // Kept so that the trace below reports a change of state once, and not each phase of one
    // movement.
    const int8_t before = tw->mode;
    // Turning back comes before the step, so the parts move the new way in the same run.
    if ((Lowering(tw->mode) && eggIn) || (Raising(tw->mode) && !eggIn)) tw->mode = Reversed(tw->mode);
    StepStackParts(tw, r, eggIn);
    if (tw->mode == before) return;
    if (tw->mode == kStackLowerTop || tw->mode == kStackLowerMiddle || tw->mode == kStackLowerRoot) {
        if (!Lowering(before)) host::trace::event("field", "stacked fence lowering");
    } else if (Raising(tw->mode)) {
        if (!Raising(before)) host::trace::event("field", "stacked fence rising");
    } else if (tw->mode == kStackDown) {
        host::trace::event("field", "stacked fence down");
    } else if (tw->mode == kStackUp && before != kStackStart) {
        host::trace::event("field", "stacked fence up");
    }
}

// Each movement has three phases of 20 steps at 0.5. Lowering drops the top by 10, then middle and
// top together by 10, then the whole stack by 10 with the root. Raising does the same moves in the
// same part order: top, both, root.
void StepStackParts(TaskWork* tw, StackFenceRecord& r, bool eggIn) {
    switch (tw->mode) {
    case kStackUp:
        if (!eggIn) tw->mode = kStackLowerTop;
        break;
    case kStackLowerTop:
        if (StepToward(r.top, -10.0f)) tw->mode = kStackLowerMiddle;
        break;
    case kStackLowerMiddle:
        StepToward(r.middle, -10.0f);
        PlaySound3D(kStackMoveSound, tw, 1, 0, 2);
        // The top has at least as far to go as the middle, even after a turn back, so its arrival
        // means the middle is there too.
        if (StepToward(r.top, -20.0f)) tw->mode = kStackLowerRoot;
        break;
    case kStackLowerRoot:
        PlaySound3D(kStackMoveSound, tw, 1, 0, 2);
        if (StepToward(r.root, kRootDown)) {
            // After a turn back the top may still be part way, so all three heights are set to the
            // exact down state.
            r = {kRootDown, -10.0f, -20.0f};
            PlaySound(kStackStopSound, tw, 0, 0);
            tw->mode = kStackDown;
        }
        break;
    case kStackDown:
        if (eggIn) tw->mode = kStackRaiseTop;
        break;
    case kStackRaiseTop:
        PlaySound3D(kStackRaiseSound, tw, 1, 0, 2);
        if (StepToward(r.top, -10.0f)) tw->mode = kStackRaiseMiddle;
        break;
    case kStackRaiseMiddle:
        PlaySound3D(kStackRaiseSound, tw, 1, 0, 2);
        StepToward(r.middle, 0.0f);
        if (StepToward(r.top, 0.0f)) tw->mode = kStackRaiseRoot;
        break;
    case kStackRaiseRoot:
        if (StepToward(r.root, kRootUp)) {
            r = {kRootUp, 0.0f, 0.0f};
            tw->mode = kStackUp;
        }
        break;
    default:
        break;
    }
}

} // namespace

// Sets itself up on its first run, in the up state; if the egg is out, the same run already moves
// on to lowering. The parts step first, then the boxes are fitted and registered, then drawn, so
// collision and picture show the same heights.
void ObjStackFenceExec(Task* task) {
    TaskWork* tw = task->work;
    StackFenceRecord* r = Stack(task);
    if (r == nullptr) return;
    if (tw->mode == kStackStart) {
        tw->mode = kStackUp;
        InitCollision(task, kStackShapes, 3, kFenceCollisionKind);
        task->destructor = FreeTaskThunk;
        *r = {kRootUp, 0.0f, 0.0f};
    }
    StepStackFence(tw, *r);
    FitStackShapes(tw, *r);
    RegisterCollision(tw);
    DrawStackFence(task);
}

// ---- the heavy block ----

namespace {

// Switches the first collision entry of player 0, off while the block is carried and on again once
// it settles. Does nothing without a player.
void PlayerFirstShape(bool on) {
    if (PlayerTaskWorks[0] == nullptr) return;
    if (on)
        EnableCollisionEntry(PlayerTaskWorks[0], 0);
    else
        DisableCollisionEntry(PlayerTaskWorks[0], 0);
}

} // namespace

void InitHeavyBlock(Task* task) {
    if (IsHeavyBlockGone()) {
        KillObjectAndForget(task);
        return;
    }
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    tw->mode = kBlockWaiting;
    TookControl(tw) = 0;
    if (ObjectMotionWork* mw = ObjectMotion(task->motionWork)) mw->velocity = {};
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    // Moves the node 13 units along the block's own x axis, which at yaw angle a points to (cos a,
    // -sin a), to cancel the offset built into the land model.
    LandNode(FenceTrees().heavyBlockLand, task, 16, {tw->position.x + 13.0f * c, tw->position.y, tw->position.z - 13.0f * s},
             0x60000001);
    InitCollision(task, &kHeavyBlockShape, 1, kFenceCollisionKind);
    SetCollisionPreset(tw, task->motionWork, 6);
    task->exec = ObjHeavyBlockExec;
    task->display = DrawHeavyBlock;
    task->destructor = ReleaseDynamicObject;
}

// Watches for Gub lifting the block, then for its height to reach -2.5; the carrying itself moves
// the block from outside this exec. What the pick-up switches off is put back when it settles, and
// afterwards the block is just drawn, with no collision registered.
void ObjHeavyBlockExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kBlockWaiting:
        if ((tw->flags & kObjectHeld) != 0 && Who() == Character::Gub) {
            tw->mode = kBlockCarried;
            SetPlayerAutoMoveTo(0, kHeavyBlockWalkTo.x, kHeavyBlockWalkTo.z);
            // Controls are taken, and marked as taken, just when they were enabled. This keeps the
            // settling step from giving back controls that something else had turned off.
            if (IsControlEnabled()) {
                DisableControl();
                TookControl(tw) = 1;
            }
            PlayerFirstShape(false);
            // The land node does not follow the block, so it is released here; otherwise the old
            // place would stay solid after the block left it.
            ReleaseDynamicObject(task);
        }
        RegisterCollision(tw);
        break;
    case kBlockCarried:
        if (tw->position.y <= kHeavyBlockSettleHeight) {
            tw->position.y = kHeavyBlockSettleHeight;
            PlayerFirstShape(true);
            if (TookControl(tw) != 0) {
                EnableControl();
                TookControl(tw) = 0;
            }
            ReleasePlayerHeldObject(0);
            tw->mode = kBlockSettled;
        }
        break;
    default:
        break;
    }
    DrawHeavyBlock(task);
}

void DrawHeavyBlock(Task* task) {
    if (LogicPassesLeft != 0) return;
    ObjectNode* block = FenceTrees().heavyBlock;
    // The block wears the car pack's texture 6 on its third material.
    if (Model* m = ModelOf(block); m != nullptr && m->materialCount > 2) m->materials[2].texture = (m->materials[2].texture & 0xFFFF0000u) | 6u;
    UseVellgroveFieldPack("VGCAR");
    PushAt(task->work);
    DrawObjectCulled(block, 1.0f);
    kvPopMatrix1();
}

// ---- the boat ----

float BoatStartHeight(const TaskWork* tw) { return tw->workFloatA; }

namespace {

// Ready, the hull box is on for everyone, but the two raised ends are off for Q-702 and Gub. Not
// ready, the three boat boxes are off and the tall fourth box is on, so the two layouts never
// overlap.
void BoatLayout(TaskWork* tw, bool ready) {
    const bool small = Who() == Character::Q702 || Who() == Character::Gub;
    for (int i = 0; i < 3; ++i) {
        if (ready && (i == 0 || !small))
            EnableCollisionEntry(tw, i);
        else
            DisableCollisionEntry(tw, i);
    }
    if (ready)
        DisableCollisionEntry(tw, 3);
    else
        EnableCollisionEntry(tw, 3);
}

// Aboard means less than 5 units away on the ground plane, as the squared distance is held under
// 25, and less than 20 in height. False when there is no player.
bool Player0Aboard(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    return dx * dx + dz * dz < 25.0f && std::fabs(p->position.y - tw->position.y) < 20.0f;
}

} // namespace

void InitBoat(Task* task) {
    if (CurrentAct != 3) return; // asked again each frame, never placed
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    Aboard(tw) = 0;
    tw->mode = kBoatWaiting;
    StartHeight(tw) = tw->position.y;
    if (BoatRecord* b = Boat(task)) {
        b->rocking = 0;
        Matrix m;
        kvLoadIdentity(&m);
        if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
        const Vec3 drift = {-0.1f, 0.0f, 0.0f};
        kvTransformVector(&m, &drift, &b->drift);
    }
    InitCollision(task, kBoatShapes, 4, kFenceCollisionKind);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 100.0f);
    task->exec = ObjBoatExec;
    // A boat that is not ready still gets its exec, which asks again on each run and shows the
    // boat when the flag comes.
    if (GetBoatFlagByCharacter() == 0) {
        tw->mode = kBoatNotReady;
        BoatLayout(tw, false);
        task->display = nullptr;
        return;
    }
    BoatLayout(tw, true);
    task->display = DrawBoat;
}

// Aboard, the player faces along the boat, toward its local -z: at the
// boat's rest yaw (0) that is its yaw less a quarter turn, and it stays the
// same side of the boat however the boat is placed.
static PlayerYaw BoardingYaw(const TaskWork* boat) {
    return PlayerYaw::FromHeading(Heading::OfObjectZ(ObjectYaw(boat->rotation.y)).Reversed());
}

// Goes from not ready to waiting, boarding and gone. While waiting, standing aboard makes the boat
// sink and counts frames; boarding counts again and then asks for the new level.
void ObjBoatExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode != kBoatNotReady) DrawBoat(task);
    switch (tw->mode) {
    case kBoatNotReady:
        if (GetBoatFlagByCharacter() != 0) {
            tw->mode = kBoatWaiting;
            BoatLayout(tw, true);
            task->display = DrawBoat;
        }
        break;
    case kBoatWaiting:
        if ((tw->flags & kWorkCarrying) != 0) {
            // The carrying bit is used up on each run, so it has to be set again from outside for
            // the boat to count as stood on.
            tw->flags &= static_cast<uint16_t>(~kWorkCarrying);
            // The boat sinks 0.2 a frame to at most 1 below its start, about 5 frames, and rises
            // back at the same rate once empty.
            if (tw->position.y > StartHeight(tw) - 1.0f)
                tw->position.y = std::fmax(tw->position.y - 0.2f, StartHeight(tw) - 1.0f);
            if (Player0Aboard(tw)) {
                // The count must be unbroken, since stepping off or out of reach clears it; the
                // 16th frame in a row starts boarding.
                if (++Aboard(tw) > 15) {
                    RequestPlayerAction(0, 12);
                    if (PlayerTaskWorks[0] != nullptr) PlayerTaskWorks[0]->rotation.y = BoardingYaw(tw).Units();
                    // The same counter times the boarding, so it has to start again from zero.
                    Aboard(tw) = 0;
                    tw->mode = kBoatBoarding;
                    host::trace::event("field", "boat boarded");
                }
            } else {
                Aboard(tw) = 0;
            }
        } else {
            Aboard(tw) = 0;
            if (tw->position.y < StartHeight(tw))
                tw->position.y = std::fmin(tw->position.y + 0.2f, StartHeight(tw));
        }
        break;
    case kBoatBoarding:
        if (++Aboard(tw) >= 40) {
            SetEntrance(kBoatEntrance);
            RequestLevelAndAct(kBoatLevel, 0);
            // Leaving the boarding mode makes sure the level is requested once.
            tw->mode = kBoatGone;
        }
        break;
    default:
        break;
    }
    RegisterCollision(tw);
}

void DrawBoat(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    UseVellgroveFieldPack("VG_BOAT");
    PushAt(tw);
    if (const BoatRecord* b = Boat(task); b != nullptr && b->rocking != 0) kvRotateX(nullptr, b->rocking);
    // The shift comes after the yaw, so it runs along the boat's own x axis whichever way it
    // faces.
    kvTranslate(nullptr, 1.5f, 0.0f, 0.0f);
    DrawObjectCulled(FenceTrees().boat, 1.0f);
    kvPopMatrix1();
}

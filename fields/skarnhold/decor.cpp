/*
 * Runs the deck's scenery: palms, parasols, books and lights that only stand there, plus a pool
 * door, turning pieces, a rotating mast, a palm base that can yield a switch, and animated water.
 * Plain pieces share one templated exec that ranges out, registers collision and draws, while the
 * rest have their own. Most setup functions install exec and display and then run the exec once
 * themselves, so the object is in place on the frame it is created. The pool door and the water
 * both follow one event flag, each with its own extra condition on the character.
 */
#include "fields/skarnhold/decor.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/stand_in_models.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/game_mode.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "characters/brakklod/brakklod.h"
#include "fields/field_destructors.h"
#include "fields/skarnhold/field_objects.h"
#include "objects/common/switches.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

namespace {

// Takes the class byte as an argument and fixes damage at zero, so its argument order differs from
// the helper of the same name used for the deck machinery.
constexpr CollisionEntry Row(uint8_t shape, Vec3 centre, float a, float b, float c, uint8_t push, uint8_t cls,
                             uint32_t flags = 0, int32_t ax = 0, int32_t ay = 0, int32_t az = 0) {
    return {cls, shape, push, 0, flags, centre, a, b, c, 0, {ax, ay, az}};
}

constexpr CollisionEntry kPalmRow = Row(kShapeCapsule, {0.0f, 50.0f, 0.0f}, 1.0f, 50.0f, 0.0f, 0x70, 0xE0);
constexpr CollisionEntry kParasolRows[] = {
    Row(kShapeUprightCylinder, {0.0f, 10.0f, 0.0f}, 2.0f, 10.0f, 0.0f, 0x77, 0xE0, 0x2000),
    Row(kShapeSphere, {0.0f, 25.0f, 0.0f}, 13.0f, 0.0f, 0.0f, 0x77, 0xE0, 0x2000),
};
constexpr CollisionEntry kLivingLightRows[] = {
    Row(kShapeCapsule, {0.0f, 17.8f, 0.0f}, 7.0f, 17.8f, 0.0f, 0x77, 0x00),
    Row(kShapeUprightCylinder, {0.0f, 32.0f, 0.0f}, 14.35f, 2.0f, 0.0f, 0x77, 0x00),
    Row(kShapeUprightCylinder, {0.0f, 29.7f, 0.0f}, 20.5f, 1.25f, 0.0f, 0x77, 0x00),
};
constexpr CollisionEntry kBookRow = Row(kShapeBox, {0.0f, 1.0f, 0.0f}, 2.5f, 1.0f, 2.5f, 0x07, 0xE0);
constexpr CollisionEntry kPoolDoorRow = Row(kShapeBox, {-3.25f, 15.0f, 0.0f}, 3.25f, 15.0f, 10.0f, 0x77, 0x00);
constexpr CollisionEntry kDoseiRow = Row(kShapeCapsule, {0.0f, 14.0f, 0.0f}, 9.0f, 14.0f, 0.0f, 0x77, 0x00);

constexpr int32_t kPoolFlag = 269;
constexpr float kPoolDoorOpen = 20.0f;
// A squared distance: 1000000 is 1000 units.
constexpr float kPoolDoorRangeSq = 1000000.0f;
// Multiplied by a 16-bit counter, the largest product is 65535 * 512 = 33553920, which fits a
// 32-bit int.
constexpr int32_t kSpinPerFrame = 512;
constexpr float kMastReach = 200.0f;
constexpr float kChairReach = 40.0f;

// The frame counter of the turning decor.
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }

// The decor's drawing, with the conventions of the field: object texture
// list, at the position turned about y.
struct Frame {
    // Pushes the matrix on construction and pops it on scope exit, so draw functions can return
    // early without unbalancing the stack. Copying is deleted because a copy would pop a second
    // time.
    explicit Frame(const TaskWork* tw) { PushFieldObjectFrame(tw, tw->rotation.y); }
    ~Frame() { kvPopMatrix1(); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
};

bool Drawing() { return LogicPassesLeft == 0; }

// The null test lets objects set up without collision rows, such as the propeller, share the same
// exec pattern.
void Register(TaskWork* tw) {
    if (tw->collision != nullptr) RegisterCollision(tw);
}

// Static decor: one exec that ranges out, registers and draws.
template <void (*Draw)(Task*)>
void StaticExec(Task* task) {
    // Returns at once, because the task has been killed and its work must not be used.
    if (KillIfOutOfRange(task)) return;
    Register(task->work);
    Draw(task);
}

// The draw function is a template argument, so each kind of decor gets its own exec and no pointer
// has to be stored in the task. Passing null rows skips the collision setup.
template <void (*Draw)(Task*)>
void StartStatic(Task* task, const CollisionEntry* rows, uint32_t count) {
    if (rows != nullptr) InitCollision(task, rows, count, 4);
    task->exec = StaticExec<Draw>;
    task->display = Draw;
    task->work->mode = 1;
    // Run once now, so the object registers and draws on its first frame instead of waiting for
    // the next.
    StaticExec<Draw>(task);
}

void DrawPalm(Task* task) {
    if (!Drawing()) return;
    Frame f(task->work);
    if (ObjectNode* o = SkOutsideObject(45)) DrawObjectCulledSorted(o, 1, 1.0f);
}

// The null test comes before the frame is pushed, and the compare mode is restored before leaving,
// so later drawing does not inherit mode 3.
void DrawWithZCompare3(const TaskWork* tw, ObjectNode* object) {
    if (!Drawing() || object == nullptr) return;
    Frame f(tw);
    SetDefaultZCompare(3);
    DrawObjectCulled(object, 1.0f);
    RestoreZCompare();
}

void DrawParasol(Task* task) { DrawWithZCompare3(task->work, SkOutsideObject(13)); }
void DrawBeachChair(Task* task) { DrawWithZCompare3(task->work, SkOutsideObject(6)); }

void DrawLivingLight(Task* task) {
    if (!Drawing()) return;
    Frame f(task->work);
    if (ObjectNode* o = SkOutsideObject(33)) DrawObjectCulledMesh(o, 0, 1.0f);
}

void DrawBook(Task* task) {
    if (!Drawing()) return;
    Frame f(task->work);
    if (auto* o = static_cast<ObjectNode*>(task->work->workPtrA)) DrawObjectCulled(o, 1.0f);
}

void StartBook(Task* task, int entry, uint8_t row) {
    // DrawBook reads the model from here, so it must be set before StartStatic, which already
    // draws once.
    task->work->workPtrA = SkOutsideObject(entry);
    task->work->subMode = row;
    StartStatic<DrawBook>(task, &kBookRow, 1);
}

// ---- the chair: a node to stand on ----

void BeachChairExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    // Nothing is registered here: the surface to stand on is the node attached at setup, and only
    // its live flag is refreshed by distance.
    SetLiveWhenPlayer0Near(task->work, kChairReach);
    DrawBeachChair(task);
}

// ---- the pool door ----

bool PoolDoorStandsOpen() { return GetCurrentCharacter() == Character::Brakklod && GetEventFlag(kPoolFlag) != 0; }

void DrawPoolDoor(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    // The offset is read back from the collision entry, so the drawn door and its solid box move
    // together. Without collision it is drawn at its shut position.
    const float z = tw->collision != nullptr ? tw->collision->entries[0].centre.z : 0.0f;
    Frame f(tw);
    kvTranslate(nullptr, 0.0f, 0.0f, z);
    if (Model* m = SkOutsideModel(7)) DrawModelCulled(m, 1.0f);
}

void PoolDoorExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kPoolDoorRangeSq)) return;
    TaskWork* tw = task->work;
    // Written every frame from the event flag, so the door jumps between 0 and 20 with no slide
    // between. The entry is changed before it is registered.
    if (tw->collision != nullptr) tw->collision->entries[0].centre.z = PoolDoorOpening();
    Register(tw);
    DrawPoolDoor(task);
}

// ---- turning decor ----

void DrawPropeller(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    // The spin is added to the placed yaw, so the whole model turns.
    PushFieldObjectFrame(tw, Counter(tw) * kSpinPerFrame + tw->rotation.y);
    if (Model* m = SkOutsideModel(8)) DrawModelCulled(m, 1.0f);
    kvPopMatrix1();
}

void PropellerExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    ++Counter(tw);
    Register(tw);
    DrawPropeller(task);
}

void DrawDosei(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    Frame f(tw);
    if (Model* stand = SkOutsideModel(3)) DrawModelCulled(stand, 1.0f);
    // Turned after the stand is drawn, so only the second model spins; swapping the order would
    // spin the stand too.
    kvRotateY(nullptr, Counter(tw) * kSpinPerFrame);
    if (Model* planet = SkOutsideModel(4)) DrawModelCulled(planet, 1.0f);
}

void DoseiExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    ++Counter(tw);
    Register(tw);
    DrawDosei(task);
}

// ---- the mast ----

void DrawMast(Task* task) {
    if (!Drawing()) return;
    Frame f(task->work);
    if (ObjectNode* o = SkOutsideObject(34)) DrawObjectCulled(o, 1.0f);
}

void MastExec(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.y += kMastTurnRate;
    // Copies the new yaw to the collision node, so the surface underfoot turns with the drawn
    // mast.
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->rotation[1] = tw->rotation.y;
    if (task->extWork != nullptr && PlayerTaskWorks[0] != nullptr) {
        // The carry of a rider standing off the mast's axis: the arc the
        // deck turns under him this frame, and a slight drift outward.
        PlayerCarryRecord& carry = task->extWork->Carry(0);
        carry.rotationStep[1] = kMastTurnRate;
        const float vx = PlayerTaskWorks[0]->position.x - tw->position.x;
        const float vz = PlayerTaskWorks[0]->position.z - tw->position.z;
        // The step grows with the rider's distance from the axis: at 60 by 80 units the distance
        // is 100, so the step is 100 times the tangent of one frame's turn.
        const float along = kvTan(kMastTurnRate) * std::sqrt(vx * vx + vz * vz);
        // The yaw before this frame's turn, since it was already advanced above.
        const Angle a = tw->rotation.y - kMastTurnRate;
        const float c = kvCos(a), s = kvSin(a);
        // Puts `along` on the mast's own x axis and 0.05 on its z axis, then turns both into world
        // axes. With a = 0 the result is (along, 0, 0.05).
        carry.displacement = {along * c + 0.05f * s, 0.0f, 0.05f * c - along * s};
    }
    SetLiveWhenPlayer0Near(tw, kMastReach);
    DrawMast(task);
}

// ---- palm base ----

// The base's collision shape is the game's own: a low drum round the trunk.
ObjectNode* PalmBaseShape() {
    static ObjectNode* shape = nullptr;
    // Built on the first call and handed out again afterwards, so every palm base works from one
    // shared shape.
    if (shape == nullptr) shape = stand_in::Node(stand_in::Box(stand_in::Cylinder({0.0f, -5.0f, 0.0f}, 12.0f, 5.0f), 0xFF806040));
    return shape;
}

constexpr float kPalmBaseReach = 40.0f;
uint8_t& SwitchMade(TaskWork* tw) { return tw->subMode; }

void DrawPalmBase(Task* task) {
    if (!Drawing()) return;
    Frame f(task->work);
    if (ObjectNode* o = SkOutsideObject(46)) DrawObjectCulled(o, 1.0f);
}

void PalmBaseExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Brakklod's strong blow uncovers a switch in the base, once a life.
    if (SwitchMade(tw) == 0 && GetBrakklodActionClass(0) == 2) {
        // Marked before the child is created, so a second strong blow does not try to make another
        // switch.
        SwitchMade(tw) = 1;
        if (Task* sw = CreateChildTask(kTaskWork | kTaskExtWork, InitSwitchObject, task)) {
            // The position is filled in here, before RunChildTasks below can run the switch for
            // the first time.
            sw->work->position = {tw->position.x, tw->position.y + 2.0f, tw->position.z};
            sw->work->scale = {0.0f, 36.0f, 0.0f};
        }
    }
    tw->flags &= static_cast<uint16_t>(~kFieldLive);
    if (FindPlayerInSphere(&tw->position, kPalmBaseReach) != 0) tw->flags |= kFieldLive;
    // The switch is a child task and gets its turn from this call, so it stops being updated once
    // the base goes out of range.
    RunChildTasks(task);
    DrawPalmBase(task);
}

// ---- pool water ----

constexpr uint16_t kWaterShown = kFieldFlag400;
// Each texture stays for 4 frames, so a full cycle takes 56.
constexpr int32_t kWaterFrames = 14, kWaterFrameTime = 4;
constexpr float kWaterReach = 200.0f, kWaterDepthBias = -17952.0f;

uint8_t& WaterFrame(TaskWork* tw) { return tw->spareBytes[0]; }
uint8_t& WaterCountdown(TaskWork* tw) { return tw->spareBytes[1]; }

// Brakklod's story drains the pool; a Gub mission keeps it.
bool PoolDrained() {
    // The flag alone empties the pool, except for Gub in a mission, who finds it full even when
    // the flag is set.
    return GetEventFlag(kPoolFlag) != 0 && !(GameMode == GameModeId::Mission && GetCurrentCharacter() == Character::Gub);
}

void DrawPoolWater(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    if ((tw->flags & kWaterShown) == 0) return;
    ObjectNode* water = SkOutsideObject(51);
    Model* m = water != nullptr ? static_cast<Model*>(water->model) : nullptr;
    if (m == nullptr) return;
    // Writes the current frame number into the model itself, so it must happen before each draw.
    // At most the first three materials are animated.
    for (uint16_t i = 0; i < m->materialCount && i < 3; ++i) m->materials[i].texture = WaterFrame(tw);
    Frame f(tw);
    // Chosen after the frame is pushed, because the push selects the field's object texture list.
    SetWaterTexlist();
    SetLateDepthBias(kWaterDepthBias);
    LateDrawObjectCulled(water, 0, 1.0f);
    // Returned to zero so that later late draws are not biased as well.
    SetLateDepthBias(0.0f);
}

void PoolWaterExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 1) {
        // The countdown must start above zero, since decrementing a zero byte would wrap to 255.
        // From 4 it reaches 0 on the fourth pass, advances the texture and reloads; frame 13 is
        // followed by 0.
        if (--WaterCountdown(tw) == 0) {
            WaterCountdown(tw) = kWaterFrameTime;
            WaterFrame(tw) = static_cast<uint8_t>((WaterFrame(tw) + 1) % kWaterFrames);
        }
        if (PoolDrained()) {
            tw->flags &= static_cast<uint16_t>(~kWaterShown);
            // Mode 2 means drained. The animation stands still there and carries on from the same
            // frame if the water returns.
            tw->mode = 2;
        }
    } else if (tw->mode == 2 && !PoolDrained()) {
        tw->flags |= kWaterShown;
        tw->mode = 1;
    }
    if ((tw->flags & kWaterShown) != 0) {
        const auto* node = static_cast<const ObjectNode*>(tw->objectPtr);
        tw->flags &= static_cast<uint16_t>(~kFieldLive);
        // Nearness is measured from the collision node's position, not the task's, and without a
        // node the water is not live.
        if (node != nullptr && Player0Within(node->position, kWaterReach)) tw->flags |= kFieldLive;
    }
    DrawPoolWater(task);
}

} // namespace

float PoolDoorOpening() { return PoolDoorStandsOpen() ? kPoolDoorOpen : 0.0f; }

void ObjPalmMain(Task* task) { StartStatic<DrawPalm>(task, &kPalmRow, 1); }
void ObjParasolMain(Task* task) { StartStatic<DrawParasol>(task, kParasolRows, 2); }
void ObjLivingLightMain(Task* task) { StartStatic<DrawLivingLight>(task, kLivingLightRows, 3); }
void ObjBook1Main(Task* task) { StartBook(task, 10, 1); }
void ObjBook2Main(Task* task) { StartBook(task, 11, 0); }
void ObjBook3Main(Task* task) { StartBook(task, 12, 0); }

void ObjBeachChairMain(Task* task) {
    TaskWork* tw = task->work;
    AttachFieldNode(task, SkOutsideObject(7), 0x10, 0x40000001, tw->position, tw->rotation.y);
    task->destructor = ReleaseDynamicObject;
    task->exec = BeachChairExec;
    task->display = DrawBeachChair;
    tw->mode = 1;
    BeachChairExec(task);
}

void ObjPoolDoorMain(Task* task) {
    InitCollision(task, &kPoolDoorRow, 1, 4);
    task->exec = PoolDoorExec;
    task->display = DrawPoolDoor;
    task->work->mode = 1;
    PoolDoorExec(task);
}

void ObjPropellerMain(Task* task) {
    // Cleared before the first exec, which already adds one, so the first drawn angle is one step
    // on.
    Counter(task->work) = 0;
    task->exec = PropellerExec;
    task->display = DrawPropeller;
    task->work->mode = 1;
    PropellerExec(task);
}

void ObjDoseiMain(Task* task) {
    Counter(task->work) = 0;
    InitCollision(task, &kDoseiRow, 1, 4);
    task->exec = DoseiExec;
    task->display = DrawDosei;
    task->work->mode = 1;
    DoseiExec(task);
}

void ObjMastMain(Task* task) {
    TaskWork* tw = task->work;
    AttachFieldNode(task, SkOutsideObject(35), 0x10, 0x8000001, tw->position, 0);
    task->destructor = ReleaseDynamicObject;
    task->exec = MastExec;
    task->display = DrawMast;
    tw->mode = 1;
    MastExec(task);
}

void ObjPalmBaseMain(Task* task) {
    TaskWork* tw = task->work;
    // The shape's centre lies 5 below its origin, so raising the node by 5 puts the middle of the
    // drum at the task's own height.
    const Vec3 at{tw->position.x, tw->position.y + 5.0f, tw->position.z};
    AttachFieldNode(task, PalmBaseShape(), 0x16, 0x40000100, at, tw->rotation.y);
    SwitchMade(tw) = 0;
    task->destructor = FreeDynColAndDelete;
    task->exec = PalmBaseExec;
    task->display = DrawPalmBase;
    tw->mode = 1;
}

void ObjPoolWaterMain(Task* task) {
    TaskWork* tw = task->work;
    if (const ObjectNode* entry = SkOutsideObject(52)) {
        // If no node can be had, objectPtr is not set here and the water still draws; the exec
        // tests for null before using it.
        if (ObjectNode* node = AllocDynamicObject()) {
            *node = *entry;
            node->flags |= 0x10;
            node->rotation[0] = node->rotation[1] = node->rotation[2] = 0;
            node->scale = {1.0f, 1.0f, 1.0f};
            // The struct copy also brings the entry's links, which are cut so that this node
            // stands alone. Its position is kept from the entry.
            node->child = node->sibling = nullptr;
            tw->objectPtr = node;
            RegisterDynamicCollision(3, task, node);
        }
    }
    task->destructor = ReleaseDynamicObject;
    tw->flags |= kWaterShown;
    WaterFrame(tw) = 0;
    WaterCountdown(tw) = kWaterFrameTime;
    task->exec = PoolWaterExec;
    task->display = DrawPoolWater;
    // Starts as filled even when the pool is drained; the first exec then clears the shown flag
    // before it draws, so no water flashes up.
    tw->mode = 1;
}

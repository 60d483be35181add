/*
 * Runs Rushvane's street furniture: plain props driven by a table, and a spinning ring, hanging
 * bell, two plants, wall lamp and clock with code of their own. RushvanePropMain looks up its
 * kind's row, sets up collision and hands the task to a common object routine. The bell, plants,
 * lamp and clock start in an Init function that installs the Exec called from then on. Hits arrive
 * as flags on the collision, are read on a later call and then cleared. Drawing waits until
 * LogicPassesLeft is 0, while movement and timing advance regardless. Bell and clapper are parent
 * and child and share the bell's flags and swing word.
 */
#include "stages/rushvane/street_props.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "frontend/hud/counters.h"
#include "objects/common/rings.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/tidemarl/pose.h"

// The models here stay null until the stage data is bound, which fills them once. Slots follow the
// prop kind, the same index that picks the row in kProps.
ObjectNode* RushvanePropModels[kPropCount];
BellModels RushvaneBellModels{};
ObjectNode* RushvanePlantModels[2];
LampClockModels RushvaneLampClock{};

namespace {

constexpr uint8_t kPropCollisionKind = 4;
constexpr uint8_t kSolid = 0x77;

enum class Routine : uint8_t { DynCol, Plain, Scaled, B, Far };

// Sizes are half extents about the centre: the fence box has centre height 4.25 and half height
// 4.25, so it stands from 0 to 8.5, as tall as its model.
constexpr CollisionEntry Shape(CollisionShape shape, Vec3 centre, float a, float b = 0.0f, float c = 0.0f) {
    return {0, shape, kSolid, 0, 0, centre, a, b, c, 0, {0, 0, 0}};
}
constexpr CollisionEntry Box(Vec3 centre, float a, float b, float c) { return Shape(kShapeBox, centre, a, b, c); }
constexpr CollisionEntry Cylinder(Vec3 centre, float a, float b) { return Shape(kShapeUprightCylinder, centre, a, b); }
constexpr CollisionEntry Sphere(Vec3 centre, float r) { return Shape(kShapeSphere, centre, r); }

constexpr CollisionEntry kBench[] = {Box({0, 0, 0}, 12, 5, 3), Box({0, 0, 3}, 12, 12, 1)};
constexpr CollisionEntry kFence[] = {Box({0, 4.25f, 0}, 13, 4.25f, 2.75f)};
constexpr CollisionEntry kSign[] = {Cylinder({0, 11, 0}, 1, 10)};
constexpr CollisionEntry kGreen[] = {Sphere({0, 4, 0}, 4)};
constexpr CollisionEntry kLamp[] = {Cylinder({0, 22, 0}, 3, 22)};
constexpr CollisionEntry kPinPin[] = {Cylinder({0, -1.5f, 0}, 3.5f, 2), Cylinder({0, 1, 0}, 2.5f, 1),
                                      Cylinder({0, 4, 0}, 1.2f, 3)};
constexpr CollisionEntry kCurb[] = {Box({0, 2.5f, 0}, 6, 2.5f, 2.2f)};
constexpr CollisionEntry kFence02[] = {Box({0, 4.5f, 0}, 10, 4.5f, 1)};
constexpr CollisionEntry kSiba01[] = {Box({0, 0, 0}, 20, 2, 20)};
constexpr CollisionEntry kSiba02[] = {Cylinder({0, 0, 0}, 40, 2)};
constexpr CollisionEntry kGG[] = {Cylinder({34, 25, 0}, 2.5f, 27), Cylinder({-34, 25, 0}, 2.5f, 27),
                                  Box({0, 50, 0}, 35, 10, 2)};
constexpr CollisionEntry kFF[] = {Box({0, 5, 0}, 10, 5, 2)};
constexpr CollisionEntry kTunagi[] = {Box({0, 5, 0}, 5, 5, 5)};

// What sets one prop kind apart from another. A row without shapes gets no collision from
// RushvanePropMain.
struct PropRow {
    Routine routine;
    const CollisionEntry* shapes;
    uint8_t shapeCount;
    float radius; // 0: the collision's own
    uint16_t drawFlag;
};

// The shape count comes from the array's own type, so a row cannot disagree with its shape list.
template <size_t N>
constexpr PropRow Row(Routine r, const CollisionEntry (&s)[N], float radius = 0.0f, uint16_t flag = 0) {
    return {r, s, static_cast<uint8_t>(N), radius, flag};
}
constexpr PropRow Bare(Routine r, uint16_t flag = 0) { return {r, nullptr, 0, 0.0f, flag}; }

// Indexed by prop kind, so the order of rows must match the kind numbers and RushvanePropModels. A
// row moved alone would give a prop another one's shapes and routine.
constexpr PropRow kProps[kPropCount] = {
    Bare(Routine::DynCol),                          // "HIGH RAFT A"
    Bare(Routine::DynCol),                          // "HIGH RAFT C"
    Bare(Routine::DynCol),                          // "O STP4T"
    Row(Routine::Plain, kBench, 20.0f),             // "O Bench"
    Row(Routine::Plain, kFence),                    // "O FENCE"
    Bare(Routine::Scaled),                          // "O POSTER0"
    Bare(Routine::Scaled),                          // "O POSTER1"
    Bare(Routine::Scaled),                          // "O POSTER2"
    Row(Routine::Plain, kSign, 21.0f, kDrawVariantSortedB), // "O SIGN1"
    Bare(Routine::B),                               // "O GREEN"
    Row(Routine::Plain, kGreen, 8.0f),              // "O GREENA"
    Row(Routine::Plain, kGreen, 8.0f),              // "O GREENB"
    Row(Routine::Plain, kGreen, 8.0f),              // "O GREEND"
    Row(Routine::Far, kLamp, 0.0f, kDrawVariantSorted), // "O LAMP01"
    Row(Routine::Far, kLamp, 0.0f, kDrawVariantSorted), // "O LAMP02"
    Row(Routine::Plain, kPinPin, 7.3f),             // "O PinPin"
    Row(Routine::Plain, kCurb, 10.0f),              // "O Curb"
    Row(Routine::Plain, kFence02, 15.52f),          // "O Fence02"
    Bare(Routine::B),                               // "O GREENE"
    Row(Routine::Plain, kSiba01, 29.0f),            // "O SIBA01"
    Row(Routine::Plain, kSiba02),                   // "O SIBA02"
    Row(Routine::Plain, kGG),                       // "O GG"
    Row(Routine::Plain, kFF),                       // "O FF"
    Bare(Routine::B, kDrawVariantSorted),           // "O HELIP L"
    Row(Routine::Far, kTunagi, 14.0f),              // "O TUNAGI"
};

// An object whose collision was not created counts as not hit.
bool WasHit(const TaskWork* tw) { return tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0; }

// Enters the collision for the coming checks and drops the old hit flags. Code that reacts to a
// hit must call WasHit before this, or the hit is lost.
void RegisterAndClear(Task* task) {
    if (task->work->collision != nullptr) RegisterCollision(task->work);
    ClearObjectHitFlags(task->work, task->motionWork);
}

} // namespace

// Serves as the task routine itself, called again and again with no separate Init. Collision is
// therefore made on the first call, while the draw flag and model pointer are set anew on every
// call.
template <int Kind>
void RushvanePropMain(Task* task) {
    static_assert(Kind >= 0 && Kind < kPropCount);
    const PropRow& row = kProps[Kind];
    TaskWork* tw = task->work;
    if (row.drawFlag == kDrawVariantSortedB) SetTaskWorkFlag4000(task);
    else if (row.drawFlag == kDrawVariantSorted) SetTaskWorkFlag8000(task);
    // The null test makes this a one-time step. If InitCollision leaves no collision, the next
    // call tries again.
    if (row.shapes != nullptr && tw->collision == nullptr) {
        InitCollision(task, row.shapes, row.shapeCount, kPropCollisionKind);
        if (row.radius > 0.0f && tw->collision != nullptr) SetCollisionRadius(tw->collision, row.radius);
    }
    // These props take their model through workPtrA and leave objectPtr alone. Their rows list no
    // shapes, so no collision was set up above.
    if (row.routine == Routine::DynCol) {
        tw->workPtrA = RushvanePropModels[Kind];
        ExecCommonObjectDynCol(task);
        return;
    }
    tw->objectPtr = RushvanePropModels[Kind];
    switch (row.routine) {
    case Routine::Scaled: ExecCommonObjectScaled(task); break;
    case Routine::B: ExecCommonObjectB(task); break;
    case Routine::Far: ExecCommonObjectFar(task); break;
    default: ExecCommonObject(task); break;
    }
}

// The template's body is visible only here, so a kind used elsewhere needs its line in this list;
// a new kind without one fails at link time.
template void RushvanePropMain<kPropHighRaftA>(Task*);
template void RushvanePropMain<kPropHighRaftC>(Task*);
template void RushvanePropMain<kPropStp4t>(Task*);
template void RushvanePropMain<kPropBench>(Task*);
template void RushvanePropMain<kPropFence>(Task*);
template void RushvanePropMain<kPropPoster0>(Task*);
template void RushvanePropMain<kPropPoster1>(Task*);
template void RushvanePropMain<kPropPoster2>(Task*);
template void RushvanePropMain<kPropSign1>(Task*);
template void RushvanePropMain<kPropGreen>(Task*);
template void RushvanePropMain<kPropGreenA>(Task*);
template void RushvanePropMain<kPropGreenB>(Task*);
template void RushvanePropMain<kPropGreenD>(Task*);
template void RushvanePropMain<kPropLamp01>(Task*);
template void RushvanePropMain<kPropLamp02>(Task*);
template void RushvanePropMain<kPropPinPin>(Task*);
template void RushvanePropMain<kPropCurb>(Task*);
template void RushvanePropMain<kPropFence02>(Task*);
template void RushvanePropMain<kPropGreenE>(Task*);
template void RushvanePropMain<kPropSiba01>(Task*);
template void RushvanePropMain<kPropSiba02>(Task*);
template void RushvanePropMain<kPropGG>(Task*);
template void RushvanePropMain<kPropFF>(Task*);
template void RushvanePropMain<kPropHelipad>(Task*);
template void RushvanePropMain<kPropTunagi>(Task*);

// ---- spinning ring ----

namespace {
constexpr CollisionEntry kRingShape = {0, kShapeSphere, 0xB0, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
constexpr uint8_t kRingCollisionKind = 7;
constexpr int32_t kSpinRingSound = 7;
// Angles count 65536 to a turn, so 364 a step turns the ring once in about 180 steps.
constexpr int32_t kRingSpin = 364;
} // namespace

// Mode 0 sets the ring up, mode 1 waits to be collected and mode 2 removes it.
void SpinRingMain(Task* task) {
    if (KillIfOutOfRangeSq(task, 250000.0f)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        InitCollision(task, &kRingShape, 1, kRingCollisionKind);
        tw->mode = 1;
        tw->spareByteA = 11;
        task->display = DrawSpinRing;
        break;
    case 1:
        // While a global stop is on, the ring neither turns nor can be collected, but it is still
        // drawn.
        if (GetGlobalStopFlags() == 0) {
            if (WasHit(tw)) {
                // Leaving mode 1 at once makes the ring count a single time. It is drawn once more
                // in this call and removed by the default case on the next.
                tw->mode = 2;
                AddRings(1);
                PlaySound(kSpinRingSound, nullptr, 0, 0);
            }
            if (tw->collision != nullptr) RegisterCollision(tw);
            tw->rotation.x += kRingSpin;
        }
        break;
    default: KillObjectAndForget(task); return;
    }
    DrawSpinRing(task);
}

void DrawSpinRing(Task* task) {
    if (LogicPassesLeft != 0 || RingModel == nullptr || RingModel->model == nullptr) return;
    const TaskWork* tw = task->work;
    SaveAttrMasks();
    // This mask is global drawing state, so the change is held between SaveAttrMasks and
    // RestoreAttrMasks to keep it off later models.
    kvAttrAndMask &= ~0x80000u;
    SetLevelTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    DrawModel(static_cast<Model*>(RingModel->model));
    kvPopMatrix1();
    RestoreAttrMasks();
}

// ---- hanging bell ----

namespace {

constexpr CollisionEntry kBellShapes[2] = {
    {0, kShapeCapsule, kSolid, 0, 0, {0, -30.0f, 0}, 17.0f, 4.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, kSolid, 0, 0, {0, -48.0f, 0}, 19.0f, 5.0f, 0, 0, {0, 0, 0}},
};
constexpr CollisionEntry kClapperShape = {0, kShapeCapsule, 0x10, 0xEC, 0, {0, -60.0f, 0}, 8.0f, 5.0f, 0, 0, {0, 0, 0}};
constexpr uint8_t kClapperCreateFlags = kTaskMotionWork | kTaskWork | kTaskExtWork;
constexpr float kRingDrop = 70.0f;
// The clapper's widest lean in angle units: 3094 of 65536 is about 17 degrees.
constexpr float kSwingSway = 3094.0f;

// Names for general TaskWork fields that the bell reuses. The mode byte is a count of rings here,
// not a state. The swing word lives in the bell's work, though the clapper drives it; the two axis
// values live in the clapper's own.
int8_t& RingsLeft(TaskWork* tw) { return tw->mode; }
uint32_t& SwingWord(TaskWork* bell) { return bell->objectWord; }
float& AxisX(TaskWork* clapper) { return clapper->workFloatA; }
float& AxisZ(TaskWork* clapper) { return clapper->workFloatB; }

} // namespace

// The clapper gets its own copy of the position and yaw, because its collision is separate and its
// drawing does not inherit the bell's yaw. If the child cannot be created, the bell still works
// without it.
void InitBell(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    InitCollision(task, kBellShapes, 2, kPropCollisionKind);
    if (Task* c = CreateChildTask(kClapperCreateFlags, BellClapperExec, task); c != nullptr && c->work != nullptr) {
        c->work->position = tw->position;
        c->work->rotation = {0, tw->rotation.y, 0};
        InitCollision(c, &kClapperShape, 1, kPropCollisionKind);
    }
    tw->flags &= static_cast<uint16_t>(~(kBellRung | kBellSwinging));
    RingsLeft(tw) = kBellRings;
    task->exec = BellExec;
    task->display = BellExec;
    task->destructor = DeleteTaskNow;
}

void BellExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The scale fields carry the bell's colour, not its size. The colour stays set while the
    // clapper draws too, until ResetMaterial.
    const ColorF tint{0.0f, tw->scale.x, tw->scale.y, tw->scale.z};
    kvSetMaterialColor(&tint);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The yaw sits in an inner matrix that is dropped before the child runs. The clapper thus
    // starts from the bell's position alone, and its lean follows world directions however the
    // bell is turned.
    kvPushMatrix(nullptr);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (RushvaneBellModels.bell != nullptr && LogicPassesLeft == 0) DrawObject(RushvaneBellModels.bell);
    kvPopMatrix1();
    // Children run before the hit test below. If bell and clapper are struck together, the clapper
    // sets kBellRung first and the bell scatters no rings for that strike.
    RunChildTasks(task);
    kvPopMatrix1();
    ResetMaterial();
    const Task* clapper = task->firstChild;
    const bool clapperHit = clapper != nullptr && clapper->work != nullptr && WasHit(clapper->work);
    if (WasHit(tw) && !(tw->flags & kBellRung)) {
        if (RingsLeft(tw) > 0) {
            // Scatters the count as it stood before the decrement: with 3 left, this strike gives
            // 3 rings, the next 2, then 1, and later strikes only sound.
            const int32_t rings = RingsLeft(tw)--;
            ScatterRings(tw->position.x, tw->position.y - kRingDrop, tw->position.z, rings);
        }
        PlaySound(kBellSound, nullptr, 0, 0);
        tw->flags |= kBellRung;
    } else if ((tw->flags & (kBellRung | kBellSwinging)) == kBellRung && !WasHit(tw) && !clapperHit &&
               SwingWord(tw) == 0) {
        // kBellRung is a latch that keeps one long contact from ringing repeatedly. It opens only
        // when neither part is hit, the swing flag is off and the swing word has run down to 0.
        tw->flags &= static_cast<uint16_t>(~kBellRung);
    }
    RegisterAndClear(task);
}

// Draws on top of the matrix BellExec has pushed, so it must run from BellExec's RunChildTasks. A
// strike starts a swing, which then plays out here call by call; the clapper registers its
// collision only while at rest.
void BellClapperExec(Task* task) {
    TaskWork* tw = task->work;
    Task* bellTask = task->parent;
    if (bellTask == nullptr || bellTask->work == nullptr) return;
    TaskWork* bell = bellTask->work;
    kvPushMatrix(nullptr);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (RushvaneBellModels.clapper != nullptr && LogicPassesLeft == 0) DrawObject(RushvaneBellModels.clapper);
    kvPopMatrix1();
    if (WasHit(tw) && !(bell->flags & kBellRung)) {
        float s = 0.0f;
        const TaskWork* p = PlayerTaskWorks[0];
        // A speed below 1 would truncate to zero turns below, so it starts no swing.
        if (p == nullptr || !GetPlayerForwardSpeed(0, &s) || s < 1.0f) return;
        // The factor is 2 pi / 65536, from angle units to radians. The pair is a unit vector taken
        // from the player's yaw at the strike and kept for the whole swing: yaw 0 gives (0, -1), a
        // lean about z alone.
        AxisX(tw) = std::sin(static_cast<float>(p->rotation.y) * 9.5873779e-05f);
        AxisZ(tw) = -std::cos(static_cast<float>(p->rotation.y) * 9.5873779e-05f);
        // The cap keeps the swing word inside the 0x3FF00 mask tested below. Four turns would be
        // 0x40000, which that mask reads as already finished.
        s = std::min(s, 3.0f);
        // The upper half holds whole swings still to go, the lower half the angle within one.
        // Speed 2.7 truncates to 2, giving 0x20000; at 1024 a call that lasts 128 calls.
        SwingWord(bell) = static_cast<uint32_t>(static_cast<int32_t>(s)) * 65536u;
        bell->flags |= kBellRung | kBellSwinging;
        return;
    }
    if (!(bell->flags & kBellSwinging)) {
        RegisterAndClear(task);
        return;
    }
    uint32_t& w = SwingWord(bell);
    // The word starts as a multiple of 65536 and falls by 1024, so it lands exactly on 0. The sine
    // was 0 on that last step, which leaves the clapper hanging straight.
    if ((w & 0x3FF00u) == 0) {
        bell->flags &= static_cast<uint16_t>(~kBellSwinging);
        return;
    }
    // These are the two peaks of the sine, where the clapper is at either end of its lean. Steps
    // of 1024 meet both exactly, so the bell sounds twice per swing.
    if ((w & 0xFF00u) == 0x4000u || (w & 0xFF00u) == 0xC000u)
        PlaySoundAtPos(kBellSound, nullptr, 0, 64, bell->position.x, bell->position.y, bell->position.z);
    w -= 1024u;
    const float sw = kvSin(static_cast<Angle>(w));
    tw->rotation.x = static_cast<int32_t>(sw * AxisX(tw) * kSwingSway);
    tw->rotation.z = static_cast<int32_t>(sw * AxisZ(tw) * kSwingSway);
}

// ---- potted plants ----

namespace {
constexpr CollisionEntry kPlantShape = {0, kShapeCapsule, kSolid, 0, 0, {0, 8.0f, 0}, 1.0f, 8.0f, 0, 0, {0, 0, 0}};

void DrawPlant(const TaskWork* tw, ObjectNode* tree) {
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    SetStageObjectTexlist();
    DrawObject(tree);
    kvPopMatrix1();
}
} // namespace

// The first plant is solid; the second, below, has no collision and can be walked through.
void InitStPlant01(Task* task) {
    task->destructor = NullFunction;
    task->exec = StPlant01Exec;
    task->display = DrawStPlant01;
    InitCollision(task, &kPlantShape, 1, kPropCollisionKind);
    if (task->work->collision != nullptr) SetCollisionRadius(task->work->collision, 32.0f);
}

void StPlant01Exec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    DrawStPlant01(task);
    if (task->work->collision != nullptr) RegisterCollision(task->work);
}

void DrawStPlant01(Task* task) { DrawPlant(task->work, RushvanePlantModels[0]); }

void InitStPlant02(Task* task) {
    task->destructor = NullFunction;
    task->exec = StPlant02Exec;
    task->display = DrawStPlant02;
}

void StPlant02Exec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    DrawStPlant02(task);
}

void DrawStPlant02(Task* task) { DrawPlant(task->work, RushvanePlantModels[1]); }

// ---- wall lamp ----

namespace {
constexpr CollisionEntry kLmpaShape = {0, kShapeSphere, kSolid, 0, 0, {0, -1.0f, 7.0f}, 2.0f, 0, 0, 0, {0, 0, 0}};
// Three stacked solids follow the clock's outline, overlapping so that no gap is left: 0 to 4, 2
// to 26 and 21 to 56 in height.
constexpr CollisionEntry kTokeiShapes[3] = {
    {0, kShapeBox, kSolid, 0, 0, {0, 2.0f, 0}, 11.0f, 2.0f, 11.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, kSolid, 0, 0, {0, 14.0f, 0}, 8.0f, 12.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, kSolid, 0, 0, {0, 38.5f, 0}, 7.0f, 17.5f, 0, 0, {0, 0, 0}},
};
} // namespace

void InitLmpa(Task* task) {
    InitCollision(task, &kLmpaShape, 1, kPropCollisionKind);
    if (task->work->collision != nullptr) SetCollisionRadius(task->work->collision, 9.7f);
    task->exec = task->display = LmpaExec;
    task->destructor = NullFunction;
}

void LmpaExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Collision is registered before the visibility test, so the lamp stays solid when it is out
    // of view.
    RegisterAndClear(task);
    if (LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, 10.0f)) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (RushvaneLampClock.lamp != nullptr) DrawObject(RushvaneLampClock.lamp);
    // Moves to the bulb at the front of the lamp, so the turn that follows is about the glow's own
    // centre.
    kvTranslate(nullptr, 0.0f, -0.65f, 7.379f);
    if (CameraView != nullptr) {
        // Turns the glow to the camera. The lamp's yaw is already in the matrix and is subtracted,
        // leaving the camera's yaw plus a quarter turn: with both at 8192 the extra turn is 16384.
        // Without a camera the glow keeps the lamp's facing.
        if (const int32_t yaw = CameraView->rotation.y - tw->rotation.y + 16384) kvRotateY(nullptr, yaw);
        if (CameraView->rotation.x) kvRotateX(nullptr, CameraView->rotation.x);
    }
    // Fog is off for the glow alone and must come back on for whatever is drawn next.
    FogOff();
    if (RushvaneLampClock.glow != nullptr && RushvaneLampClock.glow->model != nullptr)
        LateDrawModelCulled(static_cast<Model*>(RushvaneLampClock.glow->model), 4, 1.0f);
    FogOn();
    kvPopMatrix1();
}

// ---- clock ----

namespace {
// The phase is 16 bits wide so that it wraps by itself at a full turn.
uint16_t& PendulumPhase(TaskWork* tw) { return tw->spareWord; }
int32_t& PendulumAngle(TaskWork* tw) { return tw->workIntA; }
} // namespace

void InitTokei(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kTokeiShapes, 3, kPropCollisionKind);
    tw->flags &= static_cast<uint16_t>(~0x0100);
    PendulumPhase(tw) = 0;
    task->exec = task->display = TokeiExec;
    task->destructor = NullFunction;
}

void TokeiExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    RegisterAndClear(task);
    if (LogicPassesLeft == 0 && RushvaneLampClock.clock != nullptr) {
        SetStageObjectTexlist();
        // Pushes the matrix that kvPopMatrix1 drops at the end of this block. The pendulum hangs
        // from a point 45 above the clock's base and inherits its pose.
        PushObjectPose(tw);
        DrawModelCulledMesh(RushvaneLampClock.clock, 1, 1.0f);
        kvTranslate(nullptr, 0.0f, 45.0f, 0.0f);
        if (PendulumAngle(tw)) kvRotateX(nullptr, PendulumAngle(tw));
        if (RushvaneLampClock.pendulum != nullptr) DrawModelCulledSorted(RushvaneLampClock.pendulum, 1, 1.0f);
        kvPopMatrix1();
    }
    // Advances outside the drawing block, so the clock keeps time when drawing is skipped. A full
    // swing takes 64 calls, and the 896 peak is a lean of about 5 degrees.
    PendulumPhase(tw) = static_cast<uint16_t>(PendulumPhase(tw) + 1024);
    PendulumAngle(tw) = static_cast<int32_t>(896.0f * kvSin(PendulumPhase(tw)));
    // True at phase 0 and 0x8000, where the sine is 0 and the pendulum passes its middle: one tick
    // every 32 calls.
    if ((PendulumPhase(tw) & 0x7FFF) == 0)
        PlaySoundAtPos(kClockTick, nullptr, 0, -5, tw->position.x, tw->position.y, tw->position.z);
}

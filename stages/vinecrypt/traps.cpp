/*
 * Runs a stage's traps as tasks: spike stands that shoot out when the first player comes near, a
 * gate that goes up and down, fixed spikes, and a bow that fires burning arrows. Stands and the
 * gate are set up once and then handed to an Exec that moves, registers collision and draws; the
 * bow keeps running its Main and creates a task for each arrow. State lives in TaskWork, where
 * scale holds settings or a velocity, not a size. The stands also share SpikeTrigger and
 * SpikeLastTick, so that they start together.
 */
#include "stages/vinecrypt/traps.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/counters.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/placed_pose.h"

// 0 is idle, 1 means a stand saw the player, 2 means start now. With stands running in the order
// A, B, C and the player near B in tick 100, B and C enter kSpikeGo in tick 100 and A in 101; in
// 102 A runs first and sets 2, so all three switch to kSpikeOut in that tick.
int32_t SpikeTrigger = 0;
// The tick in which a stand last finished its Exec. A stand that finds another value here is the
// first to run in the current tick.
int32_t SpikeLastTick = 0;
// Shared by all arrows; only the position is rewritten, just before each puff is spawned.
static SpriteFxParams ArrowFlameDesc = {0.5f, 0.07f, 0.35f, 0.06f, 0.02f, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 1.0f};
RuinTrapModels RuinTraps{};

namespace {

// A stand's body and, below it, the spikes that hurt.
constexpr CollisionEntry kSpikeStandBoxes[2] = {
    {0, kShapeBox, 0x77, 0, 0, {0, 2.0f, 0}, 10.0f, 8.0f, 10.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0x23, kEntryDamageable, {0, -10.0f, 0}, 9.0f, 9.0f, 9.0f, 0, {0, 0, 0}}};
constexpr CollisionEntry kGateBox = {0, kShapeBox, 0x77, 0, 0, {0, 25.0f, 0}, 2.0f, 25.0f, 30.0f, 0, {0, 0, 0}};
constexpr CollisionEntry kSpikesSphere = {0, kShapeSphere, 0x77, 0x23, kEntryDamageable, {0, 4.0f, 0}, 10.0f, 0, 0, 0,
                                          {0, 0, 0}};
constexpr CollisionEntry kBowCylinder = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 5.0f, 5.0f, 0, 0, {0, 0, 0}};
// Both shapes can hurt; the sphere sits 4.8 ahead of the arrow's origin, close to where the flame
// puffs appear.
constexpr CollisionEntry kArrowShapes[2] = {
    {0, kShapeCapsule, 0x77, 0x21, kEntryDamageable, {0, 0, 0}, 1.0f, 3.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x21, kEntryDamageable, {0, 0, 4.8f}, 2.0f, 0, 0, 0, {0, 0, 0}}};
constexpr float kDustDistance = 20.0f, kDustDrop = -12.0f, kDustSize = 3.0f, kArrowFlameAhead = 5.0f;
constexpr float kSpikeReturn = -0.1f;

// On a spike stand the limit and speed are meant to be negative: the way out ends below the limit,
// and the way back ends above 0.
float& TravelLimit(TaskWork* tw) { return tw->scale.x; }
float& Speed(TaskWork* tw) { return tw->scale.y; }
float& Travelled(TaskWork* tw) { return tw->scale.z; }

// The start position is spread over three general work floats, so a stand must not use them for
// anything else.
Vec3 Home(const TaskWork* tw) { return {tw->objectFloat, tw->workFloatA, tw->workFloatB}; }
void SetHome(TaskWork* tw, const Vec3& at) {
    tw->objectFloat = at.x;
    tw->workFloatA = at.y;
    tw->workFloatB = at.z;
}

int32_t PlayTick() { return static_cast<int32_t>(StageFrameCounter); }

// A vector in the task's frame, turned by its rotation z, x and y.
Vec3 Turned(const TaskWork* tw, const Vec3& v) {
    Matrix m;
    // Starting from identity and leaving out the position gives a pure offset, which callers add
    // to the position themselves.
    kvLoadIdentity(&m);
    kvRotateZ(&m, tw->rotation.z);
    kvRotateX(&m, tw->rotation.x);
    kvRotateY(&m, tw->rotation.y);
    Vec3 out;
    kvTransformVector(&m, &v, &out);
    return out;
}

// Moves along the task's own y axis, so a tilted stand slides along its tilt.
void MoveAlong(TaskWork* tw, float v) {
    const Vec3 d = Turned(tw, {0.0f, v, 0.0f});
    tw->position = {tw->position.x + d.x, tw->position.y + d.y, tw->position.z + d.z};
}

// A puff of dust on the side of the stand that faces the camera.
void SpikeDust(const TaskWork* tw) {
    const Vec3& eye = CameraData.position;
    // With x passed first, angle 0 points along z, so sine gives x and cosine gives z. A camera
    // straight along +z gives the offset (0, -12, 20) before turning.
    const int32_t a = land::RadiansToAngle(std::atan2(eye.x - tw->position.x, eye.z - tw->position.z));
    const Vec3 d = Turned(tw, {kDustDistance * kvSin(a), kDustDrop, kDustDistance * kvCos(a)});
    const Vec3 at{tw->position.x + d.x, tw->position.y + d.y, tw->position.z + d.z};
    const Vec3 still{0.0f, 0.0f, 0.0f};
    SpawnSpriteFxSpin(&at, &still, kDustSize);
}

void StartSpikeStand(Task* task, bool staysOut) {
    TaskWork* tw = task->work;
    InitCollision(task, kSpikeStandBoxes, 2, 4);
    Travelled(tw) = 0.0f;
    // Must be saved before the first move, because the way back ends by snapping to it.
    SetHome(tw, tw->position);
    if (staysOut) tw->flags |= kSpikeStaysOutFlag;
    else tw->flags &= static_cast<uint16_t>(~kSpikeStaysOutFlag);
    tw->mode = kSpikeWaiting;
    task->exec = SpikeStandExec;
    task->display = DrawSpikeStand;
    task->destructor = NullFunction;
}

// Both count passes. The arrow's scale is taken by its velocity, so the life copied from the bow's
// scale.x is kept here.
struct ArrowFlight {
    float life, age;
};
ArrowFlight* Flight(Task* task) { return ViewOf<ArrowFlight>(task->smallWork); }

void FireArrow(Task* bow) {
    const TaskWork* tw = bow->work;
    Task* arrow = CreateTask(kTaskWork | kTaskSmallWork, 3, BurningArrowExec);
    // Without a task the shot is dropped, though the bow has already counted it in the burst.
    if (arrow == nullptr) return;
    TaskWork* aw = arrow->work;
    aw->position = tw->position;
    aw->rotation.x = tw->rotation.x;
    aw->rotation.y = tw->rotation.y;
    // One unit per pass, horizontal and by yaw only; the copied pitch does not change the flight.
    aw->scale = {kvSin(tw->rotation.y), 0.0f, kvCos(tw->rotation.y)};
    if (ArrowFlight* f = Flight(arrow)) *f = {tw->scale.x, 0.0f};
}

} // namespace

// ---- spike stands ----

void SpikeStandUDMain(Task* task) { StartSpikeStand(task, false); }
void SpikeStandDMain(Task* task) { StartSpikeStand(task, true); }

void SpikeStandExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kSpikeWaiting: {
        const TaskWork* p = PlayerTaskWorks[0];
        const float dx = p != nullptr ? p->position.x - tw->position.x : 0.0f;
        const float dy = p != nullptr ? p->position.y - tw->position.y : 0.0f;
        const float dz = p != nullptr ? p->position.z - tw->position.z : 0.0f;
        // Compares squared distances to avoid a root; with no player the test fails, but the stand
        // can still be started by the trigger.
        if (p != nullptr && dx * dx + dy * dy + dz * dz < kSpikeNear * kSpikeNear) {
            PlaySound(kSpikeSound, nullptr, 0, 0);
            SpikeTrigger = 1;
            tw->mode = kSpikeGo;
        } else if (SpikeTrigger != 0) {
            tw->mode = kSpikeGo;
        }
        break;
    }
    case kSpikeGo:
        // The first stand to run in a pass lets every waiting stand go.
        if (PlayTick() != SpikeLastTick) {
            SpikeTrigger = 2;
            tw->mode = kSpikeOut;
        } else if (SpikeTrigger == 2) {
            tw->mode = kSpikeOut;
        }
        break;
    case kSpikeOut:
        // Cleared one pass after the start, so stands later in the starting pass still see 2.
        SpikeTrigger = 0;
        Travelled(tw) += Speed(tw);
        MoveAlong(tw, Speed(tw));
        // With speed -5 and limit -20, the first trip stops at -25, on the fifth pass, since -20
        // is not below the limit.
        if (Travelled(tw) < TravelLimit(tw)) {
            SpikeDust(tw);
            tw->spareByteB = kSpikeHold;
            tw->mode = kSpikeHolding;
        }
        break;
    case kSpikeHolding:
        if (tw->flags & kSpikeStaysOutFlag) tw->mode = kSpikeStaysOut;
        else if (--tw->spareByteB == 0) tw->mode = kSpikeBack;
        break;
    case kSpikeBack: {
        // Goes back at a tenth of the speed with the sign turned: -5 out becomes 0.5 back.
        const float v = kSpikeReturn * Speed(tw);
        Travelled(tw) += v;
        if (Travelled(tw) > 0.0f) {
            // Snapping home instead of taking the last step keeps rounding errors from adding up
            // over many trips.
            tw->position = Home(tw);
            tw->spareByteB = kSpikeRest;
            tw->mode = kSpikeResting;
        } else {
            MoveAlong(tw, v);
        }
        break;
    }
    case kSpikeResting:
        if (--tw->spareByteB == 0) tw->mode = kSpikeWaiting;
        break;
    // A stand in kSpikeStaysOut ends up here: it no longer moves but is still drawn and
    // registered.
    default: break;
    }
    DrawSpikeStand(task);
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
    // Must come after the switch, or no stand would ever find itself first in the tick.
    SpikeLastTick = PlayTick();
}

void DrawSpikeStand(Task* task) {
    // Skips drawing while further logic passes are due, and while no model is bound.
    if (LogicPassesLeft > 0 || RuinTraps.spikeStand == nullptr) return;
    kvPushMatrix(nullptr);
    TranslateTurned(task->work);
    SetStageObjectTexlist();
    DrawObjectCulled(RuinTraps.spikeStand, 1.0f);
    kvPopMatrix1();
}

// ---- the gate ----

void MovingGateMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kGateBox, 1, 4);
    tw->objectFloat = tw->position.y;
    tw->flags &= 0x00FF;
    task->exec = MovingGateExec;
    task->display = MovingGateExec;
    task->destructor = NullFunction;
}

void MovingGateExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
    const float home = tw->objectFloat;
    if (!(tw->flags & (kGateRising | kGateLowering))) {
        // Having neither flag means the gate has reached an end, and this pass only picks the
        // direction. The exact comparison works because the way down sets y to home itself.
        tw->flags |= tw->position.y == home ? kGateRising : kGateLowering;
    } else if (tw->flags & kGateRising) {
        tw->position.y += kGateStep;
        if (tw->position.y > home + kGateTravel) {
            tw->position.y = home + kGateTravel;
            tw->flags &= static_cast<uint16_t>(~(kGateRising | kGateLowering));
        }
    } else {
        tw->position.y -= kGateStep;
        if (tw->position.y < home) {
            tw->position.y = home;
            tw->flags &= static_cast<uint16_t>(~(kGateRising | kGateLowering));
        }
    }
    // Comes after the movement so that the gate also advances in passes that draw nothing.
    if (LogicPassesLeft > 0 || RuinTraps.gate == nullptr) return;
    kvPushMatrix(nullptr);
    TranslateTurned(tw);
    SetStageObjectTexlist();
    DrawModelCulled(RuinTraps.gate, 1.0f);
    kvPopMatrix1();
}

// ---- fixed spikes ----

void SpikesMain(Task* task) {
    InitCollision(task, &kSpikesSphere, 1, 4);
    // The model is copied here once, so it must be bound before this runs; the other traps look it
    // up at each draw.
    task->work->objectPtr = RuinTraps.spikes;
    ExecCommonObject(task);
}

// ---- the bow and its arrows ----

void BurningBowMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        task->destructor = NullFunction;
        task->display = DrawBurningBow;
        InitCollision(task, &kBowCylinder, 1, 4);
    }
    const uint16_t c = tw->spareWord++;
    // With scale.y 60, counts 0 to 59 wait and the shot timing starts at 60.
    if (tw->scale.y <= static_cast<float>(c)) {
        const uint8_t shots = tw->spareByteB++;
        // The count is read before it is raised, so this holds on every kBowShotPasses-th pass:
        // for 10, when shots is 9.
        if (shots > kBowShotPasses - 2) {
            tw->spareByteB = 0;
            uint16_t& burst = tw->workHalvesA[0];
            ++burst;
            // With scale.z 3.7, bursts 1 to 3 fire; the fourth fires nothing and restarts the
            // wait.
            if (static_cast<float>(burst) > std::trunc(tw->scale.z)) {
                tw->spareWord = 0;
                burst = 0;
            } else {
                FireArrow(task);
            }
            tw->rotation.z = 0;
        }
    }
    RegisterCollision(tw);
    DrawBurningBow(task);
}

void DrawBurningBow(Task* task) {
    if (LogicPassesLeft > 0 || RuinTraps.bow == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    SetStageObjectTexlist();
    DrawModelCulled(RuinTraps.bow, 1.0f);
    kvPopMatrix1();
}

void BurningArrowExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    ArrowFlight* f = Flight(task);
    switch (tw->mode) {
    case 0:
        task->destructor = NullFunction;
        task->display = DrawBurningArrow;
        tw->subMode = 0;
        tw->spareWord = 0;
        tw->mode = kArrowFlying;
        InitCollision(task, kArrowShapes, 2, 4);
        break;
    case kArrowFlying:
        tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
        if (f != nullptr) {
            f->age += 1.0f;
            // With life 3 the arrow moves four times, as age 4 is the first above it, and is freed
            // on the next pass.
            if (f->age > f->life) tw->mode = kArrowDone;
        }
        // After a puff the counter goes on from 1, so the next comes four passes later.
        if (tw->spareByteB > 3) {
            ArrowFlameDesc.position = {tw->position.x + kArrowFlameAhead * kvSin(tw->rotation.y), tw->position.y,
                                       tw->position.z + kArrowFlameAhead * kvCos(tw->rotation.y)};
            SpawnSpriteFxTumbleGFromDesc(&ArrowFlameDesc);
            tw->spareByteB = 0;
        }
        ++tw->spareByteB;
        break;
    default:
        FreeTask(task);
        // The task's work must not be used once it is freed.
        return;
    }
    RegisterCollision(tw);
    DrawBurningArrow(task);
}

void DrawBurningArrow(Task* task) {
    if (LogicPassesLeft > 0 || RuinTraps.arrow == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    SetStageObjectTexlist();
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModel(RuinTraps.arrow);
    kvPopMatrix1();
}

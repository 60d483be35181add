/*
 * Drives two kinds of spring, a dash panel and a dash ring, each as a small state machine in its
 * task's work. Both springs run SpringStep: an idle pass finds who touched and stores the slot,
 * and the next pass launches that player through LaunchPlayerFromSpring. The panel sets speed and
 * heading in the pass that sees the hit, then locks that player out for a while. The ring creates
 * two child riders, one per player slot, which wait for their player, carry the player along the
 * ring's axis and go back to waiting.
 */
#include "objects/common/springs.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "objects/common/object_helpers.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_helpers.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

ObjectNode* SpringBaseModel;
ObjectNode* SpringCoilModel;
ObjectNode* SpringTopModel;
ObjectNode* SpringBBaseModel;
ObjectNode* SpringBCoilModel;
ObjectNode* SpringBTopModel;
Action* DashPanelAction;
ObjectNode* DashRingModel;

namespace {

constexpr int32_t kSpringSound = 9;
constexpr int32_t kDashPanelSound = 738;
constexpr int32_t kDashRingSound = 771;
constexpr uint8_t kLauncherKind = 4;
constexpr uint8_t kRobotCharacter = 6;
// Requests of the flying character on a dash ring.
constexpr uint8_t kRequestRingFlight = kRequestSelectPose;
constexpr uint8_t kRequestRingFlightEnd = kRequestFlight;

const CollisionEntry kSpringEntry = {0, kShapeUprightCylinder, 0xF0, 0xE0, 0, {0, 0, 0}, 6.0f, 10.0f, 0, 0, {0, 0, 0}};
const CollisionEntry kSpringBEntry = {0, kShapeSphere, 0xF0, 0xE0, 0, {0, 0, 0}, 14.0f, 0, 0, 0, {0, 0, 0}};
const CollisionEntry kDashPanelEntry = {0, kShapeCapsule, 0x70, 0xE0, 0, {0, 0, 0}, 10.0f, 4.44f, 0, 0, {16384, 0, 0}};


// A dash ring rider's travel length, kept in its first parameter's field.
float& DashRingTravel(TaskWork* rider) { return rider->scale.x; }

// The wobble angle lives in scale x for the first kind and in work word A
// for the second.
float& WobbleAngle(TaskWork* tw, bool kindB) { return kindB ? tw->workFloatA : tw->scale.x; }

Task* HitOwner(const TaskWork* tw) {
    const CollisionInfo* info = tw->collision;
    return info != nullptr && info->lastOther != nullptr ? info->lastOther->owner : nullptr;
}

void SpringStep(Task* task, bool kindB) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    float& angle = WobbleAngle(tw, kindB);
    switch (tw->mode) {
    case kSpringInit:
        task->display = kindB ? SpringBDisplay : SpringDisplay;
        task->destructor = NullFunction;
        InitCollision(task, kindB ? &kSpringBEntry : &kSpringEntry, 1, kLauncherKind);
        if (tw->collision != nullptr) tw->collision->flags |= kCollisionAttackable;
        // 180 degrees is the rest angle: its sine is 0, and with a speed of 0 in scale.z the angle
        // stays there.
        angle = 180.0f;
        tw->scale.z = 0.0f;
        tw->workFloatB = 0.5f;
        if (kindB) {
            if (tw->scale.x <= 0.0f) tw->scale.x = 0.0f;
            tw->spareByteB = 10; // takes a touch on its first passes
        }
        tw->mode = kSpringIdle;
        return;
    case kSpringIdle: {
        // The negated absolute value keeps this at or below 0, so the wobble squeezes the coil and
        // does not stretch it past its rest length.
        tw->objectFloat = -std::fabs(kvSin(DegreesToAngle(angle)) * tw->workFloatB);
        if (GetGlobalStopFlags()) break;
        angle += tw->scale.z;
        // A touch leaves angle 270 and speed 20, so the next step lands on 290 and is caught here.
        // The speed then drops to 18, or 15 for the second kind; at 18 the next angle is 308, just
        // outside the window, so this happens once per launch.
        if (angle >= 290.0f && angle < tw->scale.z + 290.0f) tw->scale.z = kindB ? 15.0f : 18.0f;
        // The cosine runs at a tenth of the angle's pace, so the swing fades and turns negative
        // past 1080 degrees, which ends the wobble. From 290 that takes 44 steps at 18 or 53 at
        // 15.
        tw->workFloatB = kvCos(DegreesToAngle((angle - 180.0f) * 0.1f)) * 0.6f;
        if (tw->workFloatB < 0.0f) {
            angle = 180.0f;
            tw->scale.z = 0.0f;
        }
        tw->spareByteB = static_cast<uint8_t>(tw->spareByteB + 1);
        // Touches wait until the counter passes 10. A launch sets it to 0, or to 5 for the second
        // kind, so the spring can react again on the eleventh or the sixth idle pass.
        if (tw->spareByteB > 10) {
            CollisionInfo* info = tw->collision;
            if (info != nullptr && (info->flags & kCollisionHit) != 0) {
                // Cleared by hand so that one hit cannot launch again after the passes in which
                // the spring goes unregistered.
                info->flags &= static_cast<uint16_t>(~kCollisionHit);
                for (uint8_t slot = 0; slot < 2; ++slot) {
                    Task* p = GetPlayerTask(slot);
                    if (p == nullptr) continue;
                    const bool touched = kindB ? GetHitPlayerWork(tw) == p->work : HitOwner(tw) == p;
                    if (!touched) continue;
                    tw->objectFloat = 0.1f;
                    tw->subMode = slot;
                    tw->scale.z = 20.0f;
                    angle = 270.0f;
                    tw->mode = kSpringLaunch;
                    break;
                }
            }
            if (tw->mode != kSpringLaunch) RegisterCollision(tw);
        }
        // The cap keeps the byte from wrapping to 0, which would make a waiting spring ignore
        // touches for several passes.
        if (tw->spareByteB > 50) tw->spareByteB = 50;
        break;
    }
    case kSpringLaunch:
        if (kindB) {
            tw->spareByteB = 5;
            LaunchPlayerFromSpring(task, 1);
            if (task->display) task->display(task);
            PlaySound(kSpringSound, nullptr, 0, 0);
            return;
        }
        PlaySound(kSpringSound, nullptr, 0, 0);
        tw->spareByteB = 0;
        LaunchPlayerFromSpring(task, 0);
        break;
    case kSpringRemove:
        KillObjectAndForget(task);
        return;
    default:
        return;
    }
    if (task->display) task->display(task);
}

void DrawSpring(Task* task, ObjectNode* base, ObjectNode* coil, ObjectNode* top) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (base != nullptr) DrawObjectTree(base);
    // The squeeze factor, from -0.6 to 0.1. At -0.5 the coil is drawn at half height and the top
    // sinks by 2; the coil has its own matrix so that its scale does not reach the top.
    const float c = tw->objectFloat;
    if (coil != nullptr) {
        kvPushMatrix(nullptr);
        kvScale(nullptr, 1.0f, 1.0f + c, 1.0f);
        DrawObjectTree(coil);
        kvPopMatrix1();
    }
    if (top != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, 4.0f * c, 0.0f);
        DrawObjectTree(top);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

} // namespace

void SpringMain(Task* task) { SpringStep(task, false); }
void SpringBMain(Task* task) { SpringStep(task, true); }

// Turns an upward vector of length scale.y + 5 in the same z, x, y order as DrawSpring, so the
// throw follows the spring as drawn. Unrotated with scale.y 2 it is (0, 7, 0).
// LaunchPlayerFromSpring uses it both as a speed and as the offset from the spring to the launch
// point.
Vec3 SpringLaunchVector(const TaskWork* spring) {
    Vec3 v = {0.0f, spring->scale.y + 5.0f, 0.0f};
    Matrix m;
    kvLoadIdentity(&m);
    if (spring->rotation.z) kvRotateZ(&m, spring->rotation.z);
    if (spring->rotation.x) kvRotateX(&m, spring->rotation.x);
    if (spring->rotation.y) kvRotateY(&m, spring->rotation.y);
    kvTransformVector(&m, &v, &v);
    return v;
}

// Brings the player to or toward the launch point, then throws: kind 0 as a bounce along the
// vector, kind 1 as a dash along the spring's heading with a span without control. Every path
// leaves the spring idle again.
void LaunchPlayerFromSpring(Task* spring, uint8_t kind) {
    TaskWork* tw = spring->work;
    const uint8_t slot = tw->subMode;
    Task* player = GetPlayerTask(slot);
    if (player == nullptr || player->work == nullptr) {
        // The player left: go back to waiting rather than relaunching (and
        // replaying the sound) every pass.
        tw->mode = kSpringIdle;
        return;
    }
    TaskWork* pw = player->work;
    const Vec3 v = SpringLaunchVector(tw);
    const Vec3 top = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
    const float dx = top.x - pw->position.x, dz = top.z - pw->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    float forward = 0.0f; // an airborne player reports no speed
    GetPlayerForwardSpeed(slot, &forward);
    const bool snapped = forward >= 1.0f;
    if (snapped) {
        RequestPlayerAction(slot, kRequestByKind);
        SetPlayerPosition(slot, top.x, top.y, top.z);
        RequestPlayerAction(slot, kRequestStop);
    } else if (d >= 2.0f && d < 14.0f) {
        RequestPlayerAction(slot, kRequestByKind);
        // A level step of 2 units toward the launch point: with dx 6, dz 8 and d 10 the player
        // moves by 1.2 and 1.6. Closer than 2 the step would overshoot, and that bound also keeps
        // d from being 0 here.
        SetPlayerPosition(slot, pw->position.x + dx / d * 2.0f, pw->position.y, pw->position.z + dz / d * 2.0f);
        RequestPlayerAction(slot, kRequestStop);
    }
    if (kind == 0) {
        RequestPlayerBounce(slot, v.x, v.y, v.z);
    } else {
        if (tw->scale.x <= 0.0f) tw->scale.x = 0.0f;
        const auto noControl = static_cast<uint16_t>(static_cast<int32_t>(tw->scale.x));
        // A slow player is still put on the launch point in x and z, but at 0.8 of its rise: 4
        // above an upright spring with scale.y 0.
        if (!snapped) SetPlayerPosition(slot, top.x, tw->position.y + 0.8f * v.y, top.z);
        const PlayerTurn turn{tw->rotation.x, Heading::OfObjectZ(ObjectYaw(tw->rotation.y)), tw->rotation.z};
        RequestPlayerDash(slot, tw->scale.y + 5.0f, turn, noControl);
    }
    tw->mode = kSpringIdle;
    tw->objectFloat = 0.1f;
    StartRumbleTimed(slot, 0);
}

void SpringDisplay(Task* task) { DrawSpring(task, SpringBaseModel, SpringCoilModel, SpringTopModel); }
void SpringBDisplay(Task* task) { DrawSpring(task, SpringBBaseModel, SpringBCoilModel, SpringBTopModel); }

// ---- dash panel ----

void DashPanelMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        // subMode holds the slot launched last; 13 matches neither player.
        tw->subMode = 13;
        tw->objectPtr = DashPanelAction;
        task->destructor = FreeTaskThunk;
        task->display = DashPanelDisplay;
        InitCollision(task, &kDashPanelEntry, 1, kLauncherKind);
        if (tw->scale.x <= 0.0f) tw->scale.x = 14.0f;
        if (tw->scale.y <= 0.0f) tw->scale.y = 60.0f;
    }
    if (tw->mode != 1) return;
    DashPanelDisplay(task);
    int32_t& lockOut = tw->workIntB;
    if (lockOut > 0) --lockOut;
    const CollisionInfo* info = tw->collision;
    if (info != nullptr && (info->flags & kCollisionHit) != 0 && info->lastOther != nullptr &&
        info->lastOther->kind == 0) {
        Task* owner = info->lastOther->owner;
        const int32_t slot = owner != nullptr && owner->work != nullptr ? PlayerSlotOf(owner->work) : -1;
        // The order of these tests matters: a slot of 0 or 1 proves that the owner and its work
        // exist before the flags are read. The lock-out binds the player launched last, so the
        // other one can use the panel at once.
        if (slot >= 0 && slot < 2 && GetPlayerTask(slot) == owner && (owner->work->flags & kWorkOnGround) != 0 &&
            !(lockOut != 0 && tw->subMode == slot)) {
            // Rounded up so that 0.5 becomes 1, not 0. From 60 the counter reaches 0 on the
            // sixtieth pass after this one, which can launch the same player again.
            lockOut = static_cast<int32_t>(std::ceil(tw->scale.y));
            const Vec3 speed = {tw->scale.x, 0.0f, 0.0f};
            const PlayerTurn turn{tw->rotation.x, Heading::OfObjectZ(ObjectYaw(tw->rotation.y)), tw->rotation.z};
            SetPlayerSpeedAndAngle(static_cast<uint8_t>(slot), &speed, turn, static_cast<uint16_t>(lockOut));
            PlaySound(kDashPanelSound, nullptr, 0, 0);
            StartRumbleTimed(slot, 0);
            tw->subMode = static_cast<uint8_t>(slot);
            if (PlayerCharacterOf(owner->work) == kRobotCharacter) MarkPlayerGone(slot);
        }
    }
    RegisterCollision(tw);
}

void DashPanelDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    if (!CheckObjectVisible(&tw->position, 30.0f)) return;
    auto* action = static_cast<Action*>(tw->objectPtr);
    if (action == nullptr || action->object == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, tw->rotation.y + 32768); // the model faces backward
    DrawObjectTree(action->object); // the frame is carried for the motion drawer
    kvPopMatrix1();
    if (!IsGameState16Or25()) {
        // The frame advances on drawn passes, not on logic passes, and stands still while the
        // panel is out of view.
        tw->workFloatA += 1.0f;
        if (action->motion != nullptr && tw->workFloatA >= static_cast<float>(action->motion->frameCount))
            tw->workFloatA = 0.0f;
    }
}

// ---- dash ring ----

float GetDashRingTravel(Task* ring) {
    TaskWork* tw = ring->work;
    const Vec3& t = tw->scale;
    // Here scale is the destination point, not a size. All zero means none is set: the placed
    // rotation stands and the ride is 400 long.
    if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f) return 400.0f;
    // Points from the destination back to the ring, because the ride runs along local -z. The
    // angles go into the ring's own rotation, so this must happen before the riders copy it.
    const Vec3 v = {tw->position.x - t.x, tw->position.y - t.y, tw->position.z - t.z};
    VectorToAngles(&v, &tw->rotation.x, &tw->rotation.y);
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 1500.0f ? 1500.0f : len;
}

int32_t CreateDashRingRider(Task* ring, uint32_t slot, float travel) {
    Task* rider = CreateChildTask(kTaskWork, DashRingRiderExec, ring);
    if (rider == nullptr) return 0;
    TaskWork* rw = rider->work;
    rw->rotation = ring->work->rotation;
    rw->position = ring->work->position;
    rw->workWordB = slot;
    DashRingTravel(rw) = travel;
    return 1;
}

int32_t InitDashRing(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = 1;
    task->display = DashRingDisplay;
    task->destructor = NullFunction;
    const float travel = GetDashRingTravel(task);
    return CreateDashRingRider(task, 0, travel) && CreateDashRingRider(task, 1, travel);
}

void DashRingMain(Task* task) {
    // The limit is a squared distance, 1500 times 1500, which matches the longest travel.
    if (KillIfOutOfRangeSq(task, 2250000.0f)) return;
    if (task->work->mode == 0 && !InitDashRing(task)) {
        FreeTask(task);
        return;
    }
    RunChildTasks(task);
    DashRingDisplay(task);
}

// Moves the player one step along the ring's axis and returns 1 when the ride is over. The angle
// grows by 512 toward a quarter turn of 16384, so the sine makes the ride start fast and slow
// down. With travel 400 the first step is about 19.6 units.
int32_t DashRingRideStep(Task* rider) {
    TaskWork* rw = rider->work;
    int32_t& angle = rw->workIntA;
    angle += 512;
    const float offset = -kvSin(angle) * DashRingTravel(rw);
    Vec3 p = {0.0f, 0.0f, offset};
    Matrix m;
    kvLoadIdentity(&m);
    if (rw->rotation.x) kvRotateX(&m, rw->rotation.x);
    if (rw->rotation.y) kvRotateY(&m, rw->rotation.y);
    kvTransformVector(&m, &p, &p);
    // scale.y holds the offset of the step before, so the ride ends once a step would gain less
    // than 3 units. With travel 400 that is the thirtieth step, which leaves the player about 396
    // out. A travel under about 61 ends on its first step.
    if (offset - rw->scale.y > -3.0f || static_cast<uint16_t>(angle) > 16384) return 1;
    rw->scale.y = offset;
    const auto slot = static_cast<int32_t>(rw->workWordB);
    SetPlayerPosition(slot, rw->position.x + p.x, rw->position.y + p.y, rw->position.z + p.z);
    Vec3 before{};
    if (GetPlayerHistory(slot, 1, &before, nullptr) && PlayerMotionWorks[slot] != nullptr &&
        PlayerTaskWorks[slot] != nullptr) {
        const Vec3& now = PlayerTaskWorks[slot]->position;
        // The position was set directly, so the velocity is rebuilt from the distance covered
        // since the earlier position.
        PlayerMotion(PlayerMotionWorks[slot])->velocity = {now.x - before.x, now.y - before.y, now.z - before.z};
    }
    return 0;
}

// Waits in mode 0 until its own player is near, then rides in mode 1. The distance result reads as
// a mask: 1 is player 0, 2 is player 1, and with 3 each rider picks its own slot, so both can
// ride. The pass that catches the player only prepares; the first step comes on the next.
void DashRingRiderExec(Task* rider) {
    TaskWork* rw = rider->work;
    const auto slot = static_cast<int32_t>(rw->workWordB);
    if (rw->mode == 0) {
        const uint32_t near = PlayersWithinDistance(&rw->position, 900.0f);
        int32_t candidate = -1;
        if (near == 1) candidate = 0;
        else if (near == 2) candidate = 1;
        else if (near == 3) candidate = slot;
        if (candidate != slot) return;
        rw->mode = 1;
        rw->objectPtr = GetPlayerTask(slot);
        if (PlayerMotionWorks[slot] != nullptr && PlayerWorks[slot] != nullptr)
            ClearObjectMotion(PlayerMotionWorks[slot], PlayerWorks[slot]);
        PlaySound(kDashRingSound, nullptr, 0, 0);
        const uint32_t character = GetCurrentCharacter();
        if (character == Character::Torvy)
            RequestPlayerAction(static_cast<uint8_t>(slot), kRequestRingFlight);
        else if (character == Character::Brakklod)
            RequestPlayerAction(static_cast<uint8_t>(slot), kRequestByKind);
        return;
    }
    if (DashRingRideStep(rider)) {
        rw->mode = 0;
        RequestPlayerAction(static_cast<uint8_t>(slot), kRequestStop);
        // The last offset and the angle, which DashRingRideStep reads as workIntA, must both go
        // back to 0, or the next ride would end on its first step.
        rw->scale.y = 0.0f;
        rw->workWordA = 0;
        if (GetCurrentCharacter() == Character::Torvy) RequestPlayerAction(0, kRequestRingFlightEnd);
    }
}

void DashRingDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    if (!CheckObjectVisible(&tw->position, 100.0f) || DashRingModel == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    DrawObjectTree(DashRingModel);
    kvPopMatrix1();
    // While a global stop flag is set, the ring shows its path as a beam. Both children got the
    // same travel, so the first will do; rotation.z is left out because it cannot turn a vector
    // that lies along z.
    if (GetGlobalStopFlags() && task->firstChild != nullptr) {
        Vec3 v = {0.0f, 0.0f, -DashRingTravel(task->firstChild->work)};
        Matrix m;
        kvLoadIdentity(&m);
        if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
        if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
        kvTransformVector(&m, &v, &v);
        DrawBeamModel(&tw->position, &v);
    }
}

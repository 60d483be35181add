/*
 * Runs four stage objects: a hatch that swings shut behind the player, a seat that travels between
 * two stops, a washer that reacts to touch and an arm that unfolds when player 0 comes near. Each
 * setup function at the end fills in the starting state and installs an exec and a display
 * function. On a pass, exec moves the state on and then calls the same draw function itself. The
 * state lives in general TaskWork fields reached through small reference functions, so one field
 * can mean something different in each object.
 */
#include "fields/skarnhold/quarters_rides.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/skarnhold/field_objects.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

// The draw functions return at once unless this holds, so when several logic passes run in a row
// the state moves in each, but the drawing waits until the count is down to 0.
bool Drawing() { return LogicPassesLeft == 0; }

// ---- floor hatch ----

constexpr CollisionEntry kCapRow = {0, kShapeUprightCylinder, 0x27, 0xE0, 0x2000, {0.0f, -5.0f, 0.0f},
                                    25.0f, 5.0f, 0.0f, 0, {0, 0, 0}};
namespace Cap {
enum : int8_t { Closing = 2, Closed = 3, Open = 4 };
}
int32_t& Hinge(TaskWork* tw) { return tw->workIntA; }
uint16_t& CapCounter(TaskWork* tw) { return tw->spareWord; }
// A quarter turn, as angles here count 65536 to the full circle. At 2048 less per pass the lid is
// down after 8 passes.
constexpr int32_t kHingeOpen = 16384;

void DrawCap(Task* task) {
    if (!Drawing()) return;
    ObjectNode* lid = SkOutsideObject(18);
    if (lid == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Moves to the hinge before turning, so the lid swings about this point and not about the
    // object's position. The shift also comes before the yaw, so the yaw does not turn it.
    kvTranslate(nullptr, 18.883f, 0.0f, 0.0f);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (Hinge(tw) != 0) kvRotateZ(nullptr, Hinge(tw));
    DrawObjectCulled(lid, 1.0f);
    kvPopMatrix1();
}

void CapExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case Cap::Open:
        // The counter is compared before it goes up: ten passes see 0 to 9, and the eleventh sees
        // 10 and starts the closing.
        if (CapCounter(tw)++ >= 10) tw->mode = Cap::Closing;
        break;
    case Cap::Closing:
        Hinge(tw) = std::max(Hinge(tw) - 2048, 0);
        if (Hinge(tw) == 0) {
            EnableCollisionEntry(tw, 0);
            tw->mode = Cap::Closed;
        }
        break;
    default: break;
    }
    RegisterCollision(tw);
    DrawCap(task);
}

// ---- rail seat ----

namespace Seat {
enum : int8_t { TowardA = 1, TowardB = 2, Resting = 3 };
}
// From rest the seat needs about 8 passes to reach top speed, 0.4 / 0.05. The frame limit lies
// just under 14, so a count of 14 already wraps to 1 and frames 1 to 13 repeat.
constexpr float kSeatAccel = 0.05f, kSeatTopSpeed = 0.4f, kFrameLast = 13.99f;

uint8_t& Side(TaskWork* tw) { return tw->spareByteA; }
uint16_t& Standing(TaskWork* tw) { return tw->spareWord; }
float& ActionFrame(TaskWork* tw) { return tw->workFloatA; }
// Kept in the task's first carry record, so the seat's own step and the displacement stored there
// are the same number. This needs extWork, which SeatExec does not check.
float& Speed(Task* task) { return task->extWork->Carry(0).displacement.x; }

void DrawSeat(Task* task) {
    if (!Drawing()) return;
    const Action* action = SkOutsideAction(2);
    if (action == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawAction(action, ActionFrame(tw));
    kvPopMatrix1();
}

// Rests at a stop until player 0 has stood on the seat long enough, rides to the other stop and
// rests again. Side holds the stop it is at, which decides the direction of the next ride.
void SeatExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case Seat::Resting:
        // Stepping off for one pass puts the count back to 0, so the wait must be unbroken. The
        // count is tested before it rises: passes 1 to 30 see 0 to 29, and pass 31 sees 30 and
        // departs.
        if (IsPlayerOnObject(0, task) == 0) {
            Standing(tw) = 0;
        } else if (Standing(tw)++ > kSeatBoardFrames - 1) {
            tw->mode = Side(tw) == 0 ? Seat::TowardB : Seat::TowardA;
        }
        break;
    case Seat::TowardA:
    case Seat::TowardB: {
        const bool towardA = tw->mode == Seat::TowardA;
        PlaySound3D(560, task, 1, 0, 2);
        // The wheel angle is taken from the position and not summed up, so it cannot drift: at x =
        // -80 it is 163840, two and a half turns, and at x = 0 it is 0.
        for (int k = 21; k <= 24; ++k)
            if (ObjectNode* wheel = SkOutsideObject(k)) wheel->rotation[2] = static_cast<int32_t>(tw->position.x * -2048.0f);
        const Vec3 spark{towardA ? 0.3f : 1.5f, 0.0f, 0.0f};
        for (float dz : {-20.0f, 20.0f}) {
            const Vec3 at{tw->position.x + 30.0f, tw->position.y + 31.5f, tw->position.z + dz};
            SpawnSpriteFxSpin(&at, &spark, 0.5f);
        }
        ActionFrame(tw) += 1.0f;
        if (ActionFrame(tw) > kFrameLast) ActionFrame(tw) = 1.0f;
        float& speed = Speed(task);
        speed = towardA ? std::max(speed - kSeatAccel, -kSeatTopSpeed) : std::min(speed + kSeatAccel, kSeatTopSpeed);
        tw->position.x += speed;
        // The last step may overshoot, so the seat is set exactly on its stop. The speed must go
        // to 0 here, because the resting branch does not touch it and the carry record would keep
        // its last displacement.
        if (towardA ? tw->position.x <= kSeatStopA : tw->position.x >= kSeatStopB) {
            speed = 0.0f;
            tw->position.x = towardA ? kSeatStopA : kSeatStopB;
            Side(tw) = towardA ? 0 : 1;
            Standing(tw) = 0;
            tw->mode = Seat::Resting;
        }
        break;
    }
    default: break;
    }
    // Only x is copied, as the ride changes no other coordinate.
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position.x = tw->position.x;
    SetLiveWhenPlayer0Near(tw, 40.0f);
    DrawSeat(task);
}

// ---- washer ----

constexpr CollisionEntry kWasherRow = {0, kShapeCapsule, 0x77, 0, 0, {0.0f, 19.0f, 0.0f}, 11.0f, 21.0f, 0.0f, 0,
                                       {0, 0, 0}};
constexpr int32_t kSloshStep = 2048, kSpinStart = 2048, kSpinSlowest = 512, kSpinBrake = 32;

int32_t& Drum(TaskWork* tw) { return tw->workIntA; }
int32_t& Wobble(TaskWork* tw) { return tw->workIntB; }
// Borrows rotation.x, which is why the washer's matrix turns by rotation.y and the rocking angle
// only.
int32_t& SpinSpeed(TaskWork* tw) { return tw->rotation.x; }
uint8_t& WasHit(TaskWork* tw) { return tw->spareByteB; }

// Pushes nothing itself: it adds to the matrix on top, so the caller must push before and pop
// after. The sine of the drum angle rocks the body by up to 4096, or 22.5 degrees, to either side.
// Drawing and droplets share it, so drops leave from where the washer is drawn.
void PushWasherFrame(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    const auto tilt = static_cast<int32_t>(kvSin(tw->workIntA) * 4096.0f); // the drum angle
    if (tilt != 0) kvRotateZ(nullptr, tilt);
}

// Works out where a drop leaves the washer and how fast. Starting from an identity matrix keeps
// whatever is on the stack at the time out of the result.
void Droplet(TaskWork* tw) {
    const int32_t speed = tw->subMode == kWasherSloshing ? kSloshStep : SpinSpeed(tw);
    Matrix m;
    kvLoadIdentity(&m);
    kvPushMatrix(&m);
    PushWasherFrame(tw);
    // The x speed is the drum's turn per pass in radians times about 7.46. While sloshing, 2048
    // gives 0.196 radians and so at most about 1.465. The cosine of an angle less a quarter turn
    // is its sine, so this x has the same sign as the x of spot below and the drop flies outward.
    const Vec3 local{kvCos(Drum(tw) - 16384) * static_cast<float>(speed) * 6.283185f / 65536.0f * -7.461281f,
                     Random01() * 0.4f, Random01() - 0.5f};
    Vec3 velocity{}, origin{}, zero{};
    kvTransformPoint(nullptr, &local, &velocity);
    kvTransformPoint(nullptr, &zero, &origin);
    // Taking away the transformed zero point removes the position and leaves the turned direction.
    // The stretch comes after this, so it changes where the drop starts but not its speed.
    velocity = {velocity.x - origin.x, velocity.y - origin.y, velocity.z - origin.z};
    kvScale(nullptr, 1.0f, kvSin(Wobble(tw)) * 0.1f + 1.0f, 1.0f);
    const Vec3 spot{kvSin(Drum(tw)) * -10.0f, Random01() + 17.5f, Random01() * 0.5f - 1.0f};
    Vec3 at{};
    kvTransformPoint(nullptr, &spot, &at);
    kvPopMatrix1();
    SpawnSpriteFxTumble(&at, &velocity, Random01() * 0.9f + 0.1f);
}

void DrawWasher(Task* task) {
    if (!Drawing()) return;
    ObjectNode* washer = SkOutsideObject(63);
    if (washer == nullptr) return;
    TaskWork* tw = task->work;
    // The height varies between 0.9 and 1.1 of normal while width and depth stay at 1.
    const float stretch = kvSin(Wobble(tw)) * 0.1f + 1.0f;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    PushWasherFrame(tw);
    kvScale(nullptr, 1.0f, stretch, 1.0f);
    DrawObjectCulled(washer, std::max(1.0f, stretch));
    kvPopMatrix1();
}

// A new touch turns sloshing into a spin, and a spinning or stopped washer back to sloshing. It is
// handled before the motion, so the new state already moves in the same pass.
void WasherExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // A touch: the first frame of a hit after frames without one.
    const bool hit = (tw->flags & kWorkCollisionFlags) != 0;
    // Cleared each pass, so the next one sees a hit only if the bits have been set again in
    // between.
    tw->flags &= static_cast<uint16_t>(~kWorkCollisionFlags);
    if (hit && WasHit(tw) == 0) {
        if (tw->subMode == kWasherSloshing) {
            tw->subMode = kWasherSpinning;
            SpinSpeed(tw) = kSpinStart;
        } else {
            tw->subMode = kWasherSloshing;
        }
    }
    WasHit(tw) = hit ? 1 : 0;
    if (tw->subMode == kWasherSloshing) {
        Drum(tw) += kSloshStep;
        Wobble(tw) += static_cast<int32_t>(Random01() * 8192.0f + 4096.0f);
        Droplet(tw);
    } else if (tw->subMode == kWasherSpinning) {
        Drum(tw) += SpinSpeed(tw);
        Wobble(tw) += static_cast<int32_t>(Random01() * static_cast<float>(SpinSpeed(tw)) * 4.0f);
        Droplet(tw);
        // Braking from 2048 to 512 takes 48 passes. The speed is then held, so the drum keeps
        // turning until it reaches a place where it may stop.
        if (SpinSpeed(tw) > kSpinSlowest) SpinSpeed(tw) -= kSpinBrake;
        // The drum stops only near a half turn, where its sine is almost 0 and the body stands
        // nearly upright, so setting the angle to 0 hardly shows. An angle of 33000 leaves 232 and
        // stops; 40000 leaves 7232 and turns on. Steps of 2048 can leap over this window, steps of
        // 512 cannot.
        const int32_t half = Drum(tw) & 0x7FFF;
        if (half <= 512 || half >= 32255) {
            tw->subMode = kWasherStopped;
            Drum(tw) = 0;
        }
    }
    RegisterCollision(tw);
    DrawWasher(task);
}

// ---- gun sight ----

constexpr CollisionEntry kSightRows[] = {
    {0, kShapeCapsule, 0x77, 0, 0, {-0.145f, 0.465f, 0.0f}, 3.2f, 8.485f, 0.0f, 0, {0, 0, 16384}},
    {0, kShapeCapsule, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 2.25f, 1.75f, 0.0f, 0, {16384, 0, 0}},
};
constexpr int32_t kSightOutFrames = 801, kSightIgnoreFrames = 11;
constexpr float kSightNear = 40.0f, kSightFar = 50.0f, kSightFoldFrames = 18.0f;

uint8_t& Look(TaskWork* tw) { return tw->spareByteA; }
uint16_t& SightCounter(TaskWork* tw) { return tw->spareWord; }
float& SwingAngle(TaskWork* tw) { return tw->workFloatA; } // degrees, never above 0
float& SwingSpeed(TaskWork* tw) { return tw->workFloatB; }
int32_t& SinceContact(TaskWork* tw) { return tw->objectInt; }

// The last frame of the fold motion, counted from 0. Without a usable motion it is 18, so a move
// still ends, after 36 passes at half a frame each.
float SightLastFrame() {
    const Action* a = SkOutsideAction(3);
    return a != nullptr && a->motion != nullptr && a->motion->frameCount > 0
               ? static_cast<float>(a->motion->frameCount - 1) : kSightFoldFrames;
}

// Changes mode and look together and sets the counter to 0, so each phase counts its own passes.
// The step from waiting to idle does without it, as the look stays the same there.
void SightRestart(TaskWork* tw, int8_t mode, uint8_t look) {
    tw->mode = mode;
    Look(tw) = look;
    SwingAngle(tw) = SwingSpeed(tw) = 0.0f;
    SightCounter(tw) = 0;
}

// The arm's roll: from its swing when out, from the fold otherwise.
int32_t SightRoll(TaskWork* tw) {
    // Degrees to 65536 per circle: -45 becomes -8192.
    if (Look(tw) == kSightOut) return static_cast<int32_t>(SwingAngle(tw) * 65536.0f / 360.0f);
    float f = 0.0f;
    if (Look(tw) == kSightMoving) {
        f = static_cast<float>(SightCounter(tw)) * 0.5f;
        // Unfolding turns the arm during the first 18 frames; folding holds it out and turns it
        // back during the last 18. With a last frame of 40, folding keeps 18 until f is 22, has 9
        // at f = 31 and 0 at f = 40.
        if (tw->mode == kSightUnfolding) f = std::min(f, kSightFoldFrames);
        else f = std::max(0.0f, kSightFoldFrames - std::max(0.0f, f - (SightLastFrame() - kSightFoldFrames)));
    }
    // A value of 0 gives -16384, a quarter turn from the out position; 9 gives -8192 and 18 gives
    // 0.
    return static_cast<int32_t>((1.0f - f / kSightFoldFrames) * -16384.0f);
}

// Moves the first collision row with the arm along the same chain as the drawing: roll, the
// offsets of the two lower nodes, then a fifth of the roll as yaw. It starts from the constant row
// each time, so repeated calls do not add up. The second row is left alone.
void PlaceSightRow(TaskWork* tw) {
    if (tw->collision == nullptr) return;
    const int32_t roll = SightRoll(tw), yaw = roll / 5;
    const ObjectNode* arm = SkOutsideObject(29);
    Vec3 offset{};
    if (arm != nullptr && arm->child != nullptr) {
        offset = arm->child->position;
        if (arm->child->child != nullptr) {
            offset.x += arm->child->child->position.x;
            offset.y += arm->child->child->position.y;
            offset.z += arm->child->child->position.z;
        }
    }
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateZ(&m, roll);
    kvTranslate(&m, offset.x, offset.y, offset.z);
    kvRotateY(&m, yaw);
    CollisionEntry& row = tw->collision->entries[0];
    kvTransformPoint(&m, &kSightRows[0].centre, &row.centre);
    row.rotation[1] = kSightRows[0].rotation[1] + yaw;
    row.rotation[2] = kSightRows[0].rotation[2] + roll;
}

// When out, the three nodes are drawn one by one because their angles come from the swing. In the
// other looks the fold motion gives the pose.
void DrawGunSight(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (Look(tw) == kSightOut) {
        const ObjectNode* arm = SkOutsideObject(29);
        const int32_t roll = SightRoll(tw);
        kvRotateZ(nullptr, roll + tw->rotation.x);
        if (arm != nullptr) {
            if (Model* m = static_cast<Model*>(arm->model)) DrawModelCulled(m, 1.0f);
            if (const ObjectNode* c = arm->child) {
                kvTranslate(nullptr, c->position.x, c->position.y, c->position.z);
                if (Model* m = static_cast<Model*>(c->model)) DrawModelCulled(m, 1.0f);
                if (const ObjectNode* g = c->child) {
                    kvTranslate(nullptr, g->position.x, g->position.y, g->position.z);
                    kvRotateY(nullptr, static_cast<int32_t>(static_cast<float>(roll) * 0.2f));
                    if (Model* m = static_cast<Model*>(g->model)) DrawModelCulled(m, 1.0f);
                }
            }
        }
    } else if (const Action* fold = SkOutsideAction(3)) {
        const float f = static_cast<float>(SightCounter(tw)) * 0.5f;
        // Folding plays the motion backward. With a last frame of 40 and a count of 20, unfolding
        // shows frame 10 and folding frame 30.
        const float frame = Look(tw) == kSightFolded ? 0.0f
                            : tw->mode == kSightUnfolding ? std::min(f, SightLastFrame())
                                                          : std::max(SightLastFrame() - f, 0.0f);
        DrawAction(fold, frame);
    }
    kvPopMatrix1();
}

void SwingOnContact(TaskWork* tw) {
    const bool contact = (tw->flags & kWorkCollisionFlags) != 0 && tw->collision != nullptr &&
                         tw->collision->lastOther != nullptr;
    tw->flags &= static_cast<uint16_t>(~kWorkCollisionFlags);
    // A contact puts the count to 0 even when it is ignored, so leaning on the arm gives no second
    // push until eleven calls have passed without touch.
    if (contact && SinceContact(tw) >= kSightIgnoreFrames) {
        float n[3] = {};
        GetLastHitNormal(tw, n);
        // Replaces the speed instead of adding to it. A normal z of 1 gives -6.6 and -1 gives 5.4;
        // with the arm at rest, the 5.4 is turned round below into about -2.97, so both sides set
        // it swinging the same way.
        SwingSpeed(tw) = (n[2] + 0.1f) * -6.0f;
    }
    // A spring toward 0: at -28 degrees it adds 1 degree per pass to the speed.
    SwingSpeed(tw) += -SwingAngle(tw) / 28.0f;
    SwingAngle(tw) += SwingSpeed(tw);
    // It cannot swing past its rest side.
    if (SwingAngle(tw) + SwingSpeed(tw) > 0.0f && SwingSpeed(tw) > 0.0f) {
        // The test looks one step ahead, so the arm turns back before it crosses 0. At -2 with
        // speed 3 it goes to 0 and leaves again with -1.65.
        SwingSpeed(tw) *= -0.55f;
        SwingAngle(tw) = 0.0f;
    }
    SinceContact(tw) = contact ? 0 : SinceContact(tw) + 1;
}

// The cycle is folded and idle, unfolding, out, folding, folded and waiting, then idle again.
// Waiting keeps a sight that folded by timeout from opening again for a player who stayed near: he
// must first go farther than 50 away.
void GunSightExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    ++SightCounter(tw);
    const float f = static_cast<float>(SightCounter(tw)) * 0.5f;
    if (Look(tw) == kSightMoving && f >= SightLastFrame()) {
        if (tw->mode == kSightUnfolding) SightRestart(tw, kSightIdle, kSightOut);
        else SightRestart(tw, kSightWaiting, kSightFolded);
    }
    if (Look(tw) == kSightOut && tw->mode == kSightIdle && SightCounter(tw) >= kSightOutFrames)
        SightRestart(tw, kSightFolding, kSightMoving);
    const TaskWork* p = PlayerTaskWorks[0];
    if (p != nullptr) {
        const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                    dz = p->position.z - tw->position.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Distances are compared squared, 1600 to open and above 2500 to close. Between the two,
        // distance alone neither opens nor closes it, so a player at the edge does not make it
        // flap.
        if (d2 <= kSightNear * kSightNear && Look(tw) == kSightFolded && tw->mode == kSightIdle) {
            SightRestart(tw, kSightUnfolding, kSightMoving);
        } else if (d2 > kSightFar * kSightFar) {
            if (tw->mode == kSightWaiting) tw->mode = kSightIdle;
            if (Look(tw) == kSightOut && tw->mode == kSightIdle) SightRestart(tw, kSightFolding, kSightMoving);
        } else if (Look(tw) == kSightOut && tw->mode == kSightIdle) {
            SwingOnContact(tw);
        }
    }
    // Comes after the state changes, so the collision has the pose that is drawn in this pass.
    PlaceSightRow(tw);
    RegisterCollision(tw);
    DrawGunSight(task);
}

} // namespace

void ObjGunSightMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kSightRows, 2, 4);
    SightRestart(tw, kSightIdle, kSightFolded);
    SinceContact(tw) = 0;
    task->exec = GunSightExec;
    task->display = DrawGunSight;
}

void ObjWasherMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kWasherRow, 1, 4);
    // SpinSpeed is rotation.x, so a pitch given to the object beforehand is dropped here.
    Drum(tw) = Wobble(tw) = SpinSpeed(tw) = 0;
    WasHit(tw) = 0;
    tw->subMode = kWasherSloshing;
    tw->mode = 1;
    task->exec = WasherExec;
    task->display = DrawWasher;
}

void ObjGraxCapMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kCapRow, 1, 4);
    task->exec = CapExec;
    task->display = DrawCap;
    CapCounter(tw) = 0;
    if (GetEntrance() == 1) {
        // The player comes up through it.
        SetPlayerVelocity(0, 0.0f, 5.0f, 0.0f);
        // With its collision on, the lid would stand in the player's way. CapExec switches it on
        // again once the hinge is back at 0.
        DisableCollisionEntry(tw, 0);
        Hinge(tw) = kHingeOpen;
        tw->mode = Cap::Open;
    } else {
        Hinge(tw) = 0;
        tw->mode = Cap::Closed;
    }
}

void ObjGraxSeatMain(Task* task) {
    TaskWork* tw = task->work;
    Side(tw) = GetEntrance() == 0 ? 0 : 1;
    // Has to be set before the node is attached, since the node is given this position.
    tw->position = {Side(tw) == 0 ? kSeatStopA : kSeatStopB, kSeatHeight, 0.0f};
    if (const ObjectNode* entry = SkOutsideObject(25)) {
        if (ObjectNode* node = AttachFieldNode(task, entry, 0x10, 0x48000001, tw->position, 0)) node->scale = entry->scale;
    }
    // This also sets the speed to 0, as it is stored in the first record.
    if (task->extWork != nullptr) task->extWork->Carries()[0] = task->extWork->Carries()[1] = PlayerCarryRecord{};
    task->destructor = ReleaseDynamicObject;
    task->exec = SeatExec;
    if (task->extWork == nullptr) task->exec = static_cast<TaskFunc>(NullFunction); // nowhere to keep its speed
    task->display = DrawSeat;
    Standing(tw) = 0;
    tw->mode = Seat::Resting;
}

/*
 * Moves a creature through water and back out, one behaviour per stroke. Starting a swim picks a
 * target and a stroke by stat and chance; the stroke then calls a shared step every frame, which
 * steers, pushes, updates the needs and decides when to pick again, climb out or wander. Floating
 * has a step of its own without thrust. Both steps switch behaviour themselves and return 1 when
 * they do, so a caller must not go on as if its own behaviour were still set. Climbing and jumping
 * out drive the body directly and hand over to wandering.
 */
#include "garden/creature/water.h"

#include <algorithm>

#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/emotions.h"
#include "garden/creature/face.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/routine_helpers.h"
#include "player/collision/collision_info.h"

namespace {

constexpr int32_t kLandArea = 1, kWaterCell = 9, kShoreClass = 203;
constexpr float kSwimSpeedBase = 0.0025f, kSwimSpeedPerStat = 0.000001f;
constexpr int32_t kPaddleBelow = 300, kStrokeABelow = 2000;
constexpr float kSurfaceGap = 2.1f;

bool onGround(Task* c) { return (c->work->flags & kWorkOnGround) != 0; }
bool touchingWall(const GardenMoveWork* m) { return m != nullptr && (m->state & kMoveTouchingWall) != 0; }

// The stroke's first frame: eyes 1 or 4 now and then, and its motion.
int32_t stroke(Task* c, uint32_t motion) {
    MopiBehaviorState& b = MopiRoutineState(c);
    if (b.subState == 0) {
        const float r = Random01();
        if (r < 0.2f) AL_SetEyesKind(c, 1);
        else if (r < 0.4f) AL_SetEyesKind(c, 4);
        AL_SetMotion(c, motion);
        b.subState = 1;
    }
    // The result can be ignored: when the step returns 1 it has already set the next behaviour.
    AL_SwimStep(c);
    return kBehaviorContinue;
}

// Swimming and floating wear on thirst and boredom once per period.
void swimPeriod(Task* c, int32_t tire) {
    if (!AL_TakeNeedUpdateFlag(c)) return;
    AL_AddEmotion(c, kNeedThirsty, -600);
    AL_AddEmotion(c, kNeedTedious, -130);
    // Swimming passes 100 and floating -100, so a float period takes back the tiredness a swim
    // period adds.
    AL_AddEmotion(c, kNeedTire, tire);
}

// The body rises toward the surface by `step` but stays 2.1 under it.
void riseTowardSurface(Task* c, const GardenMoveWork* m, float step) {
    float& y = c->work->position.y;
    const float ceiling = m->waterLevel - kSurfaceGap;
    // With the water level at 10 the ceiling is 7.9: a body at 7.85 rising by 0.1 stops at 7.9.
    // One already higher is left alone, not pushed down.
    if (y < ceiling) y = std::min(y + step, ceiling);
}

} // namespace

void AL_PickSwimTarget(Task* c) {
    GardenMoveWork* m = AL_GetMoveWork(c);
    if (m == nullptr) return;
    const Vec3& at = c->work->position;
    // The world's origin at the current height is the fallback if none of the 100 tries below
    // lands on water.
    Vec3 target{0.0f, at.y, 0.0f};
    // Once the thirst value is nearly used up the creature heads for land; otherwise it looks for
    // another spot in the water.
    if (AL_GetEmotion(c, kNeedThirsty) < 100) {
        AL_RandomPointInArea(kLandArea, &target);
    } else {
        for (int32_t tries = 0; tries < 100; ++tries) {
            // Distances run from 18 to 60; a roll of 0.5 gives 0.65 * 60 = 39.
            const float d = (0.3f + 0.7f * Random01()) * 60.0f;
            const int32_t a = static_cast<int32_t>(Random01() * 65536.0f);
            const Vec3 p{at.x + kvSin(a) * d, at.y, at.z + kvSin(a + 16384) * d};
            if (AL_GetGroundCellAttr(&p) == kWaterCell) {
                target = p;
                break;
            }
        }
    }
    m->target = target;
    // The aim is worked out from the final target, so the two have to be changed together.
    m->aimYaw = AL_YawToward(at, target);
}

int32_t AL_BehaviorSwimStart(Task* c) {
    const int32_t s = AL_GetStatTimes3(c, 0);
    AL_PickSwimTarget(c);
    AL_DisableCollisionEntry2(c);
    // A value of 299 paddles, 300 to 1999 takes stroke A, and 2000 or more stroke B.
    MopiBehavior next = s < kPaddleBelow ? AL_BehaviorSwimPaddle
                        : s < kStrokeABelow ? AL_BehaviorSwimStrokeA
                                            : AL_BehaviorSwimStrokeB;
    if ((AL_TestActionFlag(c, 2) || AL_TestAnimalFlag(c, 2)) && MopiChance(0.5f)) next = AL_BehaviorSwimStrokeC;
    // Rolled last, so floating can replace any stroke. Stroke C, where allowed, is therefore left
    // with 0.5 * 0.8 = 40 percent.
    if (MopiChance(0.2f)) next = AL_BehaviorSwimFloat;
    AL_SetBehavior(c, next);
    // Runs after the stroke is set, so a behaviour the step chooses, such as wandering on the
    // ground, comes later than that choice.
    AL_SwimStep(c);
    return kBehaviorContinue;
}

int32_t AL_BehaviorSwimPaddle(Task* c) {
    MopiBehaviorState& b = MopiRoutineState(c);
    if (b.subState == 0) {
        AL_SetEyesKind(c, 1);
        const float r = Random01();
        // With default mouth 1 the face changes one time in four; any other default gets one of
        // four mouths with even chances.
        if (AL_GetDefaultMouth(c) == 1) {
            if (r < 0.25f) AL_SetMouthKind(c, 9);
        } else {
            AL_SetMouthKind(c, r < 0.25f ? 6 : r < 0.5f ? 8 : r < 0.75f ? 11 : 4);
        }
        AL_SetMotion(c, 145);
        b.subState = 1;
    }
    // A poor swimmer swallows water.
    if (AL_TakeNeedUpdateFlag(c)) AL_AddEmotion(c, kNeedThirsty, -6000);
    AL_SwimStep(c);
    return kBehaviorContinue;
}

int32_t AL_BehaviorSwimStrokeA(Task* c) { return stroke(c, 151); }
int32_t AL_BehaviorSwimStrokeB(Task* c) { return stroke(c, 148); }
int32_t AL_BehaviorSwimStrokeC(Task* c) { return stroke(c, 149); }

int32_t AL_BehaviorSwimFloat(Task* c) {
    MopiBehaviorState& b = MopiRoutineState(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 157, 20);
        b.subState = 1;
    }
    // A nonzero result means another behaviour has been set, so the face, motion and timer work
    // below must not run.
    if (AL_FloatStep(c)) return kBehaviorContinue;
    // Here timerB is a mark that the face was set once, not a frame count; that works because
    // floating doesn't go through AL_SwimStep, which counts it up.
    if (b.subState == 1 && b.framesRun > 30 && b.timerB == 0) {
        AL_SetEyes(c, 1, 120);
        AL_SetMouth(c, 2, 120);
        b.timerB = 1;
    }
    if (b.subState == 1 && AL_IsMotionEnd(c)) {
        const float r = Random01();
        if (r < 0.5f) AL_SetEyes(c, 3, 120);
        else if (r < 0.8f) AL_SetEyes(c, 4, 120);
        AL_SetMotion(c, 153);
        b.timerA = MopiRandomFrames(600, 1200);
        b.subState = 2;
    }
    // When the 600 to 1200 frames are over, a new swim start picks the target and stroke afresh.
    if (b.subState == 2 && b.timerA-- < 1) AL_SetBehavior(c, AL_BehaviorSwimStart);
    return kBehaviorContinue;
}

int32_t AL_SwimStep(Task* c) {
    GardenMoveWork* m = AL_GetMoveWork(c);
    MopiBehaviorState& b = MopiRoutineState(c);
    if (m == nullptr) return 0;
    const bool below = (b.flags & kMopiBelowSurface) != 0;
    if (!below && onGround(c)) {
        AL_SetBehavior(c, AL_BehaviorWander);
        return 1;
    }
    if (touchingWall(m)) {
        const int32_t thirsty = AL_GetEmotion(c, kNeedThirsty);
        // Leaving takes both a low thirst value and contact with the shore class; against any
        // other wall the creature swims on.
        if (thirsty < 1000 && AL_GetHitTask(c, 1, kShoreClass) != nullptr) {
            AL_SetBehavior(c, AL_BehaviorClimbOut);
            return 1;
        }
        // About once in 500 frames of wall contact, a still thirsty creature picks a new target
        // instead of pushing on.
        if (thirsty >= 1000 && MopiChance(0.002f)) {
            AL_SetBehavior(c, AL_BehaviorSwimStart);
            return 1;
        }
    }
    // Within 6 units counts as arrived (36 is the square), and 600 frames without arriving also
    // brings a new target.
    if (AL_HorizontalDistanceToTargetSq(c) < 36.0f || ++b.timerB > 600) {
        AL_SetBehavior(c, AL_BehaviorSwimStart);
        return 1;
    }
    AL_TurnToTarget(c, 256);
    if (below) {
        const int32_t h = c->work->rotation.y;
        // A stat value of 2000 gives 0.0045. Against the 0.05 drag below, the push balances at 20
        // times that, a velocity of 0.09.
        const float speed = kSwimSpeedBase + kSwimSpeedPerStat * static_cast<float>(AL_GetStatTimes3(c, 0));
        riseTowardSurface(c, m, 0.1f);
        // Cancels gravity and damps vertical velocity, leaving the rise to the direct position
        // change above.
        m->acceleration.y = -m->gravity - 0.1f * m->velocity.y;
        m->acceleration.x = kvSin(h) * speed - 0.05f * m->velocity.x;
        m->acceleration.z = kvSin(h + 16384) * speed - 0.05f * m->velocity.z;
    }
    swimPeriod(c, 100);
    return 0;
}

int32_t AL_FloatStep(Task* c) {
    GardenMoveWork* m = AL_GetMoveWork(c);
    MopiBehaviorState& b = MopiRoutineState(c);
    if (m == nullptr) return 0;
    // Unlike the swim step, this tests the flag for the whole stay in water, so touching the
    // ground doesn't end a float while it is set.
    if (!(b.flags & kMopiInWaterThisStay) && onGround(c)) {
        AL_SetBehavior(c, AL_BehaviorWander);
        return 1;
    }
    riseTowardSurface(c, m, 0.02f);
    m->acceleration.y = -m->gravity - 0.05f * m->velocity.y;
    m->acceleration.x = -0.05f * m->velocity.x;
    m->acceleration.z = -0.05f * m->velocity.z;
    swimPeriod(c, -100);
    return 0;
}

// Phase 1 faces the bank while it is touched; phase 2 hauls the creature
// up until it stands on level ground or has climbed 2.5.
int32_t AL_BehaviorClimbOut(Task* c) {
    MopiBehaviorState& b = MopiRoutineState(c);
    GardenMoveWork* m = AL_GetMoveWork(c);
    if (m == nullptr) return kBehaviorFinished;
    if (b.subState == 0) {
        AL_SetMotion(c, 158);
        AL_ClearMoveVelocity(c);
        b.subState = 1;
    }
    TaskWork* w = c->work;
    if (b.subState == 1) {
        if (touchingWall(m)) {
            // The wall normal points away from the bank, so half a turn is added to face it.
            // Turning by up to 2048 a frame, a quarter turn takes 8 frames.
            const int32_t intoBank = AL_YawToward({0.0f, 0.0f, 0.0f}, m->wallNormal) + 32768;
            w->rotation.y = static_cast<Angle>(AngleApproach(w->rotation.y, intoBank, 2048));
            b.timerA = 0;
        } else if (++b.timerA > 3) {
            // Reached on the fourth frame in a row without contact. The height saved here is the
            // base for the 2.5 climb limit, so each return to phase 2 measures anew.
            AL_SaveMovePosition(c);
            b.timerA = 0;
            b.subState = 2;
        }
    } else if (touchingWall(m)) {
        b.timerA = 0;
        b.subState = 1;
    } else {
        ++b.timerA;
        // The probe's normal counts only when a hit was found; 0.7 allows slopes up to about 45
        // degrees.
        const bool level = onGround(c) && m->probes.hits[kAxisYBelow].found && m->probes.hits[kAxisYBelow].normal.y > 0.7f;
        if ((b.timerA >= 4 && level) || b.timerA > 30 || w->position.y > m->savedPosition.y + 2.5f) {
            AL_SetBehavior(c, AL_BehaviorWander);
            return kBehaviorContinue;
        }
    }
    // Both phases push forward and lift by 0.08 a frame with gravity cancelled; after 240 such
    // frames the behaviour gives up.
    AL_MoveByAngle(c, w->rotation.y, 0.1f);
    w->position.y += 0.08f;
    m->acceleration.y = -m->gravity;
    return ++b.timerB > 240 ? kBehaviorFinished : kBehaviorContinue;
}

int32_t AL_BehaviorJumpOut(Task* c) {
    MopiBehaviorState& b = MopiRoutineState(c);
    GardenMoveWork* m = AL_GetMoveWork(c);
    if (m == nullptr) return kBehaviorFinished;
    TaskWork* w = c->work;
    if (b.subState == 0) {
        AL_SetEyesKind(c, 4);
        AL_SetMotionBlend(c, 133, 15);
        const int32_t h = w->rotation.y;
        AL_SetMoveVelocity(c, {kvSin(h) * 0.4f, 0.35f, kvSin(h + 16384) * 0.4f});
        b.timerA = MopiRandomFrames(300, 600);
        b.subState = 1;
        // Returning here keeps the ground test below off the launch frame, when the creature may
        // still be standing.
        return kBehaviorContinue;
    }
    AL_TurnToTarget(c, 256);
    const int32_t h = w->rotation.y;
    // Thrust 0.05 against drag 0.1 balances at a horizontal velocity of 0.5.
    m->acceleration.x = kvSin(h) * 0.05f - 0.1f * m->velocity.x;
    m->acceleration.z = kvSin(h + 16384) * 0.05f - 0.1f * m->velocity.z;
    // The glide holds most of its height while the timer runs.
    m->acceleration.y = (b.timerA > 0 ? -0.95f : -0.92f) * m->gravity;
    if (b.timerA > 0) --b.timerA;
    w->position.y = std::min(w->position.y, 100.0f);
    if (onGround(c)) AL_SetBehavior(c, AL_BehaviorWander);
    return kBehaviorContinue;
}

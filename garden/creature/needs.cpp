/*
 * Runs what a creature does about its needs: walking somewhere, resting, showing hunger, begging
 * and cooling off. Behaviours that last several frames keep their place in MopiBehaviorState: they
 * do their set-up while subState is 0, count on in the shared timers and return kBehaviorContinue
 * until they are done. One that hands over calls AL_SetBehavior and still returns
 * kBehaviorContinue, as its successor is already in place. Walks start in AL_StartWalkChain, which
 * puts a posture change before a gait chosen by the creature's run stat; the four gaits share gait
 * and walkStep.
 */
#include "garden/creature/needs.h"

#include <cmath>

#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/emotions.h"
#include "garden/creature/eating.h"
#include "garden/creature/face.h"
#include "garden/creature/held.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/markers.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/water.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"

namespace {

constexpr float kWalkAccel = 0.055f, kCrawlAccel = 0.038f;
constexpr int32_t kCrawlBelow = 150, kWalkBelow = 2000, kRunFrom = 4000;
constexpr uint16_t kCountdownFood = 14;
constexpr int32_t kWaterArea = 9, kEdgeClass = 204, kShoreClass = 203, kStatFly = 1;

MopiBehaviorState& state(Task* c) { return AL_GetMopiWork(c)->behaviour; }
// Both ends are included, given a random number below 1: timer(120, 240) spans 121 values, from
// 120 at 0.0 to 240 just under 1.0.
int32_t timer(int32_t from, int32_t to) { return from + static_cast<int32_t>(Random01() * static_cast<float>(to - from + 1)); }
bool onGround(Task* c) { return (c->work->flags & kWorkOnGround) != 0; }

// Vertical speed is left out, so falling does not speed up the walking motion.
float groundSpeed(Task* c) {
    const GardenMoveWork* m = AL_GetMoveWork(c);
    return m != nullptr ? std::hypot(m->velocity.x, m->velocity.z) : 0.0f;
}

// A posture step: the motion that gets the creature up (or down) from the
// posture class it is in, or done at once when it already is.
int32_t posture(Task* c, const int32_t (&motions)[4], const int32_t (&blends)[4]) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        const uint16_t p = AL_GetMotionPosture(c);
        // A negative motion marks the posture the creature is already in, so there is nothing to
        // play.
        if (p > 3 || motions[p] < 0) return kBehaviorFinished;
        AL_SetMotionBlend(c, static_cast<uint32_t>(motions[p]), static_cast<uint32_t>(blends[p]));
        b.subState = 1;
        return kBehaviorContinue;
    }
    // Reached only from the call after the motion was set, so the end tested is not read in the
    // frame the blend begins.
    return AL_IsMotionEnd(c) ? kBehaviorFinished : kBehaviorContinue;
}

// The step every gait runs each frame.
int32_t walkStep(Task* c) {
    // Arrival is 6 horizontal units from the target, tested before anything else so that a wall or
    // edge right at the goal does not turn the creature away.
    if (AL_HorizontalDistanceToTargetSq(c) < 36.0f) return kBehaviorFinished;
    GardenMoveWork* m = AL_GetMoveWork(c);
    MopiWork* w = AL_GetMopiWork(c);
    // A wall ends the walk. If a shore object is being touched the creature climbs out, raised by
    // 0.1 first; at any other wall it stops to look around.
    if (m != nullptr && (m->state & kMoveTouchingWall)) {
        if (AL_GetHitTask(c, 1, kShoreClass) != nullptr) {
            AL_SetBehavior(c, AL_BehaviorClimbOut);
            c->work->position.y += 0.1f;
        } else {
            AL_SetBehavior(c, AL_BehaviorLookAroundA);
        }
        return kBehaviorContinue;
    }
    // subState2 counts frames of this walk and stops at 0xFFFF instead of wrapping to 0, which
    // would switch the edge test off again. For the first 30 frames edges are ignored, so a
    // creature that starts beside one can walk away from it.
    uint16_t& steps = w->behaviour.subState2;
    if (steps < 0xFFFF) ++steps;
    if (steps > 30 && AL_GetHitTask(c, 1, kEdgeClass) != nullptr) {
        AL_SetBehavior(c, AL_BehaviorLookAroundA);
        return kBehaviorContinue;
    }
    AL_TurnToTarget(c, 288);
    // A ground normal with y below 0.7 is a slope of more than about 45 degrees, which is hopped
    // rather than walked.
    if (m != nullptr && onGround(c) && m->probes.hits[kAxisYBelow].found &&
        m->probes.hits[kAxisYBelow].normal.y < 0.7f) {
        m->velocity.y += 0.55f;
        AL_SetBehavior(c, AL_BehaviorHop);
        return kBehaviorContinue;
    }
    // Airborne with at least 2 units to the ground is a real drop; smaller gaps, as on bumps,
    // leave the walk running.
    if (m != nullptr && !onGround(c) && m->probes.hits[kAxisYBelow].found &&
        c->work->position.y - m->probes.hits[kAxisYBelow].coordinate >= 2.0f) {
        m->velocity.y += 0.55f;
        // Off a height: a strong flier glides down now and then, unless it
        // would land in the water.
        const bool intoWater = AL_GetGroundCellAttr(&m->target) == kWaterArea;
        // The water test looks at the cell of the walk's target, not at the spot below. Of fliers
        // with a stat of 400 or more, 40% of the draws glide; the others hop.
        const bool glides = !intoWater && AL_GetStatTimes3(c, kStatFly) >= 400 && Random01() >= 0.6f;
        AL_SetBehavior(c, glides ? AL_BehaviorJumpOut : AL_BehaviorHop);
        return kBehaviorContinue;
    }
    if (AL_TakeNeedUpdateFlag(c)) {
        AL_AddEmotion(c, kNeedTedious, -130);
        AL_AddEmotion(c, kNeedTire, 300);
    }
    return kBehaviorContinue;
}

// The figures that tell one gait from another. crawl takes precedence over fast when the
// acceleration is chosen.
struct Gait {
    uint32_t motion;
    float rateBySpeed;   // 0: the motion's own rate
    bool crawl, fast;
    int32_t stumbleEvery = 0, stumbleAt = 0;   // frames; 0: never
    float stumbleChance = 0.0f;
};

// The motion is set once at the start, while thrust, playback rate and the stumble draw are
// renewed each frame before walkStep looks at the surroundings. walkStep's result decides when the
// gait ends.
int32_t gait(Task* c, const Gait& g) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotion(c, g.motion);
        b.subState2 = 0;
        b.subState = 1;
    }
    ++b.timerA;
    // Thrust is given only with ground underfoot. A fast gait grows with the run stat: at 4000 it
    // is 4000 * 0.000007 + 0.028 = 0.056, about that of a plain walk.
    if (onGround(c)) {
        const float accel = g.crawl ? kCrawlAccel
                            : g.fast ? static_cast<float>(AL_GetStatTimes3(c, 2)) * 7e-6f + 0.028f
                                     : kWalkAccel;
        AL_SetVelocityByAngle(c, c->work->rotation.y, accel);
    }
    // Ties the steps to the ground covered: at speed 0.05 and factor 16 the rate is 0.8. The
    // controller keeps a rate for its next step only, so it is set every frame.
    if (g.rateBySpeed > 0.0f) AL_SetMotionRate(c, groundSpeed(c) * g.rateBySpeed);
    // A stumble now and then on foot: a pause, then the walk goes on.
    if (g.stumbleEvery > 0 && b.timerA % g.stumbleEvery == g.stumbleAt && Random01() < g.stumbleChance) {
        AL_SetBehavior(c, AL_BehaviorFollowRest);
        return kBehaviorContinue;
    }
    return walkStep(c);
}

// One draw picks the pose and its length. Motions 62, 65 and 71 have 20% each, 63, 64 and 66 have
// 10%, and 67 and 68 share the last 10%. So 0.55 gives 65 for 120 to 620 frames, while 0.9 keeps
// 71 and shortens the stay to 60 to 180.
void rest(Task* c, MopiBehaviorState& b) {
    const float r = Random01();
    b.timerA = timer(120, 620);
    uint32_t motion = 71;
    if (r < 0.2f) motion = 62;
    else if (r < 0.3f || (r >= 0.5f && r < 0.6f)) motion = 65;
    else if (r < 0.4f) motion = 63;
    else if (r < 0.5f) motion = 64;
    else if (r < 0.7f) motion = 66;
    else if (r < 0.8f) {
        b.timerA = timer(120, 240);
        motion = Random01() < 0.5f ? 67 : 68;
    } else {
        b.timerA = timer(60, 180);
    }
    AL_SetMotionBlend(c, motion, 40);
}

// Ends a show of hunger: the first two requests are dropped and the food countdown is set, so the
// hungrier the creature, the sooner it may ask again.
void quiet(Task* c) {
    AL_GetMopiWork(c)->behaviour.requests[0] = AL_GetMopiWork(c)->behaviour.requests[1] = 0;
    AL_SetBehaviorCooldown(c, kCountdownFood, AL_HungerQuietFrames(AL_GetEmotion(c, kNeedHunger), Random01()));
}

} // namespace

// For hunger from 0 to 10000 and r from 0 to 1 the result runs from 1200 to 12000 frames. Hunger
// 8000 with r 0.5 gives (0.5 + 0.2) * 5400 + 1200 = 4980.
uint32_t AL_HungerQuietFrames(int32_t hunger, float r) {
    return static_cast<uint32_t>((r + static_cast<float>(10000 - hunger) * 0.0001f) * 10800.0f * 0.5f + 1200.0f);
}

// Both tables are indexed by posture class: a seated creature gets up with motion 48 over 40
// frames, a lying one with 38. The blend beside a -1 is not used.
int32_t AL_BehaviorStandUp(Task* c) { return posture(c, {-1, 48, 38, 38}, {0, 40, 40, 35}); }
int32_t AL_BehaviorSitDown(Task* c) { return posture(c, {47, -1, 42, 42}, {40, 0, 40, 35}); }

// The posture change is set first and the gait pushed behind it, since a crawl starts from sitting
// and the other gaits from standing. A stat of 149 crawls, 1500 walks, 3000 walks fast and 4000
// runs.
void AL_StartWalkChain(Task* c) {
    const int32_t run = AL_GetStatTimes3(c, 2);
    if (run < kCrawlBelow) {
        AL_SetBehavior(c, AL_BehaviorSitDown);
        AL_PushBehavior(c, AL_BehaviorCrawl);
        return;
    }
    AL_SetBehavior(c, AL_BehaviorStandUp);
    AL_PushBehavior(c, run < kWalkBelow ? AL_BehaviorWalk : run >= kRunFrom ? AL_BehaviorRun : AL_BehaviorWalkFast);
}

int32_t AL_BehaviorCrawl(Task* c) { return gait(c, {115, 0.0f, true, false}); }
int32_t AL_BehaviorWalk(Task* c) { return gait(c, {100, 16.0f, false, false, 85, 1, 0.03f}); }
int32_t AL_BehaviorWalkFast(Task* c) { return gait(c, {101, 14.0f, false, true, 100, 0, 0.02f}); }
int32_t AL_BehaviorRun(Task* c) { return gait(c, {102, 14.0f, false, true}); }

int32_t AL_BehaviorHop(Task* c) {
    MopiBehaviorState& b = state(c);
    GardenMoveWork* m = AL_GetMoveWork(c);
    if (b.subState == 0) {
        AL_SetEyesKind(c, 1);
        AL_SetMouthKind(c, 2);
        AL_SetMotion(c, 141);
        const int32_t yaw = c->work->rotation.y;
        // Replaces the whole velocity, whatever the walk had built up, with 0.4 along the heading
        // and 0.35 upward.
        AL_SetMoveVelocity(c, {kvSin(yaw) * 0.4f, 0.35f, kvSin(yaw + 16384) * 0.4f});
        b.subState = 1;
        // Returns before the landing test, because the ground flag can still be set in the frame
        // of take-off and would end the hop at once.
        return kBehaviorContinue;
    }
    // AL_MoveStep adds full gravity to this, leaving 55% of it, so the hop floats. It is set every
    // frame because the step clears the acceleration.
    if (m != nullptr) m->acceleration.y = m->gravity * -0.45f;
    if (onGround(c)) AL_SetBehavior(c, AL_BehaviorWander);
    return kBehaviorContinue;
}

// Runs for one call only: it picks a random point in the water area as target and lets the walk
// chain take its place. If the area yields no point it finishes without moving.
int32_t AL_BehaviorGoToWater(Task* c) {
    Vec3 point{};
    if (!AL_RandomPointInArea(kWaterArea, &point)) return kBehaviorFinished;
    AL_SetMoveTarget(c, point);
    AL_StartWalkChain(c);
    return kBehaviorContinue;
}

int32_t AL_BehaviorRest(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        rest(c, b);
        b.subState = 1;
    }
    if (AL_TakeNeedUpdateFlag(c)) {
        // The trait raises the recovery: at 0 an update takes 100 off kNeedTire and adds 30 to
        // kNeedCondition, at 300 it is 200 and 60.
        const int32_t regain = AL_GetEmotion(c, kTraitRegain) + 300;
        AL_AddEmotion(c, kNeedTire, -(regain * 100 / 300));
        AL_AddEmotion(c, kNeedCondition, regain * 30 / 300);
    }
    if (b.timerA-- > 0) return kBehaviorContinue;
    // Looked at only when a pose runs out, so a pressing need does not cut it short. Without one,
    // and with at least 100 of tiredness left, there is still a 30% chance to stop; otherwise
    // another pose is drawn.
    if (AL_GetEmotion(c, kNeedHunger) > 8000 || AL_GetEmotion(c, kNeedSleepy) > 8000 ||
        AL_GetEmotion(c, kNeedTedious) > 8000 || AL_GetEmotion(c, kNeedLonely) > 8000 ||
        AL_GetEmotion(c, kNeedTire) < 100 || Random01() < 0.3f)
        return kBehaviorFinished;
    rest(c, b);
    return kBehaviorContinue;
}

int32_t AL_BehaviorHungry(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        if (AL_GetMotionPosture(c) == kPostureSeated) {
            AL_SetMotion(c, 94);
            b.timerA = 180;
        } else {
            AL_SetMotion(c, 166);
            // A timer of -1 means waiting for the motion's own end; the seated motion is instead
            // held for 180 frames.
            b.timerA = -1;
        }
        AL_SetEyesKind(c, 3);
        const Vec3& p = c->work->position;
        PlaySoundAtPos(618, nullptr, 0, 120, p.x, p.y, p.z);
        b.subState = 1;
        return kBehaviorContinue;
    }
    if (b.subState == 1) {
        const bool done = b.timerA < 0 ? AL_IsMotionEnd(c) != 0 : b.timerA-- <= 0;
        if (!done) return kBehaviorContinue;
        // A pause of 61 frames follows the motion, counted from this same call on, before quiet
        // sets the food countdown.
        b.timerB = 61;
        b.subState = 2;
    }
    if (b.timerB-- > 0) return kBehaviorContinue;
    quiet(c);
    return kBehaviorFinished;
}

int32_t AL_BehaviorStarving(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetEyesKind(c, 1);
        AL_SetMouthKind(c, 6);
        AL_SetMotionBlend(c, 479, 20);
        b.timerA = timer(240, 440);
        b.subState = 1;
    }
    if (b.timerA-- > 0) return kBehaviorContinue;
    quiet(c);
    return kBehaviorFinished;
}

// ---- begging ----

namespace {

// Mouth 3 or 2 at random, unless the creature's own mouth is 1.
void begFace(Task* c) {
    AL_SetEyesKind(c, 4);
    if (AL_GetDefaultMouth(c) != 1) AL_SetMouthKind(c, Random01() < 0.5f ? 3 : 2);
}

} // namespace

int32_t AL_BehaviorBegApproach(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 118, 10);
        begFace(c);
        b.subState = 1;
    }
    // Gives up after 1000 frames, or stops within 10 units of the first player.
    if (b.framesRun >= 1000 || AL_GetPlayerDistanceSq(c, 0) < 100.0f) return kBehaviorFinished;
    AL_TurnToPlayer(c, 0, 288);
    if (onGround(c)) AL_SetVelocityByAngle(c, c->work->rotation.y, kWalkAccel);
    return kBehaviorContinue;
}

int32_t AL_BehaviorBeg(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 401, 25);
        begFace(c);
        b.timerA = timer(180, 300);
        b.subState = 1;
    }
    return b.timerA-- > 0 ? kBehaviorContinue : kBehaviorFinished;
}

// ---- the cool spot ----

namespace {

constexpr int32_t kSpoutSkill = 11;
constexpr uint8_t kWateringClass = 173;

void coolPose(Task* c, uint32_t motion, int32_t from, int32_t to) {
    AL_SetMotionBlend(c, motion, 15);
    state(c).timerA = timer(from, to);
}

} // namespace

int32_t AL_BehaviorGoToShade(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 100, 15);
        AL_SetEyesKind(c, 0);
        AL_SetExpression(c, 1, 300);
        b.timerC = timer(1800, 1920);
        b.subState = 1;
    }
    // The walk has 1800 to 1920 frames to reach the spot, so an unreachable one cannot hold the
    // creature for good.
    if (--b.timerC <= 0) return kBehaviorFinished;
    AL_TurnToWorldTarget(c, 640);
    const float d = AL_GetWorldTargetDistance(c);
    // A negative distance is not taken for an arrival; the creature then walks on until the time
    // limit.
    if (d >= 0.0f && d < 4.0f) {
        AL_SetBehavior(c, AL_BehaviorCoolOff);
        return kBehaviorContinue;
    }
    if (onGround(c)) AL_SetVelocityByAngle(c, c->work->rotation.y, kWalkAccel * 0.8f);
    AL_SetMotionRate(c, groundSpeed(c) * 18.0f);
    return kBehaviorContinue;
}

// It cools down in the spot; one that knows the spout backs off, fills
// up and sprays the trees.
int32_t AL_BehaviorCoolOff(Task* c) {
    // Each state sets a pose and its timer for the next one to wait on. States 0 to 2 are for
    // every creature, 3 to 5 only for one with the spout skill. On either way out kNeedThirsty is
    // raised by 2000 exactly once.
    MopiBehaviorState& b = state(c);
    switch (b.subState) {
    case 0:
        coolPose(c, 1, 60, 120);
        AL_SetCollisionEntry1Attr70(c);
        b.subState = 1;
        return kBehaviorContinue;
    case 1:
        if (b.timerA-- > 0) return kBehaviorContinue;
        coolPose(c, 13, 60, 100);
        AL_SetExpression(c, 1, 120);
        AL_SetEyesKind(c, 4);
        b.subState = 2;
        return kBehaviorContinue;
    case 2:
        if (b.timerA-- > 0) return kBehaviorContinue;
        if (!AL_TestToyFlag(c, kSpoutSkill)) {
            AL_AddEmotion(c, kNeedThirsty, 2000);
            return kBehaviorFinished;
        }
        AL_SetMotionBlend(c, 100, 15);
        b.timerA = 150;
        b.subState = 3;
        return kBehaviorContinue;
    case 3:
        // The negative amount moves it backward while it keeps turning to face the spot, for 150
        // frames.
        AL_MoveByAngle(c, c->work->rotation.y, -0.015f);
        AL_TurnToWorldTarget(c, 512);
        if (b.timerA-- > 0) return kBehaviorContinue;
        coolPose(c, 238, 240, 340);
        b.subState = 4;
        return kBehaviorContinue;
    case 4:
        if (b.timerA-- > 0) return kBehaviorContinue;
        AL_SetMotionBlend(c, 240, 15);
        b.subState = 5;
        return kBehaviorContinue;
    default:
        if (!AL_IsMotionEnd(c)) return kBehaviorContinue;
        AL_AddEmotion(c, kNeedThirsty, 2000);
        AL_SetBehavior(c, AL_BehaviorSpout);
        return kBehaviorContinue;
    }
}

int32_t AL_BehaviorSpout(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 222, 15);
        AL_SetCollisionEntry1Attr70(c);
        b.subState = 1;
        return kBehaviorContinue;
    }
    // Motion 222 is played twice, each time up to its hold. Only after the second hold is the
    // probe placed, 4 units ahead along the heading, so the spray takes effect once, at the end.
    if (!AL_IsMotionHold(c)) return kBehaviorContinue;
    if (b.subState == 1) {
        AL_SetMotionBlend(c, 222, 15);
        b.subState = 2;
        return kBehaviorContinue;
    }
    const Vec3& p = c->work->position;
    const int32_t h = c->work->rotation.y;
    AL_CreateHitProbeAt(kWateringClass, {p.x + kvSin(h) * 4.0f, p.y, p.z + kvSin(h + 16384) * 4.0f}, 5.0f, 10);
    return kBehaviorFinished;
}

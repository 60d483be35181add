/*
 * Runs a creature's moods as routines that are called again and again until they report that they
 * are finished. They share one behaviour state in the creature's work: subState 0 means the pose
 * has yet to be set up, and the timers and framesRun decide when to move on. Many routines change
 * the very emotion that they test, which is what brings their loops to an end. Some hand over to
 * another routine, and the approach and the charge also push themselves so as to resume
 * afterwards.
 */
#include "garden/creature/moods.h"

#include <cmath>

#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/held.h"
#include "garden/creature/emotions.h"
#include "garden/creature/face.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"

namespace {

MopiBehaviorState& state(Task* c) { return AL_GetMopiWork(c)->behaviour; }
// The + 1 puts the upper bound within reach: timer(100, 200) with a draw of 0.5 gives 100 + 50 =
// 150, and with 0.995 gives 200.
int32_t timer(int32_t from, int32_t to) { return from + static_cast<int32_t>(Random01() * static_cast<float>(to - from + 1)); }
bool pick(float p) { return Random01() < p; }
bool seatedOrLying(Task* c) { return AL_GetMotionPosture(c) >= kPostureSeated; }
bool grounded(Task* c) {
    const GardenMoveWork* m = AL_GetMoveWork(c);
    return m != nullptr && (m->state & kMoveOnGround) != 0;
}
// Mouth 9 for a creature whose default mouth is 1, else 4.
int32_t sulkyMouth(Task* c) { return AL_GetDefaultMouth(c) == 1 ? 9 : 4; }

// A mood's timed pose: set up on the first frame, finished when the timer
// (or, with `toEnd`, the motion) runs out.
int32_t timedPose(Task* c, void (*pose)(Task*, MopiBehaviorState&)) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        pose(c, b);
        b.subState = 1;
    }
    // The test reads the timer before lowering it, so a timer of 180 continues for 180 runs, the
    // setup run included, and finishes on the next.
    return b.timerA-- > 0 ? kBehaviorContinue : kBehaviorFinished;
}

// A routine's first frame: its motion, eyes and mouth.
void pose(Task* c, uint32_t motion, uint16_t blend, int32_t eyes, int32_t mouth) {
    AL_SetMotionBlend(c, motion, blend);
    AL_SetEyesKind(c, eyes);
    AL_SetMouthKind(c, mouth);
    state(c).subState = 1;
}

int32_t untilMotionEnds(Task* c, uint32_t motion, int32_t eyes, int32_t mouth) {
    // The setup run returns at once, so the motion's end is first asked about on the run after it
    // was set.
    if (state(c).subState == 0) {
        pose(c, motion, 20, eyes, mouth);
        return kBehaviorContinue;
    }
    return AL_IsMotionEnd(c) ? kBehaviorFinished : kBehaviorContinue;
}

// Sorrow B and C: a sad cycle; SORROW falls by 10 after each, and the
// routine ends once it is below 10.
int32_t sorrowCycle(Task* c, void (*pose)(Task*), bool waitsForHold) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        pose(c);
        AL_SetEyesKind(c, pick(0.5f) ? 3 : 1);
        b.timerA = timer(100, 200);
        b.subState = 1;
        return kBehaviorContinue;
    }
    // While the motion is held the timer stands still, so a hold lengthens the cycle instead of
    // using it up.
    if (waitsForHold && AL_IsMotionHold(c)) return kBehaviorContinue;
    if (b.timerA-- > 0) return kBehaviorContinue;
    // With nothing else changing it, a SORROW of 45 lasts four cycles: 35, 25, 15, then 5, which
    // is below 10.
    AL_AddEmotion(c, kEmotionSorrow, -10);
    if (AL_GetEmotion(c, kEmotionSorrow) < 10) return kBehaviorFinished;
    b.subState = 0;
    return kBehaviorContinue;
}

void sorrowBPose(Task* c) {
    const float r = Random01();
    const bool low = seatedOrLying(c);
    // The chances are 30, 30, 20 and 20 percent. Each low motion is its standing partner plus 5,
    // so a draw of 0.7 gives 550 standing and 555 seated or lying.
    const uint32_t m = r < 0.3f ? (low ? 552 : 547) : r < 0.6f ? (low ? 554 : 549) : r < 0.8f ? (low ? 555 : 550)
                                                                                               : (low ? 556 : 551);
    AL_SetMotionBlend(c, m, 35);
    AL_SetMouthKind(c, pick(0.5f) ? 4 : 6);
}

void sorrowCPose(Task* c) {
    const float r = Random01();
    const uint32_t m = seatedOrLying(c) ? (r < 0.4f ? 531 : r < 0.8f ? 534 : 536) : (r < 0.5f ? 526 : 528);
    AL_SetMotionBlend(c, m, 35);
    AL_SetMouthKind(c, pick(0.4f) ? 4 : 6);
}

void joyPose(Task* c, MopiBehaviorState& b) {
    const float r = Random01();
    // The motion is kept in the state because the joy routine branches on it later: 471 has a
    // follow-up motion, and 466 is not waited out.
    b.value = r < 0.2f ? 471 : r < 0.6f ? 466 : 495;
    AL_SetMotion(c, b.value);
    AL_SetEyesKind(c, pick(0.5f) ? 1 : 4);
    const float m = Random01();
    AL_SetMouthKind(c, m < 0.4f ? 3 : m < 0.8f ? 5 : 2);
    b.timerA = timer(120, 180);
}

// The approach's pull toward player 0.
float playerDistanceSq(Task* c) { return AL_GetPlayerDistanceSq(c, 0); }

} // namespace

void AL_CountCharacterMeeting(Task* c) {
    MopiCharacterRecord& ch = AL_GetMopiRecord(c)->characters[AL_GardenCharacterIndex()];
    if (ch.relationWords[1] != 65535) ++ch.relationWords[1];
    // The arithmetic is done in int, so doubling 65535 does not overflow. A word of 50 becomes 100
    // / 3 = 33, then 32 once the low bit is dropped; repeated meetings bring it down to 0.
    ch.relationWords[0] = static_cast<uint16_t>((2 * ch.relationWords[0] / 3) & ~1u);
}

void AL_RestoreCharacterRecord(Task* c) {
    MopiRecord* r = AL_GetMopiRecord(c);
    const int32_t index = AL_GardenCharacterIndex();
    // There are three mirrors but six character records, so this must come before the lookup. One
    // call restores the pair of the current garden character only.
    if (index >= kMopiMirroredCharacters) return;
    const MopiAffectionMirror& mirror = r->knowledge.mirrors[index];
    r->characters[index].affection = mirror.affection;
    r->characters[index].relation = mirror.relation;
}

// Chooses a variant and hands over within a single run. Half the time it is B; otherwise it is C
// from a SORROW of 121 up, and A below that.
int32_t AL_BehaviorSorrow(Task* c) {
    const bool deep = AL_GetEmotion(c, kEmotionSorrow) >= 121;
    AL_SetBehavior(c, pick(0.5f) ? AL_BehaviorSorrowB : (deep ? AL_BehaviorSorrowC : AL_BehaviorSorrowA));
    return kBehaviorContinue;
}

int32_t AL_BehaviorSorrowA(Task* c) {
    return timedPose(c, [](Task* k, MopiBehaviorState& b) {
        if (seatedOrLying(k)) AL_SetMotionBlend(k, 508, 35);
        else AL_SetMotionBlend(k, 505, 30);
        AL_SetEyesKind(k, 3);
        AL_SetMouthKind(k, 4);
        b.timerA = timer(180, 300);
    });
}
int32_t AL_BehaviorSorrowB(Task* c) { return sorrowCycle(c, sorrowBPose, false); }
int32_t AL_BehaviorSorrowC(Task* c) { return sorrowCycle(c, sorrowCPose, true); }

int32_t AL_BehaviorJoy(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        joyPose(c, b);
        b.subState = 1;
    }
    // The steps are separate ifs, not an else chain, so one run can pass through several of them,
    // and the timer already counts on the setup run.
    if (b.subState == 1) {
        if (b.timerA-- > 0) return kBehaviorContinue;
        if (b.value == 471) AL_SetMotion(c, 473);
        b.subState = 2;
    }
    if (b.value != 466 && !AL_IsMotionEnd(c)) return kBehaviorContinue;
    // After each cycle: nine cycles at most, PLEASURE worn away by 20.
    if (b.timerB++ >= 9) return kBehaviorFinished;
    // With timerB starting at 0 this line is reached at most nine times, and the tenth pass
    // finishes above it. A PLEASURE of 50 ends sooner, after three cycles: 30, 10, then below 10.
    AL_AddEmotion(c, kEmotionPleasure, -20);
    if (AL_GetEmotion(c, kEmotionPleasure) < 10) return kBehaviorFinished;
    b.subState = 0;
    return kBehaviorContinue;
}

int32_t AL_BehaviorPain(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        // Step 2 is the default; only a PAIN of 101 or more replaces it with step 1, an opening
        // pose that is played once and takes off 10.
        b.subState = 2;
        if (AL_GetEmotion(c, kEmotionPain) >= 101) {
            AL_SetMotionBlend(c, 563, 35);
            if (pick(0.5f)) AL_SetEyesKind(c, 6);
            AL_SetMouthKind(c, pick(0.5f) ? 8 : 4);
            b.timerA = timer(240, 420);
            b.subState = 1;
        }
    }
    if (b.subState == 1) {
        if (b.timerA-- > 0) return kBehaviorContinue;
        AL_AddEmotion(c, kEmotionPain, -10);
        b.subState = 2;
    }
    if (b.subState == 2) {
        const float r = Random01();
        AL_SetMotionBlend(c, r < 0.33f ? 565 : r < 0.66f ? 566 : 567, 35);
        AL_SetEyesKind(c, pick(0.5f) ? 3 : 1);
        AL_SetMouthKind(c, 4);
        b.timerA = timer(120, 320);
        b.subState = 3;
    }
    if (b.timerA-- > 0) return kBehaviorContinue;
    // With timerB starting at 0, five passes wear PAIN by 20 and the sixth ends the routine
    // whatever is left. From 200 the opening leaves 190, the five passes leave 90, and the count
    // ends it there.
    if (b.timerB++ >= 5) return kBehaviorFinished;
    AL_AddEmotion(c, kEmotionPain, -20);
    if (AL_GetEmotion(c, kEmotionPain) < 10) return kBehaviorFinished;
    b.subState = 2;
    return kBehaviorContinue;
}

int32_t AL_BehaviorCower(Task* c) {
    return timedPose(c, [](Task* k, MopiBehaviorState& b) {
        AL_SetMotion(k, pick(0.5f) ? 500 : 501);
        AL_SetEyesKind(k, 1);
        AL_SetMouthKind(k, 8);
        b.timerA = timer(180, 480);
    });
}

int32_t AL_BehaviorSulk(Task* c) {
    return timedPose(c, [](Task* k, MopiBehaviorState& b) {
        AL_SetMotionBlend(k, 518, 20);
        AL_SetEyesKind(k, 10);
        AL_SetMouthKind(k, sulkyMouth(k));
        b.timerA = timer(180, 480);
    });
}

int32_t AL_BehaviorDislike(Task* c) { return untilMotionEnds(c, 450, 1, 4); }

int32_t AL_BehaviorGreet(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) pose(c, AL_GetMopiRecord(c)->bodyValues[2] > 0.5f ? 399 : 400, 20, 4, 3);
    // The greeting is ended by framesRun, which these routines read but do not advance, and not by
    // its motion.
    return b.framesRun >= 200 ? kBehaviorFinished : kBehaviorContinue;
}

int32_t AL_BehaviorCountMeeting(Task* c) {
    AL_CountCharacterMeeting(c);
    return kBehaviorFinished;
}

int32_t AL_BehaviorApproachPlayer(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        pose(c, 117, 10, 4, 3);
        // A creature already this pleased does not walk over: its loneliness drops and the routine
        // ends on its first run.
        if (AL_GetEmotion(c, kEmotionPleasure) > 180) {
            AL_AddEmotion(c, kNeedLonely, -6000);
            return kBehaviorFinished;
        }
    }
    if (b.framesRun >= 1000) return kBehaviorFinished;
    if (playerDistanceSq(c) < 25.0f) {
        AL_AddEmotion(c, kEmotionPleasure, 10);
        // Cheering takes over and the approach is pushed to come back after it, so the creature
        // follows again if the player has moved off.
        AL_SetBehavior(c, AL_BehaviorCheer);
        AL_PushBehavior(c, AL_BehaviorApproachPlayer);
        return kBehaviorContinue;
    }
    AL_TurnToPlayer(c, 0, 288);
    if (grounded(c)) AL_SetVelocityByAngle(c, c->work->rotation.y, 0.055f);
    return kBehaviorContinue;
}

// Repeats its motion while the player stays within 5 units, adding 10 PLEASURE each time until it
// passes 140. Arriving with 130, the first cheer gives 140, which is not enough, and the second
// gives 150, which eases loneliness and moves on to thinking.
int32_t AL_BehaviorCheer(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        pose(c, 403, 20, 3, 3);
        return kBehaviorContinue;
    }
    if (!AL_IsMotionEnd(c)) return kBehaviorContinue;
    if (playerDistanceSq(c) >= 25.0f) return kBehaviorFinished;   // the approach again
    AL_AddEmotion(c, kEmotionPleasure, 10);
    if (AL_GetEmotion(c, kEmotionPleasure) > 140) {
        AL_AddEmotion(c, kNeedLonely, -6000);
        AL_SetBehavior(c, AL_BehaviorThink);
        return kBehaviorContinue;
    }
    b.subState = 0;
    return kBehaviorContinue;
}

// ---- fleeing and charging ----

namespace {

constexpr int32_t kLandArea = 1;

float groundSpeed(Task* c) {
    const GardenMoveWork* m = AL_GetMoveWork(c);
    return m != nullptr ? std::hypot(m->velocity.x, m->velocity.z) : 0.0f;
}

// A full turn is 65536, so adding 16384 turns the sine into a cosine. Yaw 0 therefore moves the
// point 10 along z, and the height is kept.
Vec3 tenAlong(const Vec3& from, int32_t yaw) { return {from.x + kvSin(yaw) * 10.0f, from.y, from.z + kvSin(yaw + 16384) * 10.0f}; }

} // namespace

void AL_PickFleeTarget(Task* c) {
    const Vec3& at = c->work->position;
    const int32_t ground = AL_GetGroundCellAttr(&at);
    // Adding 32768, half a turn, to the player's bearing points directly away from him.
    const int32_t away = AL_GetPlayerYaw(c, 0) + 32768;
    Vec3 target = tenAlong(at, away);
    if (AL_GetGroundCellAttr(&target) != ground) {
        // Only one side, drawn at random, is tried before falling back on a random point of the
        // area.
        target = tenAlong(at, away + (pick(0.5f) ? 16384 : -16384));
        if (AL_GetGroundCellAttr(&target) != ground) AL_RandomPointInArea(ground != 0 ? ground : kLandArea, &target);
    }
    AL_SetMoveTarget(c, target);
}

int32_t AL_BehaviorFlee(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        pose(c, pick(0.5f) ? 106 : 118, 10, 1, 8);
        AL_PickFleeTarget(c);
    }
    if (AL_TakeNeedUpdateFlag(c)) AL_AddEmotion(c, kNeedTire, 900);
    if (b.framesRun >= 1000) return kBehaviorFinished;
    // The end at 1000 comes first, so this is drawn at 100, 200 and so on to 900: nine chances of
    // 3 percent, or about 24 percent over a full flight.
    if (b.framesRun % 100 == 0 && b.framesRun != 0 && pick(0.03f)) {
        AL_SetBehavior(c, AL_BehaviorFollowRest);
        return kBehaviorContinue;
    }
    // The player's distance matters only within 8 units of the target: 50 units or more from him
    // ends the flight, anything nearer picks a new target.
    if (AL_HorizontalDistanceToTargetSq(c) < 64.0f) {
        if (playerDistanceSq(c) >= 2500.0f) return kBehaviorFinished;
        AL_PickFleeTarget(c);
    }
    AL_TurnToTarget(c, 288);
    if (grounded(c)) AL_SetVelocityByAngle(c, c->work->rotation.y, 0.08f);
    // The rate follows the actual horizontal speed, so 0.08 gives 0.64 and a creature that is
    // stopped gets 0.
    AL_SetMotionRate(c, groundSpeed(c) * 8.0f);
    return kBehaviorContinue;
}

int32_t AL_BehaviorThreatA(Task* c) { return untilMotionEnds(c, 444, 10, sulkyMouth(c)); }
int32_t AL_BehaviorThreatB(Task* c) { return untilMotionEnds(c, 454, 10, sulkyMouth(c)); }
int32_t AL_BehaviorThreatC(Task* c) { return untilMotionEnds(c, 446, 10, sulkyMouth(c)); }
int32_t AL_BehaviorThreatD(Task* c) { return untilMotionEnds(c, 448, 10, sulkyMouth(c)); }

int32_t AL_BehaviorCharge(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        pose(c, 128, 10, 10, sulkyMouth(c));
        b.timerA = b.timerB = 0;
    }
    if (AL_GetEmotion(c, kEmotionAnger) < 10 || b.framesRun >= 1000) return kBehaviorFinished;
    AL_TakeNeedUpdateFlag(c);
    const float d = playerDistanceSq(c);
    if (d < 25.0f) {
        // Each contact costs 10 ANGER, which limits the charge: starting from 50, the fifth threat
        // leaves 0 and the resumed charge finishes. The draws below give A and D 35 percent each,
        // B 20 and C 10.
        AL_AddEmotion(c, kEmotionAnger, -10);
        const float r = Random01();
        AL_SetBehavior(c, r < 0.35f ? AL_BehaviorThreatA : r < 0.7f ? AL_BehaviorThreatD
                                                        : r < 0.9f ? AL_BehaviorThreatB : AL_BehaviorThreatC);
        AL_PushBehavior(c, AL_BehaviorCharge);
        return kBehaviorContinue;
    }
    // At 10 units or more the creature gives up and sulks; between 5 and 10 it keeps coming.
    if (d >= 100.0f) {
        AL_SetBehavior(c, AL_BehaviorSulk);
        return kBehaviorContinue;
    }
    AL_TurnToPlayer(c, 0, 288);
    if (grounded(c)) AL_SetVelocityByAngle(c, c->work->rotation.y, 0.055f);
    return kBehaviorContinue;
}

/*
 * Runs a creature's drowsing, deep sleep and naps as state machines that are called repeatedly and
 * keep their place in its behaviour state. subState picks the step and starts from 0, while timerA
 * counts calls or motion ends depending on the step. A nap goes from AL_BehaviorNapStart to
 * AL_BehaviorStateMachine17 or AL_BehaviorNapLying, with subState2 holding the phase of its needs.
 * Both nap routines end through AL_IsNapOver, so the needs, not the motions, decide its length.
 */
#include "garden/creature/sleep.h"

#include "core/game_random.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/eating.h"
#include "garden/creature/emotions.h"
#include "garden/creature/face.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"

namespace {

constexpr int32_t kNapDepthRise = 1500, kNapSleepyFall = 1500, kNapDepthFall = 3500;
constexpr int32_t kEyesHalf = 1, kEyesDrowsy = 3, kEyesNapping = 7, kEyesClosed = 9;

MopiBehaviorState& state(Task* c) { return AL_GetMopiWork(c)->behaviour; }
int32_t need(Task* c, int32_t index) { return AL_GetEmotion(c, index); }
int32_t upTo(float r, float times, float plus) { return static_cast<int32_t>(r * times + plus); }

void face(Task* c, int32_t eyes, int32_t mouth) {
    AL_SetEyesKind(c, eyes);
    AL_SetMouthKind(c, mouth);
}

// The drowsy routine's start: a yawn or a nod where it stands, a slump or
// a stretch from a seat or lying.
void drowsyStart(Task* c, MopiBehaviorState& b) {
    const float r = Random01();
    if (AL_GetMotionPosture(c) == 0) {
        if (r < 0.5f) {
            // r is below 0.5 here and is used again, so the count is 3 to 5.
            b.timerA = upTo(r, 6, 3);
            AL_SetMotion(c, 39);
            b.subState = 1;
            face(c, kEyesDrowsy, 2);
        } else {
            AL_SetMotion(c, 84);
            b.subState = 3;
            face(c, kEyesHalf, 2);
        }
        return;
    }
    if (r < 0.3f) {
        b.timerA = upTo(Random01(), 6, 2);
        AL_SetMotion(c, 15);
        b.subState = 4;
        face(c, kEyesDrowsy, 2);
    } else if (r < 0.6f) {
        AL_SetMotion(c, 30);
        b.subState = 6;
        face(c, kEyesHalf, 2);
    } else {
        AL_SetMotion(c, 21);
        b.subState = 7;
        face(c, kEyesDrowsy, 8);
    }
}

// The nap's pose: chosen once a nap through the behaviour word, then the
// long wait in it.
void napPose(Task* c, MopiBehaviorState& b) {
    // The word is 0 until a pose is chosen, then 1 for sitting or 2 for lying, so coming back from
    // a stir resumes the same pose.
    const uint32_t word = AL_GetBehaviorWord(c);
    if (word == 0) {
        // An aggressive value of 70 lies down on about 30 draws in 100.
        const bool lie = need(c, kTraitAggressive) <= Random01() * 100.0f;
        AL_SetBehaviorWord(c, lie ? 2 : 1);
        AL_SetMotionBlend(c, lie ? 18 : 27, 40);
    } else {
        AL_SetMotion(c, word == 1 ? 28 : 19);
    }
    b.timerA = 1000;
    AL_SetEyesKind(c, kEyesNapping);
    b.subState = 3;
}

// The long wait of the nap: now and then it turns over, stirs or mumbles.
void napWait(Task* c, MopiBehaviorState& b) {
    // The timer falls once a call: from 1000, a thousand calls pass and the next one draws. One
    // draw in ten just starts the wait again.
    if (b.timerA-- < 1) {
        const float r = Random01();
        if (r < 0.3f) {
            b.timerA = 1000;
            AL_SetMotion(c, 24);
            b.subState = 4;
        } else if (r < 0.6f) {
            b.timerA = 1000;
            const bool first = Random01() < 0.5f;
            AL_SetMotion(c, first ? 52 : 55);
            b.subState = first ? 6 : 8;
        } else if (r < 0.9f) {
            const bool first = Random01() < 0.5f;
            b.timerA = upTo(Random01(), 4, 2);
            AL_SetMotion(c, first ? 34 : 31);
            b.subState = first ? 10 : 12;
        } else {
            b.timerA = 1000;
        }
    }
    // Checked last so that waking overrides a stir chosen in this same call.
    if (AL_IsNapOver(c)) b.subState = 15;
}

} // namespace

// Reads the two needs and not the phase in subState2, so a nap begun with both already low ends
// before the depth has risen to 10000.
int32_t AL_IsNapOver(Task* c) { return need(c, kNeedSleepy) < 1000 && need(c, kNeedSleepDepth) < 2000 ? 1 : 0; }

void AL_NapNeeds(Task* c) {
    // Without the flag nothing changes, so the amounts below are per need update, not per call.
    if (!AL_TakeNeedUpdateFlag(c)) return;
    MopiBehaviorState& b = state(c);
    switch (b.subState2) {
    case 0:
        AL_AddEmotion(c, kNeedSleepDepth, kNapDepthRise);
        if (need(c, kNeedSleepDepth) >= 10000) b.subState2 = 1;
        break;
    case 1:
        AL_AddEmotion(c, kNeedSleepy, -kNapSleepyFall);
        // The two 300s cancel except for the sign: a regain of 50 takes 350 off the tire value.
        AL_AddEmotion(c, kNeedTire, (need(c, kTraitRegain) + 300) * 300 / -300);
        if (need(c, kNeedSleepy) < 1) b.subState2 = 2;
        break;
    default:
        // Sleepiness is spent by now, so the depth decides: 10000, 6500, 3000, then below 2000 on
        // the third update.
        AL_AddEmotion(c, kNeedSleepy, -kNapSleepyFall);
        AL_AddEmotion(c, kNeedSleepDepth, -kNapDepthFall);
        break;
    }
}

int32_t AL_BehaviorPause60(Task* c) {
    MopiWork* w = AL_GetMopiWork(c);
    MopiBehaviorState& b = w->behaviour;
    if (b.subState == 0) {
        AL_SetMotion(c, 0);
        b.subState = 1;
        w->flags &= ~kMopiCollision;
    }
    // The timer is compared before it is raised, so from 0 the pause ends, and collision returns,
    // on the 62nd call.
    if (b.timerA++ == 61) {
        w->flags |= kMopiCollision;
        AL_SetBehaviorEx(c, AL_BehaviorThink, -1);
        return kBehaviorFinished;
    }
    return kBehaviorContinue;
}

int32_t AL_BehaviorDrowsy(Task* c) {
    MopiBehaviorState& b = state(c);
    switch (b.subState) {
    case 0: drowsyStart(c, b); break;
    case 1:
    case 4:
        // The && leaves timerA alone until the motion reports its end, so it counts ends, not
        // calls: a count of 3 lets three ends pass and moves on at the fourth.
        if (AL_IsMotionEnd(c) && b.timerA-- < 1) {
            AL_SetMotion(c, b.subState == 1 ? 41 : 17);
            b.subState = b.subState == 1 ? 2 : 5;
        }
        break;
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
        if (AL_IsMotionEnd(c)) b.subState = 8;
        break;
    case 8:
        AL_ResetBehaviorTimer(c);
        return kBehaviorFinished;
    default: break;
    }
    return kBehaviorContinue;
}

int32_t AL_BehaviorSleep(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        const uint16_t posture = AL_GetMotionPosture(c);
        AL_SetMotion(c, posture == 1 ? 63 : (posture == 2 ? 18 : 0));
        AL_SetEyesKind(c, kEyesClosed);
        if (Random01() < 0.3f) AL_SetMouthKind(c, 8);
        AL_SetExpression(c, 5, 360);
        b.subState = 1;
    }
    if (b.timerA++ > 400) {
        AL_SetExpression(c, 5, 360);
        b.timerA = 0;
    }
    // Falls on each call without waiting for the need update flag, unlike the nap: a depth of 3000
    // lasts 1500 calls.
    AL_AddEmotion(c, kNeedSleepDepth, -2);
    return need(c, kNeedSleepDepth) <= 0 ? kBehaviorFinished : kBehaviorContinue;
}

int32_t AL_BehaviorNapStart(Task* c) {
    AL_SetBehavior(c, AL_BehaviorStateMachine17);
    const PerceptionEntry* friendly = AL_GetNearestSeenKind45(c);
    // The null tests must come first, as the later ones read through both pointers. Aggressive 0
    // passes the draw about half the time, 100 about one time in five.
    if (friendly != nullptr && friendly->entry != nullptr &&
        Random01() >= 0.5f + 0.003f * static_cast<float>(need(c, kTraitAggressive)) && friendly->distance < 30.0f &&
        (friendly->entry->kind == 3 || friendly->entry->kind == 5)) {
        // It lies down beside the friend it watches.
        AL_SetWorldTarget(c, friendly->entry->owner);
        AL_SetBehavior(c, AL_BehaviorGoToWatched);
        AL_PushBehavior(c, AL_BehaviorLookAroundA);
        AL_PushBehavior(c, AL_BehaviorStateMachine17);
    }
    return kBehaviorContinue;
}

int32_t AL_BehaviorStateMachine17(Task* c) {
    MopiBehaviorState& b = state(c);
    switch (b.subState) {
    case 0:
        if (AL_GetMotionPosture(c) == 0) {
            AL_SetMotion(c, 37);
            b.subState = 1;
        } else if (AL_GetMotionPosture(c) == 1 && need(c, kNeedTire) > 7000 && Random01() < 0.5f) {
            AL_SetBehavior(c, AL_BehaviorNapLying);
            return kBehaviorContinue;
        } else {
            b.subState = 2;
        }
        // Cleared so that napPose chooses afresh; a word left from an earlier nap would count as a
        // choice already made.
        AL_SetBehaviorWord(c, 0);
        break;
    case 1:
    case 5:
    case 7:
    case 9:
    case 11:
    case 13:
        if (AL_IsMotionEnd(c)) b.subState = 2;
        break;
    case 2:
        napPose(c, b);
        napWait(c, b);
        break;
    case 3: napWait(c, b); break;
    case 4:
    case 6:
    case 8:
        // Here timerA counts calls. Waking cuts the stir short, but its closing motion still plays
        // in the next-numbered state before 2 leads on to 15.
        if (b.timerA-- < 1 || AL_IsNapOver(c)) {
            AL_SetMotion(c, b.subState == 4 ? 26 : (b.subState == 6 ? 54 : 57));
            b.subState = static_cast<int16_t>(b.subState + 1);
        }
        break;
    case 10:
    case 12:
        if ((AL_IsMotionEnd(c) && b.timerA-- < 1) || AL_IsNapOver(c)) {
            AL_SetMotion(c, b.subState == 10 ? 36 : 33);
            b.subState = static_cast<int16_t>(b.subState + 1);
        }
        break;
    case 15:
        AL_SetMotionBlend(c, 30, 40);
        b.subState = 16;
        face(c, kEyesHalf, 3);
        break;
    case 16:
        if (AL_IsMotionHold(c)) {
            AL_ResetBehaviorTimer(c);
            return kBehaviorFinished;
        }
        break;
    default: break;
    }
    // Runs after the step, so AL_IsNapOver first sees these changes on the next call.
    AL_NapNeeds(c);
    return kBehaviorContinue;
}

int32_t AL_BehaviorNapLying(Task* c) {
    MopiBehaviorState& b = state(c);
    switch (b.subState) {
    case 0:
        // A tire value of 7500 gives about three chances in four of motion 20, kept until the nap
        // ends.
        if (Random01() < need(c, kNeedTire) * 0.0001f) {
            AL_SetMotion(c, 20);
            b.subState = 1;
        } else {
            AL_SetMotion(c, 22);
            b.subState = 2;
            b.timerA = upTo(Random01(), 10, 3);
        }
        AL_SetEyesKind(c, kEyesNapping);
        break;
    case 1:
        if (AL_IsNapOver(c)) {
            AL_SetMotion(c, 62);
            return kBehaviorFinished;
        }
        break;
    case 2:
        // The state stays 2: after the counted ends motion 23 is set and a new count of 3 to 12
        // drawn.
        if (AL_IsMotionEnd(c) && b.timerA-- < 1) {
            AL_SetMotion(c, 23);
            b.timerA = upTo(Random01(), 10, 3);
        }
        if (AL_IsNapOver(c)) {
            AL_SetMotion(c, 62);
            AL_ResetBehaviorTimer(c);
            return kBehaviorFinished;
        }
        break;
    default: break;
    }
    AL_NapNeeds(c);
    return kBehaviorContinue;
}

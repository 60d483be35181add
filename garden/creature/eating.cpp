/*
 * Takes a creature from spotting a fruit to finishing or rejecting it, and holds the small
 * walking, turning and pausing routines used on the way. Going to eat sets the fruit as the
 * watched target and lines up standing up, a pause, the walk, the pickup and the meal. Each
 * routine runs once a frame and keeps its place in the shared behaviour state, where sub-state 0
 * does the setup. The meal uses sub-states 0 to 10 while the fruit is held and 11 to 13 once it is
 * gone, and checks the hold every frame in between.
 */
#include "garden/creature/eating.h"

#include <cmath>

#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/emotions.h"
#include "garden/creature/face.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/needs.h"
#include "garden/creature/skill_gauge.h"
#include "garden/items/fruit_hats.h"
#include "platform/sound/sound_effects.h"

namespace {

constexpr int32_t kEyesEating = 4;
constexpr float kWalkPush = 0.055f * 0.8f;
constexpr float kReach = 4.0f;

MopiBehaviorState& state(Task* c) { return AL_GetMopiWork(c)->behaviour; }
int32_t need(Task* c, int32_t index) { return AL_GetEmotion(c, index); }
// The cast drops the fraction, so the result starts at plus: r = 0.5 with 300 and 100 gives 250.
int32_t upTo(float r, float times, int32_t plus) { return plus + static_cast<int32_t>(r * times); }

void sound(Task* c, int32_t number, int32_t volume = 120) {
    const Vec3& p = c->work->position;
    PlaySoundAtPos(number, nullptr, 0, volume, p.x, p.y, p.z);
}

// Matches 6, 9, 12 and so on up to 21, while the next test matches 7, 10 up to 22. Type 8 is
// neither.
bool isHeroType(int32_t type) { return type >= 6 && type < 23 && (type - 6) % 3 == 0; }
bool isDarkType(int32_t type) { return type >= 7 && type < 23 && (type - 7) % 3 == 0; }

// Fruit some creatures will not eat: by its variant, or by its taste.
bool refuses(Task* c, int32_t kind) {
    const MopiRecord* r = AL_GetMopiRecord(c);
    const int32_t taste = r->emotion.preferences[0];
    // Kinds 7 to 9 split the tastes 0 to 5 between them, so each of those tastes refuses exactly
    // one of the three. Any kind outside 5 to 9 is accepted.
    switch (kind) {
    case 5: return isDarkType(r->type);
    case 6: return isHeroType(r->type);
    case 7: return taste == 2 || taste == 4;
    case 8: return taste == 0 || taste == 5;
    case 9: return taste == 1 || taste == 3;
    default: return false;
    }
}

Task* heldFruit(Task* c) {
    GardenWorldEntry* e = AL_GetMutualLinkOfKind(c, kWorldKindFruit);
    return e != nullptr ? e->owner : nullptr;
}

// The held object flies off before the creature, which lets it go.
void toss(Task* c, Task* object) {
    if (object != nullptr) {
        const int32_t h = c->work->rotation.y;
        // Forward along the heading and up: at yaw 0 the velocity is 0, 0.7, 0.3. A null object
        // skips this, but the link is still dropped.
        AL_SetMoveVelocity(object, {kvSin(h) * 0.3f, 0.7f, kvSin(h + 16384) * 0.3f});
    }
    AL_UnlinkWorldEntry(c);
}

void biteStyle(Task* c, MopiBehaviorState& b) {
    // Zero means no style chosen yet. The choice is stored in the behaviour word, so later bouts
    // of the same meal keep it even as hunger falls below the limit.
    if (AL_GetBehaviorWord(c) == 0)
        AL_SetBehaviorWord(c, need(c, kTraitGlutton) < 51 && need(c, kNeedHunger) < 8001 ? 2 : 1);
    if (AL_GetBehaviorWord(c) == 2) {
        AL_SetMotion(c, 178);
        sound(c, 1175);
    } else {
        AL_SetMotion(c, 182);
        sound(c, 1176);
    }
    AL_SetEyesKind(c, kEyesEating);
    b.subState = 6;
}

void chewBreak(Task* c, MopiBehaviorState& b) {
    AL_SetMotion(c, Random01() >= 0.5f ? 179 : 180);
    sound(c, 1155);
    const float r = Random01();
    // One draw decides both the case and the length: below 0.3 the break is 10 frames, otherwise
    // it is at least 100, for instance 40 + 100 = 140 at r = 0.5.
    b.timerB = r < 0.3f ? 10 : upTo(r, 200, 40);
    AL_SetEyesKind(c, 0);
    b.subState = 7;
}

// Sub-state 6: asking for a bite every frame until the fruit is gone.
void biting(Task* c, MopiBehaviorState& b, uint16_t heard) {
    // Tested before anything else, since a fruit that is gone must not be asked for another bite.
    // Moving to sub-state 11 hands the following frames to afterMeal.
    if (heard == kCommandEaten) {
        b.timerB = upTo(Random01(), 201, 180);
        AL_SetMotionBlend(c, 168, 60);
        b.subState = 11;
        AL_UnlinkWorldEntry(c);
        AL_KeepSkillGauge(c);
        AL_SetEyesKind(c, kEyesEating);
        AL_SetMouthKind(c, 2);
        if (Random01() < 0.2f) sound(c, 1156);
        else if (Random01() < 0.5f) sound(c, 1155, 0);
        return;
    }
    AL_SendWorldCommand(c, kCommandEating);
    if (--b.timerB <= 0) {
        // Below 51 the first test decides and the creature goes to a chewing break. From 51 up,
        // about four times in ten it plays motion 186 instead, through sub-state 5.
        if (need(c, kTraitGlutton) < 51 || Random01() >= 0.4f) {
            chewBreak(c, b);
        } else {
            AL_SetMotion(c, 186);
            b.timerB = upTo(Random01(), 5, 2);
            sound(c, 1177);
            AL_SetEyesKind(c, 1);
            b.subState = 5;
        }
    }
    // Eating pays off only on frames where the need update flag is up. With nothing else changing
    // it, a hunger of 8000 drops under 1 at the fourth update. This comes after the break is
    // chosen, so a full creature overrides that choice and throws the fruit away through sub-state
    // 9.
    if (AL_TakeNeedUpdateFlag(c)) {
        AL_AddEmotion(c, kNeedHunger, -2400);
        AL_AddEmotion(c, kNeedTire, -2400);
        if (need(c, kNeedHunger) < 1) b.subState = 9;
    }
}

// Sub-states 0-3: the fruit taken, looked at, maybe refused.
void beginMeal(Task* c, MopiBehaviorState& b) {
    switch (b.subState) {
    case 0:
        AL_SetMotion(c, 172);
        // Sub-state 1 does not count this down. When it leads straight to sub-state 4, the value
        // becomes the length of the first bout of biting.
        b.timerB = upTo(Random01(), 300, 100);
        b.subState = 1;
        break;
    case 1:
        if (!AL_IsMotionEnd(c)) break;
        if (Task* fruit = heldFruit(c)) {
            sound(c, 935, 0);
            // A refused fruit costs affection and goes to sub-state 9, the same throw that ends a
            // meal when the creature is full.
            if (refuses(c, AL_GetItemKind(fruit))) {
                AL_ChangeAffection(c, -1, 0);
                b.subState = 9;
                break;
            }
        }
        // With both traits negative and hunger at 5000 or less, biting starts at once. Otherwise a
        // draw sends about half to sub-states 2 and 3 first.
        if ((need(c, kTraitGlutton) < 0 && need(c, kTraitCuriosity) < 0 && need(c, kNeedHunger) <= 5000) ||
            Random01() <= 0.5f) {
            b.subState = 4;
        } else {
            AL_SetMotion(c, 183);
            b.timerB = 120;
            b.subState = 2;
        }
        break;
    case 2:
        // The motion's end is looked at only after the timer has run out, so both must pass before
        // the next step.
        if (b.timerB > 0) --b.timerB;
        else if (AL_IsMotionEnd(c)) {
            b.timerB = 60;
            AL_SetMotion(c, 185);
            AL_SetEyesKind(c, kEyesEating);
            b.subState = 3;
        }
        break;
    case 3:
        if (b.timerB > 0) --b.timerB;
        else if (AL_IsMotionEnd(c)) b.subState = 4;
        break;
    default: break;
    }
}

// Sub-states 4-10, while the creature holds the fruit.
void meal(Task* c, MopiBehaviorState& b, uint16_t heard) {
    switch (b.subState) {
    case 4: biteStyle(c, b); break;
    case 6: biting(c, b, heard); break;
    case 5:
        if (b.timerB > 0) --b.timerB;
        if (b.timerB <= 0 && AL_IsMotionEnd(c)) {
            AL_SetMotion(c, 176);
            b.subState = 8;
        }
        break;
    case 7:
        if (b.timerB > 0) --b.timerB;
        if (b.timerB > 0 || !AL_IsMotionEnd(c)) break;
        // About two breaks in three lead back to biting through sub-state 8; the others start
        // another chew with a freshly drawn length.
        if (Random01() < 0.65f) {
            AL_SetMotion(c, 176);
            b.subState = 8;
        } else {
            AL_SetMotionBlend(c, Random01() < 0.5f ? 179 : 180, 25);
            const float r = Random01();
            b.timerB = r < 0.3f ? 10 : upTo(r, 200, 40);
        }
        break;
    case 8:
        if (AL_IsMotionEnd(c)) {
            b.subState = 4;
            // Length of the next bout: sub-state 4 does not touch timer B, and biting counts it
            // down.
            b.timerB = upTo(Random01(), 400, 180);
        }
        break;
    case 9:
        AL_SetMotion(c, 189);
        sound(c, Random01() >= 0.5f ? 1179 : 1178);
        b.subState = 10;
        break;
    case 10:
        // The throw waits until motion 189 is really the one playing and past frame 4, so the
        // fruit leaves during the gesture. Sub-state 13 then lets the motion play out.
        if (AL_GetMotionNum(c) == 189 && AL_GetMotionFrame(c) > 4.0f) {
            toss(c, heldFruit(c));
            b.subState = 13;
            AL_CloseSkillGauge(c);
        }
        break;
    default: beginMeal(c, b); break;
    }
}

// Sub-states 11-13: the fruit is gone; a lick of the lips, or done.
int32_t afterMeal(Task* c, MopiBehaviorState& b) {
    switch (b.subState) {
    case 11:
        if (--b.timerB > 0) break;
        // The second draw applies to the remaining 40 percent: about 8 percent play motion 82 and
        // 32 percent finish at once. The lick returns here through sub-state 12 with a new timer,
        // so it can repeat.
        if (Random01() < 0.6f) {
            AL_SetMotion(c, 169);
            b.timerA = b.timerB = b.timerC = 0;
            AL_SetEyesKind(c, kEyesEating);
            AL_SetMouthKind(c, 2);
            sound(c, 1182);
            b.subState = 12;
        } else if (Random01() < 0.2f) {
            AL_SetMotion(c, 82);
            b.subState = 13;
        } else {
            AL_ResetBehaviorTimer(c);
            return kBehaviorFinished;
        }
        break;
    case 12:
        if (AL_IsMotionEnd(c)) {
            AL_SetMotion(c, 168);
            b.subState = 11;
            b.timerB = upTo(Random01(), 181, 60);
            AL_SetEyesKind(c, 0);
            AL_SetMouthKind(c, 3);
        }
        break;
    default:
        if (AL_IsMotionHold(c)) {
            AL_ResetBehaviorTimer(c);
            return kBehaviorFinished;
        }
        break;
    }
    return kBehaviorContinue;
}

// The walk toward a point or the watched target: eyes set, a walking
// motion once it is under way, a push along its heading every frame.
int32_t walkOn(Task* c, bool watched, uint32_t motion) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetEyesKind(c, kEyesEating);
        b.timerC = 1800;
        b.subState = 1;
    }
    if (b.subState == 1 && b.framesRun > 30) {
        AL_SetMotion(c, motion);
        b.subState = 2;
    }
    const float distance = watched ? AL_GetWorldTargetDistance(c) : AL_GetTargetDistance(c);
    // A negative distance means there is no target. It must be caught before the reach test below,
    // which would take -1 for an arrival. Timer C also ends a walk that has not arrived within
    // 1800 frames.
    if (distance < 0.0f || --b.timerC <= 0) {
        AL_SetBehavior(c, AL_BehaviorThink);
        return kBehaviorContinue;
    }
    if (distance < kReach) return kBehaviorFinished;
    if (watched) AL_TurnToWorldTarget(c, 384);
    else AL_TurnToTarget(c, 384);
    AL_SetVelocityByAngle(c, c->work->rotation.y, kWalkPush);
    // The motion's rate follows the real ground speed: 0.44 / 0.044 * 0.1 = 1, and a creature that
    // is held up steps more slowly.
    if (const GardenMoveWork* m = AL_GetMoveWork(c))
        AL_SetMotionRate(c, std::hypot(m->velocity.x, m->velocity.z) / kWalkPush * 0.1f);
    return kBehaviorContinue;
}

int32_t lookAround(Task* c, bool longer) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 100, 15);
        b.value = Random01() >= 0.5f ? 1 : 0;
        // The longer form turns for at least 45 frames; the other can draw 0 and then finishes
        // after a single step.
        b.timerA = longer ? upTo(Random01(), 46, 45) : upTo(Random01(), 91, 0);
        b.subState = 1;
    }
    // 364 is about 2 degrees, with 65536 to the full turn, so 45 frames turn the creature about 90
    // degrees. The side was drawn once at the start and stays the same throughout.
    c->work->rotation.y += b.value != 0 ? 364 : -364;
    AL_SetMotionRate(c, 1.6f);
    return --b.timerA <= 0 ? kBehaviorFinished : kBehaviorContinue;
}

} // namespace

uint32_t AL_TurnToWorldTarget(Task* c, int32_t step) {
    Task* target = AL_GetWorldTargetTask(c);
    return target != nullptr ? AL_TurnToward(c, target, step) : 0;
}

// Callers must test for -1, the answer when there is no watched target, before comparing
// distances.
float AL_GetWorldTargetDistance(Task* c) {
    Task* target = AL_GetWorldTargetTask(c);
    return target != nullptr ? AL_TaskDistance(c, target) : -1.0f;
}

int32_t AL_BehaviorGoEatFruit(Task* c) {
    Task* fruit = AL_GetNearestSeenFruit(c);
    if (fruit == nullptr || AL_IsLinkedElsewhere(fruit, c)) return kBehaviorFinished;
    // The walk and the pickup both read this target, so it has to be set before they run.
    AL_SetWorldTarget(c, fruit);
    AL_SetBehavior(c, AL_BehaviorStandUp);
    AL_PushBehavior(c, AL_BehaviorPause120);
    AL_PushBehavior(c, AL_BehaviorGoToWatched);
    AL_PushBehavior(c, AL_BehaviorPickUpFruit);
    AL_PushBehavior(c, AL_BehaviorEat);
    return kBehaviorContinue;
}

int32_t AL_BehaviorPickUpFruit(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotion(c, 191);
        sound(c, 601, 0);
        b.timerC = 1800;
        b.subState = 1;
    } else if (b.subState == 1 && AL_IsMotionEnd(c)) {
        Task* fruit = AL_GetWorldTargetTask(c);
        // Another creature may have taken the fruit during the walk or the motion, so the link is
        // checked again just before grabbing.
        if (fruit != nullptr && !AL_IsLinkedElsewhere(fruit, c)) {
            AL_GrabItem(c, fruit);
            AL_SetHoldPoint(c);
        }
        b.subState = 2;
    } else if (b.subState == 2) {
        // Finishing requires the hold to succeed, so the meal does not start empty-handed. Without
        // a fruit in hand, timer C runs down and the routine is abandoned.
        if (AL_SetHoldPoint(c) && AL_IsMotionEnd(c)) return kBehaviorFinished;
    }
    return --b.timerC <= 0 ? kBehaviorAbandon : kBehaviorContinue;
}

int32_t AL_BehaviorEat(Task* c) {
    MopiBehaviorState& b = state(c);
    // The command is taken once here and handed on, because both the biting and the check for a
    // stolen fruit need it.
    const uint16_t heard = AL_TakeWorldCommand(c);
    if (b.subState >= 11) return afterMeal(c, b);
    meal(c, b, heard);
    // The meal may have just let go of the fruit. Returning here keeps the hold test below from
    // ending the routine before afterMeal has had its turn.
    if (b.subState >= 11) return kBehaviorContinue;
    if (AL_SetHoldPoint(c)) return kBehaviorContinue;
    // The hold has failed. Only a fruit taken by the player hurts the creature's feelings; any
    // other loss simply ends the meal.
    if (heard == kCommandTakenByPlayer) {
        AL_ChangeAffection(c, -1, 0);
        AL_AddEmotion(c, kEmotionAnger, 200);
        AL_AddEmotion(c, kEmotionSorrow, 200);
        AL_CloseSkillGauge(c);
    }
    return kBehaviorFinished;
}

int32_t AL_BehaviorPause120(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetExpression(c, 1, 180);
        b.timerC = 1800;
        b.subState = 1;
    }
    if (b.framesRun > 120) return kBehaviorFinished;
    if (--b.timerC <= 0) AL_SetBehavior(c, AL_BehaviorThink);
    return kBehaviorContinue;
}

int32_t AL_BehaviorTurnToTarget(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 100, 15);
        b.subState = 1;
    }
    // 182 is about one degree, close enough to count as facing the target.
    return AL_TurnToTarget(c, 512) < 182 ? kBehaviorFinished : kBehaviorContinue;
}

int32_t AL_BehaviorGoToTarget(Task* c) {
    return walkOn(c, false, AL_GetStatTimes3(c, 2) < 150 ? 115 : 100);
}

int32_t AL_BehaviorGoToWatched(Task* c) { return walkOn(c, true, 100); }

int32_t AL_BehaviorTurnToWatched(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 100, 15);
        b.timerA = 90;
        b.subState = 1;
    }
    AL_TurnToWorldTarget(c, 512);
    // Runs for a fixed 90 frames whatever the angle, so it also ends when the watched target is
    // gone.
    return --b.timerA <= 0 ? kBehaviorFinished : kBehaviorContinue;
}

int32_t AL_BehaviorLookAroundA(Task* c) { return lookAround(c, true); }
int32_t AL_BehaviorLookAroundB(Task* c) { return lookAround(c, false); }

/*
 * Runs a creature's behaviour while the player carries, drops, hits, pets or calls it, and as it
 * leaves the egg. Check functions look for a flag or a touch and switch the creature to a
 * behaviour, which then runs a frame at a time and returns continue or finished. The routines
 * share one state block per creature: subState 0 is the setup step, the later values are phases,
 * and timerA and timerB mean whatever the running routine needs. Held routines all pass through
 * AL_HeldStep, which notices the release and picks what follows. Thrown, hit and hatch landing
 * share one flight and landing sequence.
 */
#include "garden/creature/held.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/q702/q702.h"
#include "characters/ryn/ryn.h"
#include "characters/torvy/torvy.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/emotions.h"
#include "garden/creature/evolution.h"
#include "garden/creature/face.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/moods.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/skill_gauge.h"
#include "garden/creature/sleep.h"
#include "garden/items/item_table.h"
#include "garden/items/fruit_hats.h"
#include "host/trace.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

constexpr int32_t kQuarterTurn = 16384;
constexpr int32_t kMoodPeriod = 600;

MopiBehaviorState& state(Task* c) { return AL_GetMopiWork(c)->behaviour; }
// For r in [0, 1) the result runs from plus to plus + times - 1, as the cast truncates: upTo(r,
// 181, 200) gives 200 to 380.
int32_t upTo(float r, float times, int32_t plus) { return plus + static_cast<int32_t>(r * times); }
TaskWork* playerWork() { return PlayerTasks[0] != nullptr ? PlayerTasks[0]->work : nullptr; }
bool held(Task* c) { return (c->work->flags & kMopiHeldByPlayer) != 0; }
bool onGround(Task* c) { return (c->work->flags & kWorkOnGround) != 0; }
// Held routines clear this flag in their setup, and release sets it again whichever way the
// creature is let go.
void clearBit3(Task* c) { AL_GetMopiWork(c)->flags &= ~kMopiCollision; }

MopiCharacterRecord& characterRecord(Task* c) {
    return AL_GetMopiRecord(c)->characters[AL_GardenCharacterIndex()];
}

// With both traits at 0 the gain is 2n. Higher aggressive or calm values shrink it: n = 10,
// aggressive 100 and calm -100 give 2000 / 300 + 4000 / 300 = 6 + 13 = 19.
void raiseRelation(Task* c, int32_t n) {
    MopiCharacterRecord& ch = characterRecord(c);
    const int32_t gain = (300 - AL_GetEmotion(c, kTraitAggressive)) * n / 300 +
                         (300 - AL_GetEmotion(c, kTraitCalm)) * n / 300;
    // The clamp works on the int sum before the cast, so a large gain stops at 200 instead of
    // wrapping in the uint8_t.
    ch.relation = static_cast<uint8_t>(std::clamp(ch.relation + gain, 0, 200));
}

void stopMoving(Task* c) {
    AL_ClearMoveVelocity(c);
    AL_ClearMoveAccel(c);
}

// The character's putting-down action; characters 1 and 4 always throw.
bool puttingDown(const TaskWork* player) {
    // Characters share tests here: Zibex uses Torvy's and Gub uses Q702's. A false result sends
    // release to its throwing branch.
    switch (CurrentCharacter) {
    case Character::Zibex:
    case Character::Torvy: return IsTorvyInAction22(player) != 0;
    case Character::Brakklod: return IsQ702InAction28(player) != 0;
    case Character::Ryn: return IsRynInAction24(player) != 0;
    case Character::Q702:
    case Character::Gub: return IsQ702InAction16(player) != 0;
    default: return false;
    }
}

// Let go by the player: a fall with a small push while control is off,
// else set down or thrown along the player's facing.
void release(Task* c) {
    // Done before the branches, so the gauge closes however the creature leaves the player's
    // hands.
    AL_CloseSkillGauge(c);
    GardenMoveWork* m = AL_GetMoveWork(c);
    TaskWork* player = playerWork();
    if (!IsControlEnabled()) {
        Vec3 v = m != nullptr ? Vec3{m->velocity.x, 0.0f, m->velocity.z} : Vec3{};
        const float l = std::hypot(v.x, v.z);
        // Keeps only the horizontal direction; the length test avoids dividing by zero when it
        // isn't moving. A velocity of x 3, z 4 has length 5 and becomes 0.6, 0.8, so the push
        // below is 0.12, 0.87, 0.16. With no horizontal motion it just hops straight up.
        if (l != 0.0f) v = {v.x / l, 0.0f, v.z / l};
        c->work->position.y += 2.0f;
        AL_SetMoveVelocity(c, {v.x * 0.2f, 0.87f, v.z * 0.2f});
        AL_SetBehavior(c, AL_BehaviorStandStill);
    } else if (player != nullptr && puttingDown(player)) {
        stopMoving(c);
        if (m != nullptr) m->holdSide = 0;
        AL_SetBehavior(c, AL_BehaviorThink);
    } else {
        // Player and creature yaw run in opposite senses, a quarter turn apart. Player yaw 0 gives
        // heading 16384, a quarter of the 65536 turn, so the throw below is 1.2 along x and 0
        // along z; player yaw 16384 gives heading 0 and a throw along z. The sine of heading plus
        // a quarter turn serves as the cosine.
        const int32_t heading = kQuarterTurn - (player != nullptr ? player->rotation.y : 0);
        c->work->rotation.y = heading;
        c->work->position.y += 1.0f;
        AL_SetMoveVelocity(c, {kvSin(heading) * 1.2f, 0.87f, kvSin(heading + kQuarterTurn) * 1.2f});
        AL_ClearMoveAccel(c);
        if (m != nullptr) m->holdSide = heading;
        AL_SetBehavior(c, AL_BehaviorThrown);
        if (host::trace::enabled())
            host::trace::event("garden", "thrown " + std::to_string(c->worldEntry != nullptr ? c->worldEntry->slot : -1));
    }
    // Undoes clearBit3 from the held routines. It follows all three branches, so each kind of
    // release gets it.
    AL_GetMopiWork(c)->flags |= kMopiCollision;
}

// Every 600 frames held, hunger sours the mood; an unhappy creature at full
// hunger in a garden makes the player let it go.
void moodDrift(Task* c) {
    MopiBehaviorState& b = state(c);
    // The count must pass 600, so the check below runs on the 601st call and then starts over.
    if (++b.timerB <= kMoodPeriod) return;
    b.timerB = 0;
    const int32_t hunger = AL_GetEmotion(c, kNeedHunger);
    const MopiBehavior current = AL_GetCurrentBehavior(c);
    // At most one branch runs per period, so the mood sinks a step at a time. A happy creature
    // with hunger 10000 first turns neutral, a period later unhappy, and only the period after
    // that is it let go. The sleeping routine matches no branch.
    if (hunger >= 10000 && current == AL_BehaviorHeldUnhappy && IsGardenProper(AL_GetCurrentStage())) {
        ReleasePlayerHeldObject(0);
        AL_CloseSkillGauge(c);
        AL_SetBehavior(c, AL_BehaviorThink);
    } else if (hunger > 8000 && current == AL_BehaviorHeldNeutral) {
        AL_SetBehavior(c, AL_BehaviorHeldUnhappy);
    } else if (hunger > 5000 && current == AL_BehaviorHeldHappy) {
        AL_SetBehavior(c, AL_BehaviorHeldNeutral);
    }
}

// A posed held behaviour: a new pose each time timer A runs out.
int32_t posed(Task* c, void (*pose)(Task*, MopiBehaviorState&)) {
    // subState flips between 0, choose a pose, and 1, hold it. A timer of N is tested at N, N - 1
    // and so on down to 0, so the pose lasts N + 1 further calls before subState returns to 0.
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        clearBit3(c);
        pose(c, b);
        b.subState = 1;
    } else if (b.timerA-- < 1) {
        b.subState = 0;
    }
    // Last on purpose: it may switch the behaviour, and a write to b after that would land in the
    // state of the next one.
    AL_HeldStep(c);
    return kBehaviorContinue;
}

void happyPose(Task* c, MopiBehaviorState& b) {
    AL_SetEyesKind(c, 4);
    AL_SetMouthKind(c, Random01() >= 0.5f ? 3 : 5);
    // A second draw, separate from the mouth's. A quarter of the time motion 260 plays with the
    // default face, overriding the eyes and mouth just set, for 200 to 380 frames.
    const float r = Random01();
    if (r < 0.25f) {
        AL_SetMotion(c, 260);
        AL_SetEyesDefault(c);
        AL_SetMouthDefault(c);
        b.timerA = upTo(Random01(), 181, 200);
        return;
    }
    // The thresholds are cumulative: 261, 262 and 264 get 15% each and 266 the remaining 30%. A
    // draw of 0.6 picks 264.
    AL_SetMotion(c, r < 0.4f ? 261 : r < 0.55f ? 262 : r < 0.7f ? 264 : 266);
    b.timerA = upTo(Random01(), 181, 140);
}

void unhappyPose(Task* c, MopiBehaviorState& b) {
    AL_SetEyesKind(c, 1);
    AL_SetMouthKind(c, 4);
    // Motion 260 with the default face has a 30% share, 268 has 20%, and 269 to 273 have 10% each.
    // Either way the pose is timed for 100 to 240 frames.
    const float r = Random01();
    if (r < 0.3f) {
        AL_SetMotion(c, 260);
        AL_SetEyesDefault(c);
        AL_SetMouthDefault(c);
    } else {
        AL_SetMotion(c, r < 0.5f ? 268 : r < 0.6f ? 269 : r < 0.7f ? 270 : r < 0.8f ? 271 : r < 0.9f ? 272 : 273);
    }
    b.timerA = upTo(Random01(), 141, 100);
}

// Thrown, knocked over or out of a broken egg: it flies, lands, recovers.
int32_t flight(Task* c, bool landed) {
    // The caller must have set subState to 1 after its own setup. Phase 1 waits for the ground,
    // phase 2 lies there for 180 to 300 frames and then reports finished. timerA counts only in
    // phase 2, so time in the air costs nothing.
    MopiBehaviorState& b = state(c);
    if (b.subState == 1 && landed) {
        AL_SetMotionBlend(c, 162, 15);
        b.timerA = upTo(Random01(), 121, 180);
        AL_SetExpression(c, 5, 150);
        // AL_BehaviorHit may have been tumbling the body; without this reset it would lie at
        // whatever pitch it landed with.
        AL_GetMopiWork(c)->bodyPitch = 0;
        b.subState = 2;
    } else if (b.subState == 2 && b.timerA-- < 1) {
        return kBehaviorFinished;
    }
    return kBehaviorContinue;
}

void faceFlight(Task* c) {
    // Yaw 0 points along +z and a full turn is 65536, hence atan2(x, z): motion purely along +x
    // gives about 16384. With no horizontal velocity there is no direction to face, so the yaw is
    // kept.
    if (const GardenMoveWork* m = AL_GetMoveWork(c))
        if (m->velocity.x != 0.0f || m->velocity.z != 0.0f)
            c->work->rotation.y = static_cast<int32_t>(std::atan2(m->velocity.x, m->velocity.z) * 65536.0f /
                                                       (2.0f * 3.14159265f));
    AL_SetEyesKind(c, 1);
    AL_SetExpression(c, 5, 150);
}

void shaken(Task* c) {
    // Each emotion gets its own draw, adding 50 to 149.
    for (int32_t e : {kEmotionAnger, kEmotionSorrow, kEmotionFear, kEmotionSurprise, kEmotionPain})
        AL_AddEmotion(c, e, static_cast<int32_t>(Random01() * 100.0f + 50.0f));
}

// A worn hat of any kind, egg-shell hats included, falls off where a hat
// slot of the garden's list is free.
void dropWornHat(Task* c) {
    MopiRecord* r = AL_GetMopiRecord(c);
    // 0 means no hat, and values from kHatInfoCount up are ignored.
    if (r->wornHat == 0 || r->wornHat >= kHatInfoCount) return;
    SavedItemEntry* slot = AL_FindFreeSavedItemSlot(kWorldKindHat);
    // With no free slot the hat stays on, so it isn't lost; a later call can try again.
    if (slot == nullptr) return;
    const GardenMoveWork* m = AL_GetMoveWork(c);
    const Vec3 v = m != nullptr ? m->velocity : Vec3{};
    // The hat starts with the creature's own velocity, so callers set that first. wornHat is
    // cleared only once the item has been made.
    AL_CreateItemKind9(r->wornHat, &c->work->position, static_cast<int32_t>(Random01() * 65536.0f), &v, slot);
    r->wornHat = 0;
}

int32_t hatchMotion(Task* c, uint32_t motion) {
    MopiBehaviorState& b = state(c);
    // The first call starts the motion and returns without asking for its end; that test begins on
    // the next call.
    if (b.subState == 0) {
        AL_SetMotionBlend(c, motion, 15);
        b.subState = 1;
        return kBehaviorContinue;
    }
    return AL_IsMotionEnd(c) ? kBehaviorFinished : kBehaviorContinue;
}

} // namespace

// Compares routine addresses. A new held routine must be listed here, or AL_CheckPickedUp would
// fire again while it runs and throw the creature back to AL_BehaviorHeldStart.
bool AL_IsHeldBehavior(MopiBehavior r) {
    return r == AL_BehaviorHeldStart || r == AL_BehaviorHeldHappy || r == AL_BehaviorHeldNeutral ||
           r == AL_BehaviorHeldUnhappy || r == AL_BehaviorHeldAsleep;
}

int32_t AL_CheckPickedUp(Task* c) {
    if (!held(c) || AL_IsHeldBehavior(AL_GetCurrentBehavior(c))) return 0;
    TaskWork* player = playerWork();
    const int32_t playerYaw = player != nullptr ? player->rotation.y : 0;
    if (GardenMoveWork* m = AL_GetMoveWork(c)) {
        // The player's yaw is added here and subtracted again in AL_HeldStep, so the creature
        // turns with the player. Creature yaw 10000 and player yaw 5000 store 11000, which shows
        // as 6000 until the player turns.
        m->holdHeading = static_cast<int32_t>(static_cast<Angle>(c->work->rotation.y - 4000 + playerYaw));
        // Which way it faced when picked up decides the side it settles on; AL_HeldStep eases
        // holdHeading toward that value.
        const bool away = AngleAbsDiff(c->work->rotation.y, AL_GetPlayerYaw(c, 0)) > kQuarterTurn;
        m->holdSide = away ? 16384 : 49152;
    }
    stopMoving(c);
    AL_SetBehavior(c, AL_BehaviorHeldStart);
    AL_OpenSkillGaugeInGarden(c);
    if (host::trace::enabled())
        host::trace::event("garden", "held " + std::to_string(c->worldEntry != nullptr ? c->worldEntry->slot : -1));
    return 1;
}

int32_t AL_BehaviorHeldStart(Task* c) {
    if (AL_GetEmotion(c, kNeedSleepDepth) <= 500) {
        // Lasts one frame as a chooser: affection 51 and up is happy, -50 to 50 neutral, below
        // that unhappy. It is read before the gain below, so this pick-up's own point doesn't
        // affect the choice.
        const int32_t affection = characterRecord(c).affection;
        AL_SetBehavior(c, affection >= 51 ? AL_BehaviorHeldHappy
                          : affection < -50 ? AL_BehaviorHeldUnhappy : AL_BehaviorHeldNeutral);
        // AL_HeldStep adds to relax on each held frame, so picking it up again earns nothing until
        // relax has dropped below 10.
        if (AL_GetEmotion(c, kEmotionRelax) < 10) AL_ChangeAffection(c, 1, 0);
    } else {
        AL_SetBehavior(c, AL_BehaviorHeldAsleep);
    }
    clearBit3(c);
    // Must follow the choice of mood: if the player has already let go, release replaces that
    // choice with its own behaviour.
    AL_HeldStep(c);
    return kBehaviorContinue;
}

int32_t AL_BehaviorHeldNeutral(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        clearBit3(c);
        AL_SetMotion(c, 260);
        b.subState = 1;
    }
    AL_HeldStep(c);
    return kBehaviorContinue;
}

int32_t AL_BehaviorHeldHappy(Task* c) { return posed(c, happyPose); }
int32_t AL_BehaviorHeldUnhappy(Task* c) { return posed(c, unhappyPose); }

// Being carried wakes it slowly. Sleep depth falls by 2 a call, so from 600 it takes 300 calls if
// nothing else changes it. timerA counts up here, only to renew the expression.
int32_t AL_BehaviorHeldAsleep(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        clearBit3(c);
        AL_SetMotion(c, 260);
        AL_SetEyesKind(c, 9);
        AL_SetExpression(c, 5, 360);
        b.timerA = 0;
        b.subState = 1;
    } else if (++b.timerA >= 401) {
        b.timerA = 0;
        AL_SetExpression(c, 5, 360);
    }
    AL_AddEmotion(c, kNeedSleepDepth, -2);
    // Finishing while still held leaves no held routine running, so AL_CheckPickedUp can fire
    // again; AL_BehaviorHeldStart then picks a waking mood, as the depth is no longer above 500.
    if (AL_GetEmotion(c, kNeedSleepDepth) <= 0) return kBehaviorFinished;
    AL_HeldStep(c);
    return kBehaviorContinue;
}

int32_t AL_HeldStep(Task* c) {
    GardenMoveWork* m = AL_GetMoveWork(c);
    // While it stays held, stopMoving below wipes this out. On the frame of release it survives
    // only in the branch for control being off, since the other two clear the acceleration.
    if (m != nullptr) m->acceleration.y -= m->gravity;
    AL_AddEmotion(c, kEmotionRelax, 200);
    if (!held(c)) {
        release(c);
        return 1;
    }
    TaskWork* player = playerWork();
    if (m != nullptr) {
        // Shows the stored heading first and eases it afterwards, so each step of the turn appears
        // a frame later.
        c->work->rotation.y = m->holdHeading - (player != nullptr ? player->rotation.y : 0);
        m->holdHeading = static_cast<int32_t>(static_cast<Angle>(AngleApproach(m->holdHeading, m->holdSide, 2048)));
    }
    stopMoving(c);
    // After the carrying work, as it may change the behaviour or make the player let go.
    moodDrift(c);
    return 0;
}

int32_t AL_BehaviorThrown(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        faceFlight(c);
        AL_SetMotionBlend(c, 274, 15);
        AL_ChangeAffection(c, -5, 0);
        raiseRelation(c, 10);
        shaken(c);
        b.subState = 1;
        // Leaves before the ground test, so a ground flag still set from before the throw can't
        // count as a landing on the first frame.
        return kBehaviorContinue;
    }
    const GardenMoveWork* m = AL_GetMoveWork(c);
    // Only in the air, not while lying after the landing. It may run on several frames against a
    // wall, but once the hat is off dropWornHat returns at once.
    if (b.subState == 1 && m != nullptr && (m->state & kMoveTouchingWall)) dropWornHat(c);
    return flight(c, onGround(c));
}

// Never reports finished; it stands until something else switches the behaviour.
int32_t AL_BehaviorStandStill(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotion(c, 0);
        clearBit3(c);
        b.subState = 1;
    }
    return kBehaviorContinue;
}

int32_t AL_BehaviorHit(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        faceFlight(c);
        // The motion is kept in value because later frames need it: only 62 tumbles.
        b.value = Random01() >= 0.5f ? 274 : 62;
        AL_SetMotionBlend(c, b.value, 15);
        AL_ChangeAffection(c, -30, 0);
        raiseRelation(c, 50);
        shaken(c);
        b.subState = 1;
        return kBehaviorContinue;
    }
    // 1024 a frame is a full turn in 64 frames, and flight levels the body again on landing.
    if (b.subState == 1 && b.value == 62) AL_GetMopiWork(c)->bodyPitch += 1024;
    return flight(c, onGround(c));
}

int32_t AL_BehaviorHatchA(Task* c) { return hatchMotion(c, 209); }
int32_t AL_BehaviorHatchB(Task* c) { return hatchMotion(c, 208); }

int32_t AL_BehaviorHatchLanding(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 274, 15);
        faceFlight(c);
        b.subState = 1;
        return kBehaviorContinue;
    }
    return flight(c, onGround(c));
}

// A chain of phases: wait 20 to 80 frames, react, play motion 100, turn to the player, perhaps
// play motion 495, wait again, then follow.
int32_t AL_BehaviorComeToPlayer(Task* c) {
    MopiBehaviorState& b = state(c);
    switch (b.subState) {
    case 0:
        b.timerA = upTo(Random01(), 61, 20);
        AL_SetMotionBlend(c, 0, 10);
        b.subState = 1;
        break;
    case 1:
        if (b.timerA-- > 0) break;
        AL_SetMotionBlend(c, Random01() >= 0.5f ? 3 : 241, 10);
        AL_SetExpression(c, 3, 180);
        b.timerA = upTo(Random01(), 61, 20);
        b.subState = 2;
        break;
    case 2:
        if (b.timerA-- > 0) break;
        AL_SetMotionBlend(c, 100, 10);
        b.subState = 3;
        break;
    case 3:
        if (AL_TurnToPlayer(c, 0, 768) >= 256) break;
        AL_SetExpression(c, 1, 60);
        // Set before the branch, but counted down only in the last phase, so the wait keeps its
        // full length even when motion 495 plays first.
        b.timerA = upTo(Random01(), 61, 20);
        if (Random01() < 0.7f) {
            AL_SetMotionBlend(c, 495, 10);
            AL_SetEyesKind(c, 4);
            b.subState = 4;
        } else {
            b.subState = 5;
        }
        break;
    case 4:
        if (AL_IsMotionEnd(c)) b.subState = 5;
        break;
    default:
        if (b.timerA-- <= 0) AL_SetBehavior(c, AL_BehaviorFollowPlayer);
        break;
    }
    return kBehaviorContinue;
}

int32_t AL_BehaviorFollowPlayer(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        const float r = Random01();
        AL_SetMotionBlend(c, r < 0.2f ? 118 : r < 0.6f ? 119 : 106, 10);
        AL_SetEyesKind(c, 4);
        AL_SetMouthKind(c, Random01() < 0.4f ? 1 : 3);
        AL_SetExpression(c, 4, 120);
        b.subState = 1;
    }
    // Refreshed each frame because the player moves. With no player task the last target stays.
    if (const TaskWork* p = playerWork()) AL_SetMoveTarget(c, p->position);
    // One chance in ten, once every 100 frames: on average a rest per 1000 frames of following.
    if (b.framesRun % 100 == 99 && Random01() < 0.1f) {
        AL_SetBehavior(c, AL_BehaviorFollowRest);
        return kBehaviorContinue;
    }
    // The distance is squared, so 64 means closer than 8 units.
    if (AL_HorizontalDistanceToTargetSq(c) < 64.0f) return kBehaviorFinished;
    AL_TurnToTarget(c, 256);
    // Speed is set only on the ground, so a fall isn't steered. The stat raises the base of 0.05:
    // a value of 5000 gives 0.05 x 1.5 = 0.075.
    if (const GardenMoveWork* m = AL_GetMoveWork(c); m != nullptr && (m->state & kMoveOnGround))
        AL_SetVelocityByAngle(c, c->work->rotation.y,
                              0.05f * (1.0f + 0.0001f * static_cast<float>(AL_GetStatTimes3(c, 2))));
    return kBehaviorContinue;
}

// A pause on the way: it slows, looks tired, gets up and resumes the
// routine it paused (the walk or the following).
int32_t AL_BehaviorFollowRest(Task* c) {
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetMotionBlend(c, 162, 15);
        b.timerA = 0;
        b.subState = 1;
    }
    // Counts from the first call on: the tired face comes at 61 and the getting-up motion at 361.
    // Until then it creeps on at 0.055; after that no speed is set here.
    ++b.timerA;
    if (b.subState == 1) {
        if (b.timerA == 61) {
            AL_SetExpression(c, 5, 240);
            AL_SetEyesKind(c, 1);
        }
        if (const GardenMoveWork* m = AL_GetMoveWork(c); m != nullptr && (m->state & kMoveOnGround))
            AL_SetVelocityByAngle(c, c->work->rotation.y, 0.055f);
        if (b.timerA > 60 + 300) {
            AL_SetMotionBlend(c, 163, 15);
            b.subState = 2;
        }
    } else if (AL_IsMotionEnd(c)) {
        AL_RestartPreviousBehavior(c);
    }
    return kBehaviorContinue;
}

namespace {

constexpr int32_t kHandClass = 2;
constexpr uint16_t kAttackKind = 1;

// The task of the given collision kind that hit the creature this pass.
TaskWork* hitterOfKind(Task* c, uint16_t kind) {
    // Slots are read in order up to the first -1, which ends the list, and the first match wins.
    // Entries without a task or collision data are skipped.
    const CollisionInfo* info = c->work->collision;
    if (info == nullptr) return nullptr;
    for (const CollisionHitSlot& s : info->hits) {
        if (s.otherEntry == -1) break;
        if (s.other != nullptr && s.other->collision != nullptr && s.other->collision->kind == kind) return s.other;
    }
    return nullptr;
}

} // namespace

int32_t AL_CheckPetted(Task* c) {
    // Petted is excluded so that a resting hand doesn't restart the routine each frame.
    const MopiBehavior now = AL_GetCurrentBehavior(c);
    if (now == AL_BehaviorPetted || now == AL_BehaviorSleep || now == AL_BehaviorSorrowA ||
        now == AL_BehaviorSorrowB || now == AL_BehaviorSorrowC)
        return 0;
    if (!(c->work->flags & kWorkHit) || AL_GetHitTask(c, 1, kHandClass) == nullptr) return 0;
    AL_SetBehavior(c, AL_BehaviorPetted);
    return 1;
}

int32_t AL_CheckKnockedOver(Task* c) {
    const MopiBehavior now = AL_GetCurrentBehavior(c);
    if (now == AL_BehaviorHit || now == AL_BehaviorEvolve || now == AL_BehaviorDeath) return 0;
    if (!(c->work->flags & kWorkDamaged)) return 0;
    // Cleared before the hitter is looked up, so damage from another kind of object is used up
    // here and not tested again next frame.
    c->work->flags &= static_cast<uint16_t>(~kWorkDamaged);
    const TaskWork* by = hitterOfKind(c, kAttackKind);
    if (by == nullptr) return 0;
    float dx = by->position.x - c->work->position.x, dz = by->position.z - c->work->position.z;
    const float l = std::hypot(dx, dz);
    // dx and dz point at the attacker, and the minus signs below send the creature the other way.
    // An attacker at x +3, z +4 gives -0.48, 1.5, -0.64. If both stand on the same spot it flies
    // straight up.
    if (l != 0.0f) {
        dx /= l;
        dz /= l;
    }
    AL_SetMoveVelocity(c, {-0.8f * dx, 1.5f, -0.8f * dz});
    AL_SetBehavior(c, AL_BehaviorHit);
    // After AL_SetMoveVelocity, so the hat flies off with the blow.
    dropWornHat(c);
    return 1;
}

int32_t AL_BehaviorPetted(Task* c) {
    MopiBehaviorState& b = state(c);
    const uint16_t posture = AL_GetMotionPosture(c);
    switch (b.subState) {
    case 0:
        AL_SetCollisionEntry1Attr70(c);
        AL_SetMotionBlend(c, posture == 1 || posture == 3 ? 62 : posture == 2 ? 42 : 0, 20);
        if (AL_GetEmotion(c, kEmotionRelax) < 10) AL_ChangeAffection(c, 1, 0);
        b.subState = 1;
        break;
    case 1:
        if (!AL_IsMotionEnd(c)) break;
        // A creature still deeply asleep goes back to sleep instead of enjoying the petting.
        if (AL_GetEmotion(c, kNeedSleepDepth) > 500) {
            AL_SetBehavior(c, AL_BehaviorSleep);
            break;
        }
        if (posture == 1 || posture == 2) AL_SetMotionBlend(c, Random01() >= 0.5f ? 66 : 65, 20);
        else AL_SetMotionBlend(c, Random01() >= 0.5f ? 255 : 253, 20);
        b.timerA = 10;
        b.timerB = 0;
        b.subState = 2;
        break;
    case 2:
        ++b.timerB;
        if (AL_GetEmotion(c, kEmotionRelax) > 100) {
            AL_SetEyesKind(c, 3);
            AL_SetMouthKind(c, 3);
        }
        if (b.timerB > 3) AL_AddEmotion(c, kEmotionRelax, 1);
        if (b.timerA > 0) --b.timerA;
        // Two ways out: the motion ends with at least 10 frames passed, or the hand leaves
        // earlier. The first is tested first, so it wins when both happen on one frame.
        if (AL_IsMotionEnd(c) && b.timerA <= 0) {
            AL_DisableBodyCollision(c);
            b.timerB = 0;
            b.subState = 3;
        } else if (AL_GetHitTask(c, 1, kHandClass) == nullptr) {
            AL_SetMotionBlend(c, posture == 1 ? 12 : 1, 20);
            b.timerB = 0;
            b.subState = 4;
        }
        break;
    case 3:
        if (++b.timerB > 10) return kBehaviorFinished;
        break;
    default:
        // The hand left early: after 14 idle calls relax drains by 1 a call until it is below 10.
        // From 59 that takes 50 more calls, if nothing else changes it.
        if (++b.timerB > 14) AL_AddEmotion(c, kEmotionRelax, -1);
        if (b.timerB > 14 && AL_GetEmotion(c, kEmotionRelax) < 10) return kBehaviorFinished;
        break;
    }
    return kBehaviorContinue;
}

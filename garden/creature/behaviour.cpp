/*
 * Decides what a creature does next. AL_SelectBehavior refreshes what the creature sees, then runs
 * the candidate table in order against one running best score; a scorer that wins records its
 * routine and followers in the shared Chosen, which is finally turned into the current behaviour
 * and its queue. AL_CheckBehaviorInterrupts works beside this and replaces the current behaviour
 * when water, a calling player, a touched item or handling demands it. Chosen serves the whole
 * file, so one creature's selection has to finish before another begins.
 */
#include "garden/creature/behaviour.h"

#include <cmath>
#include <string>

#include "characters/brakklod/brakklod.h"
#include "characters/gub/gub.h"
#include "characters/q702/q702.h"
#include "characters/ryn/ryn.h"
#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/world_registry.h"
#include "garden/creature/courtship.h"
#include "garden/creature/eating.h"
#include "garden/creature/emotions.h"
#include "garden/creature/evolution.h"
#include "garden/creature/face.h"
#include "garden/creature/markers.h"
#include "garden/creature/performances.h"
#include "garden/creature/pictures.h"
#include "garden/creature/play.h"
#include "garden/creature/held.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/moods.h"
#include "garden/creature/skill_gauge.h"
#include "garden/creature/sleep.h"
#include "garden/creature/touch.h"
#include "garden/creature/motion.h"
#include "garden/creature/movement.h"
#include "garden/creature/needs.h"
#include "garden/creature/water.h"
#include "garden/items/fruit_hats.h"
#include "host/trace.h"
#include "player/collision/hit_queries.h"
#include "player/player_slots.h"

namespace {

// Countdowns the selection reads.
constexpr uint16_t kCountdownCompanyGreet = 2, kCountdownCompanyNear = 0, kCountdownToys = 8,
                   kCountdownFood = 14, kCountdownDrowsy = 15;
constexpr uint16_t kInWaterThisStay = kMopiInWaterThisStay, kBelowSurface = kMopiBelowSurface;
// A best score of 1.0 shuts out the later candidates that ask gated(); the others still run, but
// must beat it.
constexpr float kGate = 1.0f;
// The full value is the threshold for toys and play; touched markers and spots use half of it.
constexpr int32_t kBoredom = 2000;

// What the selection has chosen so far, by name: the behaviours of later
// work are chosen and traced, and the creature idles again until they exist.
struct Choice {
    const char* name;
    MopiBehavior routine;
    Task* turnTo = nullptr; // what a winning turn faces, set as the move target once chosen
    MopiBehavior then[4] = {nullptr, nullptr, nullptr, nullptr}; // queued after the routine
    bool started = false; // a starter already set the routine going
};
// Emptied at the start of a selection and overwritten by each win, so at the end it describes the
// last winner.
Choice Chosen;
// Holds the pointers without copying the text, so the names must outlive the selection; those
// passed here are string literals.
const char* LastChosen[64];

int32_t emotion(Task* c, int32_t index) { return AL_GetEmotion(c, index); }
float ramp(int32_t v, int32_t t) { return AL_ScoreAboveThreshold(v, t); }
// Takes a random number whether or not the score goes on to win, so moving or skipping a candidate
// shifts the draws of those after it.
float rnd(float s) {
    AL_RandomizeScore(&s);
    return s;
}
// True while the gate is still open, that is, while the candidate may compete.
bool gated(const float* best) { return *best < kGate; }
MopiRecord* recordOf(Task* c) { return AL_GetMopiRecord(c); }
bool isStill(Task* c) { return AL_IsStopped(c) != 0; }
Task* touched(Task* c, int32_t classByte) { return AL_GetHitTask(c, 1, classByte); }

// A win: the score beats the best so far; the best becomes `set` (the
// score itself when negative).
bool win(float* best, float score, const char* name, MopiBehavior routine = nullptr, float set = -1.0f) {
    // A tie stays with the earlier candidate, and a score that is not a number loses.
    if (!(score > *best)) return false;
    *best = set < 0.0f ? score : set;
    // Replacing the whole struct also drops the earlier winner's turn target, followers and
    // started mark. Scorers therefore add theirs after win() returns true.
    Chosen = {name, routine};
    return true;
}

int32_t slotOf(Task* c) { return c->worldEntry != nullptr ? c->worldEntry->slot : -1; }

void traceChoice(Task* c, const char* name) {
    const int32_t slot = slotOf(c);
    if (slot >= 0 && slot < 64) LastChosen[slot] = name;
    if (host::trace::enabled())
        host::trace::event("garden", "behaviour " + std::to_string(slot) + " " + name);
}

// ---- the candidates, in their order ----

void scoreDrowsy(Task* c, float* best) {
    MopiBehaviorState& b = AL_GetMopiWork(c)->behaviour;
    const int32_t v = emotion(c, kNeedSleepy);
    if (b.countdowns[kCountdownDrowsy] == 0 && v > 6000) {
        // Rises from 0 at 6000 towards 1 at 8000 and falls back to 0 at 9000: both 7000 and 8500
        // give 0.5. Above 8000 the nap candidate takes over.
        const float f = v < 8000 ? (v - 6000) / 2000.0f : (v < 9000 ? 1.0f - (v - 8000) / 1000.0f : 0.0f);
        win(best, rnd(0.99f * f), "AL_BehaviorDrowsy", AL_BehaviorDrowsy);
        // Restarted whether or not drowsiness won, so it competes now and then instead of at each
        // selection. Sleepiness 7000 with a draw of 0.5 gives 600 + 1200 * 0.8 = 1560; a sleepier
        // creature waits less.
        b.countdowns[kCountdownDrowsy] =
            static_cast<uint32_t>(600.0f + 1200.0f * (Random01() + (10000 - v) / 10000.0f));
    }
}

void scoreSleep(Task* c, float* best) {
    const int32_t v = emotion(c, kNeedSleepDepth);
    // Starts near 0.5 just above 500 instead of at 0, so even slight sleep depth competes
    // strongly.
    if (v > 500) win(best, rnd((ramp(v, 500) + 1.0f) * 0.5f), "AL_BehaviorSleep", AL_BehaviorSleep);
}

void scoreNap(Task* c, float* best) {
    const int32_t v = emotion(c, kNeedSleepy);
    const bool below = (AL_GetMopiWork(c)->behaviour.flags & kBelowSurface) != 0;
    if (!below && v > 8000) win(best, rnd(0.99f * ramp(v, 8000)), "AL_BehaviorNapStart", AL_BehaviorNapStart);
}

void scoreHunger(Task* c, float* best) {
    const MopiBehaviorState& b = AL_GetMopiWork(c)->behaviour;
    const int32_t v = emotion(c, kNeedHunger);
    // While the food countdown runs the creature looks for fruit. Once it is 0, a draw below 0.6
    // skips the search and leaves the plain hunger reactions further down.
    if (b.countdowns[kCountdownFood] != 0 || Random01() >= 0.6f) {
        Task* fruit = AL_GetNearestSeenFruit(c);
        // Fruit linked to another creature is left to it, and this selection then has no hunger
        // candidate.
        if (fruit == nullptr || AL_IsLinkedElsewhere(fruit, c)) return;
        // A fruit in the player's hands is begged for.
        const bool playerHolds = (fruit->work->flags & kItemHeldFlag) != 0;
        if (!win(best, rnd(0.99f * ramp(v, 5000)), playerHolds ? "AL_BehaviorBegApproach" : "AL_BehaviorGoEatFruit",
                 playerHolds ? AL_BehaviorBegApproach : AL_BehaviorGoEatFruit))
            return;
        // The move target is set after the win, so fruit that lost doesn't redirect the creature.
        if (playerHolds) Chosen.then[0] = AL_BehaviorBeg;
        else AL_SetMoveTarget(c, fruit->work->position);
        return;
    }
    win(best, rnd(0.85f * ramp(v, 5500)), "AL_BehaviorHungry", AL_BehaviorHungry);
    // From 9901 on, starving may replace the hungry behaviour just chosen if its randomized 1.0
    // scores higher.
    if (v >= 9901) win(best, rnd(1.0f), "AL_BehaviorStarving", AL_BehaviorStarving);
}

void scoreThirst(Task* c, float* best) {
    const int32_t v = emotion(c, kNeedThirsty);
    if (gated(best) && v > 9000) win(best, rnd(0.99f * ramp(v, 9000)), "AL_BehaviorGoToWater", AL_BehaviorGoToWater);
}

// Candidates 6-8, 10 and 11: a touch of the class and boredom above half
// the threshold.
float touchBoredom(Task* c, int32_t classByte) {
    if (touched(c, classByte) == nullptr) return 0.0f;
    int32_t v = emotion(c, kNeedTedious);
    if (v <= kBoredom / 2) return 0.0f;
    // Lifts moderate boredom, so 1500 counts as 4500; the limit of 7000 keeps the raised value
    // below 10000.
    if (v < 7000) v += 3000;
    return rnd(0.99f * ramp(v, kBoredom / 2));
}

// Candidates 6-8: a touched instrument, dance marker or song spot turns the
// creature to the marker. A creature that knows the dance or instrument its
// owner performs joins in; any other sits down to listen or watch.
void scoreTurnToOwner(Task* c, float* best, int32_t classByte, MopiBehavior (*join)(Task*, Task*),
                      MopiBehavior listener) {
    if (!gated(best)) return;
    Task* marker = touched(c, classByte);
    if (marker == nullptr) return;
    // Whatever score won, the best becomes 0.99. A later candidate must exceed that, yet the gate
    // at 1.0 stays open for it.
    if (!win(best, touchBoredom(c, classByte), "AL_BehaviorTurnToTarget", AL_BehaviorTurnToTarget, 0.99f)) return;
    // The position is read when the selection ends, so the turn is dropped if a later candidate
    // wins.
    Chosen.turnTo = marker;
    const MopiBehavior joined = join != nullptr ? join(c, marker) : nullptr;
    if (joined != nullptr) {
        Chosen.then[0] = joined;
        // Joining in relieves the creature's boredom and loneliness and also the loneliness of the
        // performer, who is the marker's parent. This is applied while scoring, before the turn
        // begins.
        AL_AddEmotion(c, kNeedTedious, -4000);
        AL_AddEmotion(c, kNeedLonely, -4000);
        AL_AddEmotion(marker->parent, kNeedLonely, -3000);
        return;
    }
    Chosen.then[0] = AL_BehaviorSitDown;
    // A dance is watched one of two ways.
    Chosen.then[1] = listener != nullptr ? listener
                                         : (Random01() < 0.5f ? AL_BehaviorDanceWatcherA : AL_BehaviorDanceWatcherB);
}
void scoreInstrument(Task* c, float* best) {
    scoreTurnToOwner(c, best, kMarkerInstrument, AL_JoinedInstrument, AL_BehaviorInstrumentListener);
}
void scoreDance(Task* c, float* best) {
    scoreTurnToOwner(c, best, kMarkerDance, AL_JoinedDance, nullptr);
}
// No join function is passed, so a song is listened to even by a creature that can sing.
void scoreSongSpot(Task* c, float* best) {
    scoreTurnToOwner(c, best, kMarkerSong, nullptr, AL_BehaviorSongListener);
}
void scoreNoise(Task* c, float* best) {
    if (!gated(best) || touched(c, kMarkerNoise) == nullptr) return;
    // Needs boredom above 2000 and then a 70 percent draw; the score is a fixed 0.99.
    if (emotion(c, kNeedTedious) > 2000 && Random01() < 0.7f)
        win(best, 0.99f, "AL_BehaviorNoiseHearer", AL_BehaviorNoiseHearer);
}
// Music spots A and B: a touched spot with boredom ends the selection;
// while music object A or B stands in the garden the creature stands up,
// walks to a free spot by it, faces it and watches.
void scoreSpot(Task* c, float* best, int32_t classByte, Task* object, int32_t (*find)(Vec3*), MopiBehavior watch) {
    if (!gated(best) || !win(best, touchBoredom(c, classByte), "AL_BehaviorStandUp", nullptr, 0.99f)) return;
    Vec3 spot{};
    // Without a free spot the win stands with a null routine, which AL_SelectBehavior answers with
    // AL_BehaviorThink and no followers.
    if (find(&spot) == 0) return;
    // Both targets must be in place before the queue runs: the walk heads for the move target, and
    // the turn faces the watched object.
    AL_SetMoveTarget(c, spot);
    AL_SetWorldTarget(c, object);
    Chosen.routine = AL_BehaviorStandUp;
    Chosen.then[0] = AL_BehaviorPause120;
    Chosen.then[1] = AL_BehaviorGoToTarget;
    Chosen.then[2] = AL_BehaviorTurnToWatched;
    Chosen.then[3] = watch;
}
void scoreSpotA(Task* c, float* best) { scoreSpot(c, best, 201, MusicObjectA, AL_FindMusicSpotA, AL_BehaviorWatchSpotA); }
void scoreSpotB(Task* c, float* best) { scoreSpot(c, best, 202, MusicObjectB, AL_FindMusicSpotB, AL_BehaviorWatchSpotB); }

void scoreToy(Task* c, float* best) {
    if (AL_GetMopiWork(c)->behaviour.countdowns[kCountdownToys] != 0 || AL_GetNearestSeenKind6(c) == nullptr) return;
    // pending: AL_BehaviorToy()
    if (win(best, rnd(0.99f * ramp(emotion(c, kNeedTedious), kBoredom)), "AL_BehaviorToy"))
        AL_AddEmotion(c, kNeedTedious, -5000);
}

// The play candidate's winner tries one starter; one that started
// something leaves the creature at it, a starter that finds nothing
// known leaves the selection as it was.
void scorePlay(Task* c, float* best) {
    const int32_t v = emotion(c, kNeedTedious);
    if (!gated(best) || v <= kBoredom) return;
    // Compared by hand instead of through win(), because Chosen must stay as it was if the starter
    // below finds nothing to do.
    if (!(rnd(0.99f * ramp(v, kBoredom)) > *best)) return;
    struct Starter {
        const char* name;
        int32_t (*start)(Task*);
    };
    static const Starter kShows[4] = {{"AL_StartInstrument", AL_StartInstrument},
                                      {"AL_StartDancing", AL_StartDancing},
                                      {"AL_StartSinging", AL_StartSinging},
                                      {"AL_ChoosePlayBehavior", AL_ChoosePlayBehavior}};
    static const Starter kGames[2] = {{"AL_StartToySkill", AL_StartToySkill}, {"AL_StartMimicry", AL_StartMimicry}};
    const float r = Random01(), r2 = Random01();
    // One starter is tried per selection. The four shows have a 10 percent chance each and the two
    // games 30 percent each.
    const Starter& s = r < 0.4f ? kShows[r2 < 0.25f ? 0 : r2 < 0.5f ? 1 : r2 < 0.75f ? 2 : 3] : kGames[r2 < 0.5f ? 0 : 1];
    if (s.start(c) == 0) return;
    AL_AddEmotion(c, kNeedTedious, -5000);
    *best = 0.99f;
    // The starter has already set the behaviour, so it is recorded for the trace, and started
    // stops AL_SelectBehavior from setting it again. A later winner still replaces it.
    Chosen = {s.name, AL_GetCurrentBehavior(c)};
    Chosen.started = true;
}

void scoreRest(Task* c, float* best) {
    if (!gated(best)) return;
    // The factors come to 10 per trait point: calm 0 and curiosity 0 give a threshold of 4000,
    // calm 50 lowers it to 3500, and curiosity 50 raises it to 4500.
    const int32_t t = 2000 + static_cast<int32_t>(
        static_cast<float>(200 - emotion(c, kTraitCalm) + emotion(c, kTraitCuriosity)) * 0.0025f * 4000.0f);
    const int32_t v = emotion(c, kNeedTire);
    // Testing t < 10000 keeps the divisor positive. Tiredness 7000 against a threshold of 4000
    // scores 0.99 * 0.5 before randomizing.
    if (v > t && t < 10000 &&
        win(best, rnd(0.99f * static_cast<float>(v - t) / static_cast<float>(10000 - t)), "AL_BehaviorSitDown",
            AL_BehaviorSitDown))
        Chosen.then[0] = AL_BehaviorRest;
}

void scoreFear(Task* c, float* best) {
    const int32_t fear = emotion(c, kEmotionFear);
    if (fear <= 100) return;
    const int32_t aggressive = emotion(c, kTraitAggressive);
    if (AL_GetSeenPlayer(c) == nullptr) {
        // Aggression makes cowering less likely: -100 scores 1.0, 0 scores 0.85 and 100 scores
        // 0.7, with no random part.
        win(best, 1.0f - 0.3f * static_cast<float>(aggressive + 100) * 0.005f, "AL_BehaviorCower", AL_BehaviorCower);
    } else if (recordOf(c)->characters[AL_GardenCharacterIndex()].relation > 75) {
        // A player in view is feared when the relation is above 75; otherwise fear has no
        // candidate here. Fear 150 gives (150 - 75) / 125 = 0.6 before scaling.
        if (win(best, rnd(0.99f * AL_ScoreAboveThreshold200(fear, 75)), "AL_BehaviorCower", AL_BehaviorCower))
            Chosen.then[0] = AL_BehaviorFlee;
    }
}

void scoreSorrow(Task* c, float* best) {
    if (emotion(c, kEmotionSorrow) > 90)
        win(best, 1.0f - 0.3f * static_cast<float>(emotion(c, kTraitAggressive) + 100) * 0.005f, "AL_BehaviorSorrow",
            AL_BehaviorSorrow);
}
void scorePain(Task* c, float* best) {
    if (emotion(c, kEmotionPain) > 150)
        win(best, rnd(1.0f - 0.5f * static_cast<float>(100 - emotion(c, kTraitAggressive)) * 0.005f), "AL_BehaviorPain",
            AL_BehaviorPain);
}
void scoreJoy(Task* c, float* best) {
    if (emotion(c, kEmotionPleasure) > 100)
        win(best, rnd(1.0f - 0.4f * static_cast<float>(100 - emotion(c, kTraitCalm)) * 0.005f), "AL_BehaviorJoy",
            AL_BehaviorJoy);
}

void scoreEvolution(Task* c, float* best) {
    MopiRecord* r = recordOf(c);
    if (!gated(best) || r->type != 2 || r->bodyValues[6] < 1.0f) return;
    // Held at exactly 1.0 while the creature still moves, so evolution stays due until it is
    // standing still at a selection.
    r->bodyValues[6] = 1.0f;
    // The full score closes the gate, and randomized scores can't overtake it.
    if (isStill(c)) win(best, 1.0f, "AL_BehaviorEvolve", AL_BehaviorEvolve);
}

void scoreAnger(Task* c, float* best) {
    const int32_t anger = emotion(c, kEmotionAnger);
    const MopiRecord* r = recordOf(c);
    // Kindness of 31 or more, an unsuitable type or anger up to 80 rules this out.
    if (emotion(c, kTraitKindness) >= 31 || !AL_TypeIsGroup1(r->type) || r->type >= 23 || anger <= 80) return;
    const int32_t aggressive = emotion(c, kTraitAggressive);
    // Needs both a player in view and negative affection for that player's character; without
    // either, the anger ends in plain sulking.
    const bool disliked = AL_GetSeenPlayer(c) != nullptr && r->characters[AL_GardenCharacterIndex()].affection < 0;
    if (!disliked) {
        win(best, 1.0f - 0.3f * static_cast<float>(100 - aggressive) * 0.005f, "AL_BehaviorSulk", AL_BehaviorSulk);
    } else if (aggressive > 30 && Random01() < 0.7f) {
        if (win(best, rnd(0.99f * AL_ScoreAboveThreshold200(anger, 80)), "AL_BehaviorSulk", AL_BehaviorSulk))
            Chosen.then[0] = AL_BehaviorCharge;
    } else if (aggressive > -50) {
        // Also reached by creatures above 30 whose 70 percent draw failed. At -50 or below, a
        // disliked player brings no anger behaviour.
        win(best, rnd(0.99f * AL_ScoreAboveThreshold200(anger, 80)), "AL_BehaviorDislike", AL_BehaviorDislike);
    }
}

void scoreSpot174(Task* c, float* best) {
    if (!gated(best)) return;
    Task* spot = touched(c, 174);
    const int32_t v = emotion(c, kNeedThirsty);
    if (spot == nullptr || v >= 5000) return;
    // The less thirsty, the higher the score: thirst 0 gives 0.891, 2500 gives half of that, and
    // 5000 is already excluded above.
    if (win(best, rnd(0.891f * static_cast<float>(5000 - v) / 5000.0f), "AL_BehaviorGoToShade", AL_BehaviorGoToShade))
        AL_SetWorldTarget(c, spot);
}

void scoreCompany(Task* c, float* best) {
    if (AL_GetSeenPlayer(c) == nullptr) return;
    MopiRecord* r = recordOf(c);
    const MopiBehaviorState& b = AL_GetMopiWork(c)->behaviour;
    const MopiCharacterRecord& ch = r->characters[AL_GardenCharacterIndex()];
    const int32_t affection = ch.affection;
    // Greeting and coming near have separate countdowns and are scored one after the other, so the
    // second can replace the first within one selection.
    if (b.countdowns[kCountdownCompanyGreet] == 0) {
        const float score = rnd(0.99f * ramp(emotion(c, kNeedLonely), 1000));
        if (affection >= 0 && (ch.relationWords[1] < 2 || ch.relationWords[0] > 300)) {
            if (win(best, score, "AL_BehaviorGreet", AL_BehaviorGreet)) Chosen.then[0] = AL_BehaviorCountMeeting;
        } else if (affection < -20 && ch.relationWords[0] > 300) {
            if (win(best, score, "AL_BehaviorDislike", AL_BehaviorDislike)) Chosen.then[0] = AL_BehaviorCountMeeting;
        }
    }
    if (b.countdowns[kCountdownCompanyNear] == 0) {
        // The threshold of 5000 asks for much more loneliness than the greeting's 1000.
        const float score = rnd(0.99f * ramp(emotion(c, kNeedLonely), 5000));
        if (affection > 60 && ch.relationWords[0] > 100) {
            win(best, score, "AL_BehaviorApproachPlayer", AL_BehaviorApproachPlayer);
        } else if (affection < -60 && AL_TypeIsGroup1(r->type) && ch.relationWords[0] > 100 &&
                   emotion(c, kTraitAggressive) > 30 && win(best, score, "AL_BehaviorSulk", AL_BehaviorSulk)) {
            // The anger is added after the win, so a lost comparison leaves the emotion unchanged.
            AL_AddEmotion(c, kEmotionAnger, 200);
            Chosen.then[0] = AL_BehaviorCharge;
        }
    }
}

void scoreMating(Task* c, float* best) {
    const MopiRecord* r = recordOf(c);
    if (r->type >= 20 || touched(c, 171) == nullptr || emotion(c, kNeedBreed) <= 5000) return;
    // A fixed score of about 0.87 before randomizing; how strong the drive is beyond 5000 makes no
    // difference.
    win(best, rnd(0.99f * 0.88f), "AL_BehaviorMate", AL_BehaviorMate);
}

void scoreBreedAlone(Task* c, float* best) {
    const MopiRecord* r = recordOf(c);
    // Touching class 171 leaves the matter to scoreMating.
    if (!gated(best) || (r->type >= 20 && r->type <= 25) || touched(c, 171) != nullptr) return;
    if (emotion(c, kNeedBreed) < 10000) return;
    // With eight or more creatures in the stage the drive is set back to 0 and has to build up
    // again, instead of staying at its peak.
    if (AL_CountMopiInCurrentStage() >= 8) {
        AL_SetEmotion(c, kNeedBreed, 0);
        return;
    }
    if (isStill(c) && win(best, 1.0f, "AL_BehaviorSitDown", AL_BehaviorSitDown)) Chosen.then[0] = AL_BehaviorBreedAlone;
}

void scoreDeath(Task* c, float* best) {
    // Death waits until the creature stands still and no earlier candidate has reached 1.0; until
    // then it is tried again at the next selection.
    if (gated(best) && recordOf(c)->life == 0 && isStill(c)) win(best, 1.0f, "AL_BehaviorDeath", AL_BehaviorDeath);
}

} // namespace

// The order carries meaning: ties go to the earlier row, a score of 1.0 shuts out gated rows below
// it, and AL_SelectBehavior cuts the table at index 19, just after evolution, for type 2.
const MopiCandidateRow MopiCandidates[kMopiCandidates] = {
    {"AL_ScoreDrowsy", scoreDrowsy},       {"AL_ScoreSleep", scoreSleep},
    {"AL_ScoreNap", scoreNap},             {"AL_ScoreHunger", scoreHunger},
    {"AL_ScoreThirst", scoreThirst},       {"AL_ScoreInstrument", scoreInstrument},
    {"AL_ScoreDance", scoreDance},         {"AL_ScoreSongSpot", scoreSongSpot},
    {"AL_ScoreNoise", scoreNoise},         {"AL_ScoreSpotA", scoreSpotA},
    {"AL_ScoreSpotB", scoreSpotB},         {"AL_ScoreToy", scoreToy},
    {"AL_ScorePlay", scorePlay},           {"AL_ScoreRest", scoreRest},
    {"AL_ScoreFear", scoreFear},           {"AL_ScoreSorrow", scoreSorrow},
    {"AL_ScorePain", scorePain},           {"AL_ScoreJoy", scoreJoy},
    {"AL_ScoreEvolution", scoreEvolution}, {"AL_ScoreAnger", scoreAnger},
    {"AL_ScoreSpot174", scoreSpot174},     {"AL_ScoreCompany", scoreCompany},
    {"AL_ScoreMating", scoreMating},       {"AL_ScoreBreedAlone", scoreBreedAlone},
    {"AL_ScoreDeath", scoreDeath},
};

// ---- the protocol's shared state ----

MopiBehaviorState* AL_ResetBehaviorTimer(Task* c) {
    MopiBehaviorState* b = &AL_GetMopiWork(c)->behaviour;
    b->requests[0] = b->requests[1] = 0;
    return b;
}

void AL_TickBehaviorCooldowns(Task* c) {
    // Zero is left alone because the counters are unsigned and would wrap to a huge wait.
    for (uint32_t& n : AL_GetMopiWork(c)->behaviour.countdowns)
        if (n != 0) --n;
}

uint32_t AL_GetBehaviorCooldown(Task* c, uint16_t index) {
    // An index out of range reads as 0, the same as a countdown that has run out.
    return index < kMopiCountdowns ? AL_GetMopiWork(c)->behaviour.countdowns[index] : 0;
}

int32_t AL_SetBehaviorCooldown(Task* c, uint16_t index, uint32_t value) {
    if (index < kMopiCountdowns) AL_GetMopiWork(c)->behaviour.countdowns[index] = value;
    return 0;
}

int16_t AL_GetBehaviorRequest(Task* c) { return static_cast<int16_t>(AL_GetMopiWork(c)->behaviour.requests[0]); }

// Linear from 0 at the threshold to 1 at driveMaximum, and above 1 beyond it. The threshold must
// be below driveMaximum, or the divisor is not positive.
float AL_ScoreAboveThreshold(int32_t value, int32_t threshold) {
    if (value <= threshold) return 0.0f;
    return static_cast<float>(value - threshold) / static_cast<float>(MopiTune.driveMaximum - threshold);
}

// The same ramp for emotions measured up to 200: a value of 150 over a threshold of 100 gives 0.5.
float AL_ScoreAboveThreshold200(int32_t value, int32_t threshold) {
    if (value <= threshold) return 0.0f;
    return static_cast<float>(value - threshold) / static_cast<float>(200 - threshold);
}

// Scales the score by a factor between randomKeep and 1, so a positive score can drop but not
// rise. With a keep of 0.75 and r = 0.5, a score of 0.8 becomes 0.7.
void AL_RandomizeScore(float* score) {
    const float r = static_cast<float>(crt_rand()) / 32768.0f;
    *score = *score * MopiTune.randomKeep + r * (1.0f - MopiTune.randomKeep) * *score;
}

// ---- reactive checks ----

namespace {

bool heldByPlayer(Task* c) { return (c->work->flags & kMopiHeldByPlayer) != 0; }

bool characterCalls() {
    Task* player = GetPlayerTask(0);
    if (player == nullptr || player->work == nullptr) return false;
    const TaskWork* w = player->work;
    // The test has to match the character being played, since it reads that character's state from
    // the player's work. Characters not listed can't call creatures.
    switch (CurrentCharacter) {
    case Character::Zibex: return IsZibexInAction74(w) != 0;
    case Character::Torvy: return IsTorvyInAction66(w) != 0;
    case Character::Brakklod: return IsBrakklodInAction56(w) != 0;
    case Character::Ryn: return IsRynInAction52(w) != 0;
    case Character::Q702: return IsQ702InAction58(w) != 0;
    case Character::Gub: return IsGubMode54(w) != 0;
    default: return false;
    }
}

bool checkPlayerCall(Task* c) {
    // The distance is squared, so 10000 means 100 units.
    if (!characterCalls() || !(AL_GetPlayerDistanceSq(c, 0) < 10000.0f)) return false;
    if (recordOf(c)->characters[AL_GardenCharacterIndex()].affection > 50) {
        if (AL_GetCurrentBehavior(c) != AL_BehaviorComeToPlayer && host::trace::enabled())
            host::trace::event("garden", "come " + std::to_string(slotOf(c)));
        AL_SetBehavior(c, AL_BehaviorComeToPlayer);
    }
    // True even when affection is 50 or less: the creature doesn't come, but the caller still
    // treats it as an interrupt and drops its link.
    return true;
}

// Touching an item not taken: its place becomes the movement target and
// the approach starts, unless the creature eats, naps or approaches it.
bool checkTouch(Task* c, uint8_t classByte, MopiBehavior approach, MopiBehavior busy = nullptr) {
    const MopiBehavior current = AL_GetCurrentBehavior(c);
    if (current == approach || current == busy) return false;
    Task* item = GetHitTaskByClass(c->work, classByte);
    // Taken items are passed over, so a creature doesn't go after something already in use.
    if (item == nullptr || item->work == nullptr || AL_IsWorldTakenFlag(item)) return false;
    AL_SetMoveTarget(c, item->work->position);
    if (approach != nullptr) AL_SetBehavior(c, approach);
    return true;
}

} // namespace

int32_t AL_CheckWater(Task* c) {
    MopiWork* w = AL_GetMopiWork(c);
    MopiBehaviorState& b = w->behaviour;
    if (heldByPlayer(c)) {
        // Forgetting the stay while held makes the swim start again if the creature is let go in
        // water.
        b.flags &= static_cast<uint16_t>(~kInWaterThisStay);
        return 0;
    }
    const float surface = AL_WaterLevelForStage(AL_GetCurrentStage());
    GardenMoveWork* m = AL_GetMoveWork(c);
    if (m != nullptr) m->waterLevel = surface;
    // The creature must be more than 2 units under the surface: with the surface at 0, a height of
    // -3 counts as in water and -1 does not.
    if (!(w->head.position.y + 2.0f < surface)) {
        b.flags &= static_cast<uint16_t>(~(kInWaterThisStay | kBelowSurface));
        return 0;
    }
    // The flag makes the swim start once per stay, so other behaviours can follow in the water
    // without being reset at each check.
    if (!(b.flags & kInWaterThisStay)) {
        AL_SetBehavior(c, AL_BehaviorSwimStart);
        b.flags |= kInWaterThisStay;
        if (host::trace::enabled()) host::trace::event("garden", "swim " + std::to_string(slotOf(c)));
    }
    // Sinking is cut to a tenth at each check, -10 becoming -1 and then -0.1, while upward speed
    // is kept.
    if (m != nullptr && m->velocity.y < 0.0f) m->velocity.y *= 0.1f;
    b.flags |= kBelowSurface;
    return 1;
}

void AL_CheckBehaviorInterrupts(Task* c) {
    bool fired = false;
    const MopiBehavior current = AL_GetCurrentBehavior(c);
    // Evolution and death run to their end; not even water is checked during them.
    if (current == AL_BehaviorEvolve || current == AL_BehaviorDeath) return;
    const bool inWater = AL_CheckWater(c) != 0;
    const bool napping = current == AL_BehaviorStateMachine17 || current == AL_BehaviorNapLying;
    if (!inWater && !napping) {
        // The |= form lets the later checks run after one has fired. checkTouch reads the current
        // behaviour afresh, so a later match replaces an earlier one, the animal coming last.
        fired |= checkPlayerCall(c);
        const bool eating = current == AL_BehaviorEat;
        fired |= !eating && checkTouch(c, 147, AL_BehaviorApproachHat);
        fired |= !eating && checkTouch(c, 131, AL_BehaviorApproachFruit);
        fired |= checkTouch(c, 135, AL_BehaviorApproachAnimal, AL_BehaviorAbsorbAnimal);
    }
    // Handling by the player is checked in water and during naps too. Petting is skipped for a
    // creature that was just picked up.
    const bool pickedUp = AL_CheckPickedUp(c) != 0;
    if (!pickedUp) fired |= AL_CheckPetted(c) != 0;
    const bool knocked = AL_CheckKnockedOver(c) != 0;
    if (fired || pickedUp || knocked) {
        // The old partner is released because the behaviour that needed the link has been
        // interrupted.
        AL_UnlinkWorldEntry(c);
        // A plain pick-up leaves the skill gauge open; being knocked over closes it even then.
        if (!pickedUp || knocked) AL_CloseSkillGauge(c);
    }
}

// ---- idle and wander ----

int32_t AL_BehaviorThink(Task* c) {
    MopiBehaviorState& b = AL_GetMopiWork(c)->behaviour;
    // The setup runs once, while subState is 0, and the later calls just count down.
    if (b.subState == 0) {
        const uint16_t posture = AL_GetMotionPosture(c);
        // A seated or lying creature is blended into motion 62, since the idle motions below are
        // for the other postures.
        if (posture >= kPostureSeated && posture <= kPostureLying2) {
            AL_SetMotionBlend(c, 62, 35);
        } else {
            // The chances are 15 percent for motion 3 with its expression, 35 for motion 0, 10
            // each for 241 and 242, and 30 for motion 1.
            const float r = Random01();
            if (r < 0.15f) {
                AL_SetMotion(c, 3);
                AL_SetExpression(c, 3, 180);
            } else if (r < 0.5f) {
                AL_SetMotion(c, 0);
            } else if (r < 0.6f) {
                AL_SetMotion(c, 241);
            } else if (r < 0.7f) {
                AL_SetMotion(c, 242);
            } else {
                AL_SetMotion(c, 1);
            }
        }
        AL_SetEyesKind(c, 0);
        AL_SetMouthKind(c, 0);
        // Gives 60 to 180 calls of idling before a new choice is asked for.
        b.timerA = 60 + static_cast<int32_t>(Random01() * 121.0f);
        b.subState = 1;
    }
    if (b.timerA-- < 1) return kBehaviorChoose;
    AL_ScaleVelocity(c, 0.8f);
    return kBehaviorContinue;
}

// A walk to a random point of the garden's land.
int32_t AL_BehaviorWander(Task* c) {
    MopiBehaviorState& b = AL_GetMopiWork(c)->behaviour;
    if (b.subState == 0) {
        Vec3 point{};
        // With no cells of attribute 1 listed, as in a stage without a grid, the wander ends at
        // once.
        if (!AL_RandomPointInArea(1, &point)) return kBehaviorFinished;
        AL_SetMoveTarget(c, point);
        AL_StartWalkChain(c);
    }
    return kBehaviorContinue;
}

void AL_SelectBehavior(Task* c) {
    // Must come first, because the scorers read the perception lists filled here.
    AL_UpdatePerception(c);
    AL_ResetBehaviorTimer(c);
    float best = MopiTune.selectionFloor;
    Chosen = {nullptr, nullptr};
    const bool child = AL_GetMopiRecord(c)->type == 2;
    for (int32_t i = 0; i < kMopiCandidates; ++i) {
        // Type 2 stops after evolution, so anger, company, breeding and death are not considered
        // for it.
        if (child && i >= 19) break;
        MopiCandidates[i].score(c, &best);
    }
    // When nothing rises above the floor, the creature wanders.
    if (!(best > MopiTune.selectionFloor) || Chosen.name == nullptr) {
        traceChoice(c, "AL_BehaviorWander");
        AL_SetBehavior(c, AL_BehaviorWander);
        return;
    }
    traceChoice(c, Chosen.name);
    if (Chosen.started) return;
    if (Chosen.turnTo != nullptr && Chosen.turnTo->work != nullptr) AL_SetMoveTarget(c, Chosen.turnTo->work->position);
    // A winner without a routine idles in AL_BehaviorThink, and its followers are not queued.
    AL_SetBehavior(c, Chosen.routine != nullptr ? Chosen.routine : AL_BehaviorThink);
    if (Chosen.routine != nullptr)
        for (MopiBehavior next : Chosen.then)
            if (next != nullptr) AL_PushBehavior(c, next);
}

const char* AL_GetChosenBehavior(Task* c) {
    const int32_t slot = slotOf(c);
    return slot >= 0 && slot < 64 ? LastChosen[slot] : nullptr;
}

// ---- perception ----

void AL_ClearPerceptionList(PerceptionList* list) {
    list->count = 0;
    list->seen = 0;
    // Farther than the sight distance, so the first object perceived becomes the nearest.
    list->nearestDistance = 100000.0f;
    list->nearestIndex = -1;
    for (PerceptionEntry& e : list->entries) e = {100000.0f, 0, nullptr};
}

void AL_InitPerception(Task* c) {
    MopiPerception& p = AL_GetMopiWork(c)->perception;
    for (PerceptionList& l : p.lists) AL_ClearPerceptionList(&l);
    p.sightDistance = 50.0f;
    p.fieldOfView = 20024;
    // perceive() compares against this half, so it has to change together with fieldOfView.
    p.halfFieldOfView = 10012;
    p.nearDistance1 = p.nearDistance2 = 40.0f;
}

namespace {

// Seen when nearer than the sight distance and less than half the field of
// view off the heading; a full list ignores further objects.
bool perceive(Task* c, PerceptionList& list, const Vec3& at, GardenWorldEntry* entry) {
    const MopiWork* w = AL_GetMopiWork(c);
    const Vec3& p = w->head.position;
    const float d = std::sqrt(DistanceSquared3(&p, &at));
    // Written as a negation so that a distance that is not a number counts as out of sight.
    if (!(d < w->perception.sightDistance)) return false;
    const int32_t yaw = AL_YawToward(p, at);
    if (!(static_cast<int32_t>(AngleAbsDiff(w->head.rotation.y, yaw)) < w->perception.halfFieldOfView)) return false;
    if (list.count >= kPerceptionListSize) return false;
    list.seen = 1;
    PerceptionEntry& e = list.entries[list.count];
    e = {d, 1, entry};
    if (d < list.nearestDistance) {
        list.nearestDistance = d;
        list.nearestIndex = static_cast<int16_t>(list.count);
    }
    ++list.count;
    return true;
}

bool perceiveKind(Task* c, PerceptionList& list, int32_t kind) {
    bool any = false;
    // Runs from the last entry down, so when the list fills up the entries in the lowest slots are
    // the ones left out.
    for (int32_t i = AL_GetWorldEntryCount(kind) - 1; i >= 0; --i) {
        GardenWorldEntry* e = AL_GetWorldEntryRaw(kind, i);
        // The creature is itself registered under the creature kind and must not perceive itself.
        if (e == nullptr || e->owner == nullptr || e->owner->work == nullptr || e->owner == c) continue;
        any |= perceive(c, list, e->owner->work->position, e);
    }
    return any;
}

Task* nearestTask(Task* c, int32_t which) {
    const PerceptionList& l = AL_GetMopiWork(c)->perception.lists[which];
    if (!l.seen || l.nearestIndex < 0) return nullptr;
    const GardenWorldEntry* e = l.entries[l.nearestIndex].entry;
    // The owner is read now, so an object removed since the last update gives null.
    return e != nullptr ? e->owner : nullptr;
}

} // namespace

int32_t AL_UpdatePerception(Task* c) {
    MopiPerception& p = AL_GetMopiWork(c)->perception;
    for (PerceptionList& l : p.lists) AL_ClearPerceptionList(&l);
    bool any = false;
    Task* player = GetPlayerTask(0);
    // The player is listed with a null entry, which is why AL_GetSeenPlayer fetches the task
    // through GetPlayerTask instead of the list.
    if (player != nullptr && player->work != nullptr)
        any |= perceive(c, p.lists[kSeenPlayer], player->work->position, nullptr);
    any |= perceiveKind(c, p.lists[kSeenMopi], kWorldKindCreature);
    any |= perceiveKind(c, p.lists[kSeenFruit], kWorldKindFruit);
    // Kinds 4 and 5 share one list, so they compete for its places and for being nearest.
    any |= perceiveKind(c, p.lists[kSeenKind45], 4);
    any |= perceiveKind(c, p.lists[kSeenKind45], 5);
    any |= perceiveKind(c, p.lists[kSeenKind6], 6);
    return any ? 1 : 0;
}

Task* AL_GetSeenPlayer(Task* c) {
    const PerceptionList& l = AL_GetMopiWork(c)->perception.lists[kSeenPlayer];
    return l.seen && l.nearestIndex >= 0 ? GetPlayerTask(0) : nullptr;
}
Task* AL_GetNearestSeenFruit(Task* c) { return nearestTask(c, kSeenFruit); }
Task* AL_GetNearestSeenKind6(Task* c) { return nearestTask(c, kSeenKind6); }
// Points into the creature's own list, so the result holds until the next perception update
// overwrites it.
PerceptionEntry* AL_GetNearestSeenKind45(Task* c) {
    PerceptionList& l = AL_GetMopiWork(c)->perception.lists[kSeenKind45];
    return l.seen && l.nearestIndex >= 0 ? &l.entries[l.nearestIndex] : nullptr;
}

/*
 * Runs the creatures' performances, and the reactions to them, as per-frame routines tied together
 * by collision markers. A starter picks something the creature can perform, sets its routine and
 * places a marker of the matching class; the routine then goes on until the creature no longer
 * touches that class. Listeners and watchers follow the same marker. Step, timers and current
 * motion live in the creature's MopiBehaviorState, where subState 0 must mean the first frame.
 * Joining in looks up the marker owner's current routine in the tables of dances and instruments.
 */
#include "garden/creature/performances.h"

#include "core/game_random.h"
#include "core/task.h"
#include "garden/creature/stand_ins.h"
#include "garden/creature/body.h"
#include "garden/core/stages.h"
#include "garden/creature/emotions.h"
#include "garden/creature/face.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/markers.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "garden/creature/routine_helpers.h"
#include "platform/kv/math.h"
#include "platform/sound/sound_effects.h"

namespace {

using Routine = int32_t (*)(Task*);

// The centre lies 8 ahead and the radius is 20, so the performer stands inside its own marker. It
// has to, because its routine ends once that touch is lost.
constexpr float kMarkerAhead = 8.0f, kMarkerRadius = 20.0f;
constexpr int32_t kSoundVolume = 120, kSongSoundFrames = 240;

MopiBehaviorState& state(Task* c) { return MopiRoutineState(c); }
int32_t timer(int32_t from, int32_t to) { return MopiRandomFrames(from, to); }
bool pick(float p) { return MopiChance(p); }
bool touching(Task* c, uint8_t classByte) { return AL_GetHitTask(c, 1, classByte) != nullptr; }
// With 4 entries a draw of 0.6 gives 2.4, so entry 2; the clamp covers a product that reaches
// count. count must be at least 1, since 0 would read list[-1].
template <class T, int N>
T anyOf(const T (&list)[N], int32_t count = N) {
    const int32_t i = static_cast<int32_t>(Random01() * static_cast<float>(count));
    return list[i < count ? i : count - 1];
}

// A performance or listening routine ends on a frame after its first once
// the creature no longer touches its marker class.
bool firstFrame(Task* c) { return state(c).subState == 0; }
// The first frame is exempt because start() sets the routine before it creates the marker, so
// there need not be a hit to find yet.
bool markerGone(Task* c, uint8_t classByte) { return !firstFrame(c) && !touching(c, classByte); }

Vec3 ahead(Task* c, float distance) {
    const TaskWork* w = c->work;
    return {w->position.x + kvSin(w->rotation.y) * distance, w->position.y,
            w->position.z + kvCos(w->rotation.y) * distance};
}

// The marker's random lifetime is the length of the performance; the performing routines keep no
// end time of their own.
void start(Task* c, Routine routine, uint8_t classByte, int32_t lifeFrom, int32_t lifeTo) {
    AL_SetBehavior(c, routine);
    AL_CreateChildMarker(c, classByte, ahead(c, kMarkerAhead), kMarkerRadius, timer(lifeFrom, lifeTo));
}

// One of the known bits 0..count-1 of a family, uniformly; -1 when none.
int32_t knownPick(Task* c, int32_t (*test)(Task*, int32_t), int32_t count) {
    // Room for 16, so count must not exceed that; the callers pass 8 instruments and 5 dances.
    int32_t known[16];
    int32_t n = 0;
    for (int32_t k = 0; k < count; ++k)
        if (test(c, k) != 0) known[n++] = k;
    return n == 0 ? -1 : anyOf(known, n);
}

void soundAt(Task* c, int32_t sound) {
    const Vec3& p = c->work->position;
    // A random key per sound lets several creatures' songs overlap.
    const char* key = reinterpret_cast<const char*>(c) + static_cast<int32_t>(Random01() * 10.0f);
    PlaySoundAt(sound, key, 1, kSoundVolume, kSongSoundFrames, p.x, p.y, p.z);
}

// ---- songs, the hum and the noise ----

constexpr int32_t kLevelSounds[4] = {910, 905, 906, 907};
constexpr int32_t kHumSounds[3] = {902, 903, 904};

// The sung pose: eyes 4 and motion 292, 292 or 296 at each hold, the mouth
// changing every 30 frames. Returns the frames sung so far.
int32_t singPose(Task* c) {
    // Entry returns 0 and later frames count from 1. Callers must rule out 0 before taking a
    // modulo, or 0 % 240 would sound at once. value 1 is the phase level 5 starts in.
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetEyesKind(c, 4);
        AL_SetMotion(c, 292);
        b.subState = 1;
        b.timerB = 0;
        b.value = 1;
        return 0;
    }
    if (AL_IsMotionHold(c)) AL_SetMotion(c, pick(0.5f) ? 292 : 296);
    ++b.timerB;
    if (b.timerB % 30 == 0) AL_SetMouthKind(c, pick(0.5f) ? 3 : 2);
    return b.timerB;
}

int32_t song(Task* c, int32_t level) {
    // Only levels 1-5 have a song: any other sings nothing and ends.
    if (level < 1 || level > kSongLevels) return kBehaviorFinished;
    if (markerGone(c, kMarkerSong)) return kBehaviorFinished;
    const int32_t t = singPose(c);
    if (t == 0) return kBehaviorContinue;
    MopiBehaviorState& b = state(c);
    if (level < 5) {
        // The level is also how many sounds to draw from: level 1 has only 910, level 3 has 910,
        // 905 and 906, level 4 the whole table.
        if (t % 240 == 0) soundAt(c, anyOf(kLevelSounds, level));
        return kBehaviorContinue;
    }
    // Level 5 sings its high note (912) in a phase of its own.
    if (b.value == 1 && t % 240 == 0) {
        if (!pick(0.7f)) {
            soundAt(c, 912);
            b.value = 2;
            b.timerA = 0;
        } else {
            soundAt(c, anyOf(kLevelSounds));
        }
    } else if (b.value == 2 && ++b.timerA % 450 == 0) {
        // After 450 frames the chance is 0.7 to go back to the ordinary sounds and 0.3 to repeat
        // 912. timerB runs on through this phase, so the next ordinary choice can follow soon: a
        // high phase entered at frame 240 may end at 690, and the next multiple of 240 is 720.
        if (!pick(0.3f)) {
            soundAt(c, anyOf(kLevelSounds));
            b.value = 1;
        } else {
            soundAt(c, 912);
        }
    }
    return kBehaviorContinue;
}

// The routine type takes only the creature, so each level needs a function of its own to go into
// MopiSongs.
int32_t song1(Task* c) { return song(c, 1); }
int32_t song2(Task* c) { return song(c, 2); }
int32_t song3(Task* c) { return song(c, 3); }
int32_t song4(Task* c) { return song(c, 4); }
int32_t song5(Task* c) { return song(c, 5); }

// ---- dances ----

int32_t dance(Task* c, uint32_t (*next)(Task*, MopiBehaviorState&)) {
    if (markerGone(c, kMarkerDance)) return kBehaviorFinished;
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        AL_SetEyesKind(c, 4);
        b.subState = 1;
        b.value = 0;
        AL_SetMotion(c, next(c, b));
        return kBehaviorContinue;
    }
    if (AL_IsMotionHold(c) || AL_IsMotionEnd(c)) {
        // next may advance its own state, as dance4Next does, so it is called just once per
        // change. If it picks the current motion again, that motion is restarted only from a hold;
        // one that ended without holding is left as it is.
        const uint32_t m = next(c, b);
        if (m != AL_GetMotionNum(c) || AL_IsMotionHold(c)) AL_SetMotion(c, m);
    }
    return kBehaviorContinue;
}

uint32_t dance0Next(Task*, MopiBehaviorState&) {
    constexpr uint32_t kSteps[4] = {372, 374, 376, 378};
    return anyOf(kSteps);
}
uint32_t dance1Next(Task*, MopiBehaviorState&) {
    const float r = Random01();
    return r < 0.35f ? 380 : r < 0.7f ? 382 : r < 0.85f ? 384 : 385;
}
uint32_t dance2Next(Task*, MopiBehaviorState&) { return 390; }
uint32_t dance3Next(Task* c, MopiBehaviorState&) {
    // 392 can only follow 391, one time in ten, and leads straight back to it.
    return AL_GetMotionNum(c) == 391 && pick(0.1f) ? 392 : 391;
}
// 315 again and again until r < 0.3 leads into 317, 318, 319 and 320.
uint32_t dance4Next(Task*, MopiBehaviorState& b) {
    constexpr uint32_t kRun[5] = {315, 317, 318, 319, 320};
    if (b.subState2 == 0) {
        // value is 0 only on the first call, so the dance opens on 315 without a roll.
        if (b.value++ == 0 || !pick(0.3f)) return 315;
        b.subState2 = 1;
        return kRun[1];
    }
    // Steps through 2, 3 and 4 (318, 319, 320), then wraps to 0, which is 315 again and returns
    // the next call to the roll above.
    b.subState2 = static_cast<uint16_t>((b.subState2 + 1) % 5);
    return kRun[b.subState2];
}

int32_t dance0(Task* c) { return dance(c, dance0Next); }
int32_t dance1(Task* c) { return dance(c, dance1Next); }
int32_t dance2(Task* c) { return dance(c, dance2Next); }
int32_t dance3(Task* c) { return dance(c, dance3Next); }
int32_t dance4(Task* c) { return dance(c, dance4Next); }

// ---- instruments ----

// Every instrument's first frame: eyes and mouth, its first motion.
bool instrumentEntry(Task* c, uint32_t motion, int32_t eyes = 4, int32_t mouth = 3) {
    MopiBehaviorState& b = state(c);
    if (b.subState != 0) return false;
    AL_SetEyesKind(c, eyes);
    AL_SetMouthKind(c, mouth);
    AL_SetMotion(c, motion);
    b.subState = 1;
    b.value = motion;
    b.timerA = timer(300, 600);
    b.timerB = 0;
    return true;
}

// Switches to `motion` with a blend of 10 and keeps it for from..to frames.
void switchTo(Task* c, uint32_t motion, int32_t from, int32_t to, bool synced = false) {
    // value has to follow the motion, because the instruments decide by it. timerB is left alone:
    // an instrument that times its sounds from the switch clears it itself.
    MopiBehaviorState& b = state(c);
    if (synced) AL_SetMotionSynced(c, motion);
    else AL_SetMotionBlend(c, motion, 10);
    b.value = motion;
    b.timerA = timer(from, to);
}

int32_t instrument0(Task* c) {
    if (markerGone(c, kMarkerInstrument)) return kBehaviorFinished;
    MopiBehaviorState& b = state(c);
    if (instrumentEntry(c, pick(0.5f) ? 354 : 355)) {
        PlaySound(695, nullptr, 0, kSoundVolume);
        return kBehaviorContinue;
    }
    if (AL_IsMotionEnd(c)) AL_SetMotion(c, b.value);
    if (++b.timerB % 30 == 0) PlaySound(695, nullptr, 0, kSoundVolume);
    return kBehaviorContinue;
}

int32_t instrument1(Task* c) {
    if (markerGone(c, kMarkerInstrument)) return kBehaviorFinished;
    MopiBehaviorState& b = state(c);
    if (instrumentEntry(c, 360)) return kBehaviorContinue;
    if (--b.timerA <= 0) {
        if (b.value == 360) switchTo(c, pick(0.6f) ? 361 : 362, 60, 240);
        else switchTo(c, 360, 60, 240);
        b.timerB = 0;
        return kBehaviorContinue;
    }
    // timerB counts from the last switch. The second sound of 362 needs a stay longer than 60
    // frames: with timerA at 60, the switch comes on the very frame that would have counted 60.
    ++b.timerB;
    if ((b.value == 361 && b.timerB == 30) || (b.value == 362 && (b.timerB == 30 || b.timerB == 60)))
        PlaySound(613, nullptr, 0, kSoundVolume);
    return kBehaviorContinue;
}

int32_t instrument2(Task* c) {
    if (markerGone(c, kMarkerInstrument)) return kBehaviorFinished;
    MopiBehaviorState& b = state(c);
    if (instrumentEntry(c, 366)) return kBehaviorContinue;
    if (--b.timerA <= 0) {
        switchTo(c, b.value == 366 ? 367 : 366, 60, 240);
        if (b.value == 367) b.timerB = 0;
        return kBehaviorContinue;
    }
    if (++b.timerB == 30 && b.value == 367) PlaySound(694, nullptr, 0, kSoundVolume);
    return kBehaviorContinue;
}

int32_t instrument3(Task* c) {
    if (markerGone(c, kMarkerInstrument)) return kBehaviorFinished;
    MopiBehaviorState& b = state(c);
    if (instrumentEntry(c, 356)) return kBehaviorContinue;
    // The switches below don't clear timerB, so one count runs on across both motions and each
    // takes its own beat from it.
    ++b.timerB;
    if (b.value == 356 && b.timerB % 16 == 0) PlaySound(691, nullptr, 0, kSoundVolume);
    if (b.value == 357 && b.timerB % 12 == 0 && pick(0.4f)) PlaySound(691, nullptr, 0, kSoundVolume);
    if (--b.timerA > 0) return kBehaviorContinue;
    if (b.value == 357) switchTo(c, 356, 60, 240);
    else if (pick(0.6f)) switchTo(c, 356, 60, 240, true);
    else switchTo(c, 357, 60, 240);
    return kBehaviorContinue;
}

// Instruments 4 and 6: one motion, a sound now and then, started over
// after 300..600 frames.
int32_t startingOver(Task* c, uint32_t motion, int32_t sound) {
    if (markerGone(c, kMarkerInstrument)) return kBehaviorFinished;
    MopiBehaviorState& b = state(c);
    if (instrumentEntry(c, motion)) return kBehaviorContinue;
    if (++b.timerB % 180 == 0 && pick(0.5f)) PlaySound(sound, nullptr, 0, kSoundVolume);
    // Falling back to subState 0 makes the next frame an entry, which clears timerB and skips the
    // marker test. A run of 300 frames reaches one sound check, at 180; a run of 600 reaches
    // three, at 180, 360 and 540.
    if (--b.timerA <= 0) b.subState = 0;
    return kBehaviorContinue;
}
int32_t instrument4(Task* c) { return startingOver(c, 358, 693); }
// Instrument 6 is a horn held in the hands, put there at each start.
int32_t instrument6(Task* c) {
    // Read before the call, because startingOver moves subState from 0 to 1 on its entry frame.
    // Comparing both values finds that frame alone.
    const bool entering = state(c).subState == 0;
    const int32_t result = startingOver(c, 364, 692);
    if (entering && state(c).subState == 1)
        AL_AttachHeldModel1(c, AL_GetMopiPropModel(kPropInstrument), AL_GardenTexList("AL_TOY"));
    return result;
}

int32_t instrument5(Task* c) {
    if (markerGone(c, kMarkerInstrument)) return kBehaviorFinished;
    MopiBehaviorState& b = state(c);
    if (instrumentEntry(c, 352, 1, 1)) return kBehaviorContinue;
    if (b.value == 351) {
        if (AL_IsMotionHold(c)) switchTo(c, 352, 60, 120);
        return kBehaviorContinue;
    }
    if (--b.timerA > 0 && !AL_IsMotionHold(c)) return kBehaviorContinue;
    if (pick(0.3f)) {
        // 351 lasts until it holds, not for a set time, so it goes without switchTo and its timer.
        AL_SetMotionBlend(c, 351, 10);
        b.value = 351;
    } else {
        switchTo(c, b.value == 352 ? 353 : 352, 60, 120, true);
    }
    return kBehaviorContinue;
}

int32_t instrument7(Task* c) {
    if (markerGone(c, kMarkerInstrument)) return kBehaviorFinished;
    MopiBehaviorState& b = state(c);
    if (instrumentEntry(c, 371)) {
        // Replaces the 300 to 600 frames of instrumentEntry, so the first stretch of 371 is as
        // short as the later ones.
        b.timerA = timer(60, 120);
        return kBehaviorContinue;
    }
    if (--b.timerA <= 0) {
        switchTo(c, b.value == 371 ? 370 : 371, 60, 120);
        b.timerB = 0;
        return kBehaviorContinue;
    }
    if (++b.timerB == 30 && b.value == 370) PlaySound(696, nullptr, 0, kSoundVolume);
    return kBehaviorContinue;
}

// ---- listening ----

// Listens with motion 388 or 63 (or `pose`) renewed every 300..600 frames;
// once the performance is over, `after` for 180..300 frames.
int32_t listen(Task* c, uint8_t classByte, uint32_t after, bool watcherB = false) {
    MopiBehaviorState& b = state(c);
    // This must come before the marker test. The marker may still be gone in this phase, and
    // testing it first would set `after` again and refill timerA on every such frame.
    if (b.subState == 2) return --b.timerA > 0 ? kBehaviorContinue : kBehaviorFinished;
    if (markerGone(c, classByte)) {
        AL_SetMotion(c, after);
        b.subState = 2;
        b.timerA = timer(180, 300);
        return kBehaviorContinue;
    }
    if (b.subState == 0 || --b.timerA <= 0) {
        AL_SetMotion(c, watcherB ? 386 : (pick(0.5f) ? 388 : 63));
        AL_SetEyesKind(c, 4);
        AL_SetMouthKind(c, 3);
        b.timerA = timer(300, 600);
        b.subState = 1;
    }
    return kBehaviorContinue;
}

// The marker is a child of the performer, so its parent is the creature whose routine is looked
// up. The table index is also the flag number, so one k tells which performance it is and whether
// c knows it. Null means no marker or owner, an owner without a MopiWork, a routine outside the
// table, or one c doesn't know.
Routine joined(Task* c, Task* marker, const Routine* table, int32_t count, int32_t (*test)(Task*, int32_t)) {
    Task* owner = marker != nullptr ? marker->parent : nullptr;
    if (owner == nullptr || AL_GetMopiWork(owner) == nullptr) return nullptr;
    const MopiBehavior current = AL_GetCurrentBehavior(owner);
    for (int32_t k = 0; k < count; ++k)
        if (table[k] == current) return test(c, k) != 0 ? table[k] : nullptr;
    return nullptr;
}

} // namespace

// Songs are indexed by level - 1, dances and instruments by flag number. Reordering either of the
// last two would pair routines with the wrong flags.
int32_t (*const MopiSongs[kSongLevels])(Task*) = {song1, song2, song3, song4, song5};
int32_t (*const MopiDances[kDanceCount])(Task*) = {dance0, dance1, dance2, dance3, dance4};
static int32_t (*const MopiInstruments[kInstrumentCount])(Task*) = {instrument0, instrument1, instrument2, instrument3,
                                                             instrument4, instrument5, instrument6, instrument7};

int32_t AL_BehaviorSong(Task* c, int32_t level) { return song(c, level); }

// The hum: sung as the first song, one of three sounds every 180 frames.
int32_t AL_BehaviorPlayA(Task* c) {
    // The hum uses the song class, so AL_BehaviorSongListener follows it just as it follows a
    // song.
    if (markerGone(c, kMarkerSong)) return kBehaviorFinished;
    const int32_t t = singPose(c);
    if (t != 0 && t % 180 == 0) soundAt(c, anyOf(kHumSounds));
    return kBehaviorContinue;
}

// The noise: sung likewise, sound 908 every 220 frames.
int32_t AL_BehaviorPlayB(Task* c) {
    if (markerGone(c, kMarkerNoise)) return kBehaviorFinished;
    const int32_t t = singPose(c);
    if (t != 0 && t % 220 == 0) {
        const Vec3& p = c->work->position;
        PlaySoundAtPos(908, nullptr, 0, kSoundVolume, p.x, p.y, p.z);
    }
    return kBehaviorContinue;
}

int32_t AL_StartInstrument(Task* c) {
    // A creature inside an instrument marker, its own or another's, starts no new one. Dancing and
    // singing apply the same rule to their classes.
    if (touching(c, kMarkerInstrument)) return 0;
    const int32_t k = knownPick(c, AL_TestInstrumentFlag, kInstrumentCount);
    if (k < 0) return 0;
    start(c, MopiInstruments[k], kMarkerInstrument, 1800, 4200);
    return 1;
}

int32_t AL_StartDancing(Task* c) {
    if (touching(c, kMarkerDance)) return 0;
    const int32_t k = knownPick(c, AL_TestDanceFlag, kDanceCount);
    if (k < 0) return 0;
    start(c, MopiDances[k], kMarkerDance, 1800, 4200);
    return 1;
}

// The number of songs known chooses the level sung, not which they are.
int32_t AL_StartSinging(Task* c) {
    if (touching(c, kMarkerSong)) return 0;
    int32_t known = 0;
    // The sum becomes an index, so each test has to add 0 or 1. Knowing only bits 1 and 4 gives 2,
    // and MopiSongs[1] sings level 2.
    for (int32_t k = 0; k < kSongLevels; ++k) known += AL_TestSongFlag(c, k);
    if (known > 0) {
        start(c, MopiSongs[known - 1], kMarkerSong, 1500, 3300);
        return 1;
    }
    // With no song known, either of these flags still allows the hum or the noise. bodyValues[2]
    // decides between them: below -0.5 it is the noise, at -0.5 or above the hum.
    if (AL_TestActionFlag(c, 10) == 0 && AL_TestAnimalFlag(c, 5) == 0) return 0;
    if (AL_GetMopiRecord(c)->bodyValues[2] < -0.5f) start(c, AL_BehaviorPlayB, kMarkerNoise, 1800, 3600);
    else start(c, AL_BehaviorPlayA, kMarkerSong, 1200, 2400);
    return 1;
}

int32_t AL_BehaviorSongListener(Task* c) { return listen(c, kMarkerSong, 576); }
int32_t AL_BehaviorDanceWatcherA(Task* c) { return listen(c, kMarkerDance, 576); }
int32_t AL_BehaviorDanceWatcherB(Task* c) { return listen(c, kMarkerDance, 577, true); }
int32_t AL_BehaviorInstrumentListener(Task* c) { return listen(c, kMarkerInstrument, 576); }

int32_t AL_BehaviorNoiseHearer(Task* c) {
    if (markerGone(c, kMarkerNoise)) return kBehaviorFinished;
    MopiBehaviorState& b = state(c);
    if (b.subState == 0) {
        if (AL_GetMotionPosture(c) >= 1 && AL_GetMotionPosture(c) <= 3) AL_SetMotionBlend(c, 565, 35);
        else AL_SetMotion(c, 63);
        AL_SetEyesKind(c, pick(0.5f) ? 1 : 3);
        AL_SetMouthKind(c, pick(0.5f) ? 8 : 4);
        b.timerA = timer(300, 600);
        b.subState = 1;
        return kBehaviorContinue;
    }
    // Anger is drawn only after the full 300 to 600 frames; if the marker goes first, the routine
    // has already ended above without it.
    if (--b.timerA > 0) return kBehaviorContinue;
    if (pick(0.5f)) AL_AddEmotion(c, kEmotionAnger, 150);
    return kBehaviorFinished;
}

int32_t (*AL_JoinedDance(Task* c, Task* marker))(Task*) {
    return joined(c, marker, MopiDances, kDanceCount, AL_TestDanceFlag);
}
int32_t (*AL_JoinedInstrument(Task* c, Task* marker))(Task*) {
    return joined(c, marker, MopiInstruments, kInstrumentCount, AL_TestInstrumentFlag);
}

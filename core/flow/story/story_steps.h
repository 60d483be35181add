#pragma once
// The words the hub fields' scene scripts are written in: where the player
// is, what is cleared and set, and what a step does. Each script is a switch
// on the scene step; a step tests its conditions in order and returns at the
// first that fails, so the same step is tried again next pass; when all hold
// it acts and advances (fields/vellgrove/story_scenes.cpp,
// fields/orlumbra/story_scenes.cpp, fields/past/story_steps.cpp).
#include <cstdint>
#include <initializer_list>

#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "events/scripts/event_ids.h"
#include "player/player_helpers.h"
#include "player/player_slots.h"

namespace story_step {

using Step = int32_t;

// The story waits for the place: a failed test records it as the target.
inline bool At(int32_t level, int32_t act) { return CheckSceneLevelAct(level, act) != 0; }
// The place, with no target recorded.
inline bool StageIs(int32_t level, int32_t act) { return GetLevelAct() == static_cast<uint32_t>(level << 8 | act); }
// The requested next stage; the target is cleared either way.
inline bool NextIs(int32_t level, int32_t act) { return IsLevelAct(level, act) != 0; }
inline void ClearTarget(int32_t level, int32_t act) { IsLevelAct(level, act); }
inline bool Cleared(int32_t level) { return GetCharacterLevelFlag(level) != 0; }
inline bool Flag(int32_t n) { return GetEventFlag(n) != 0; }
inline void Set(std::initializer_list<int32_t> flags) {
    for (int32_t f : flags) SetEventFlag(f);
}
inline void Clear(std::initializer_list<int32_t> flags) {
    for (int32_t f : flags) ClearEventFlag(f);
}
inline void Event(EventId id) { StartStoryEvent(EventNumber(id)); }
inline void Go(int32_t level, int32_t act) { RequestLevelAndAct(level, act); }
inline void Advance() { AdvanceSceneStep(); }
inline void Save() { SaveResumePoint(); }
inline void Finish() { FinishStoryScene(); }
inline void Time(uint8_t t) { SetFieldTimeOfDay(t); }
inline void Unlock(int32_t character) { UnlockCharacter(character); }
inline void Sequence(int32_t n) { StartSceneCharacterSequence(n); }
inline void EntranceOf(int32_t n) { SetEntrance(static_cast<int8_t>(n)); }
// The next level change goes as a cleared level's (a field left by its exit).
inline void ChangeAsCleared() { SetLevelChangeKind(LevelChange::Cleared); }
// The movie for the next stage change, skipped once the story was done.
inline void MovieUnless(uint32_t movie, int32_t flag) { PendingMovie = Flag(flag) ? 0 : movie; }
inline void Movie(uint32_t movie) { PendingMovie = movie; }
// Byte 1 of the story state; a few scenes mark it.
inline void MarkByteOne() {
    if (CurrentStoryState != nullptr) CurrentStoryState->unused = 2;
}
// The voice banks in the speech language: the Japanese set, or the one after it.
inline void VoiceBank(int32_t japanese) { LoadSoundBank(SpeechLanguage == 0 ? japanese : japanese + 1); }

// ---- inits: the time of day a scene's field is entered at ----

inline void Day() { Time(0); }
inline void Evening() { Time(1); }
inline void Night() { Time(2); }
// Time b once level n is cleared, else time a.
template <int32_t N, uint8_t A, uint8_t B>
void TimeByClear() { Time(Cleared(N) ? B : A); }
// Time t once level n is cleared; else the time stays.
template <int32_t N, uint8_t T>
void TimeOnlyIf() {
    if (Cleared(N)) Time(T);
}

// Player 0's position; a missing player is nowhere (every comparison fails).
inline const Vec3* Player0Position() {
    const TaskWork* w = PlayerTaskWorks[0];
    return w != nullptr ? &w->position : nullptr;
}
inline bool XAbove(float v) {
    const Vec3* p = Player0Position();
    return p != nullptr && p->x > v;
}
inline bool XBelow(float v) {
    const Vec3* p = Player0Position();
    return p != nullptr && p->x < v;
}
inline bool YAbove(float v) {
    const Vec3* p = Player0Position();
    return p != nullptr && p->y > v;
}
inline bool YAtLeast(float v) {
    const Vec3* p = Player0Position();
    return p != nullptr && p->y >= v;
}
inline bool ZAbove(float v) {
    const Vec3* p = Player0Position();
    return p != nullptr && p->z > v;
}
inline bool ZBelow(float v) {
    const Vec3* p = Player0Position();
    return p != nullptr && p->z < v;
}
inline bool ZAtMost(float v) {
    const Vec3* p = Player0Position();
    return p != nullptr && p->z <= v;
}

// Player 0 within the radius: the search answers 1 for player 0, and the
// partner in slot 1 must not start player 0's scene.
inline bool Near(float x, float y, float z, float radius) {
    const Vec3 point {x, y, z};
    return FindPlayerInSphere(&point, radius) == 1;
}
// Either player within the radius.
inline bool AnyNear(float x, float y, float z, float radius) {
    const Vec3 point {x, y, z};
    return FindPlayerInSphere(&point, radius) != 0;
}
inline bool InCylinder(float x, float y, float z, float radius, float halfHeight) {
    const Vec3 centre {x, y, z};
    return IsPlayer0InCylinder(&centre, radius, halfHeight) != 0;
}

} // namespace story_step

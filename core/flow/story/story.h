#pragma once
// Story progression: choosing and resuming a story, the scene bookkeeping the
// step scripts are written with, story events and the black fades around
// them, scene character sequences, the completion flags, and the cut-scenes
// tied to entering and leaving a stage.
#include <cstdint>

#include "events/scripts/event_ids.h"

struct Task;

// A stage entry or exit event; Level::ListEnd ends a table.
struct StageEventEntry {
    int8_t level;
    int8_t act;
    int16_t character;
    int16_t unused;
    EventId event;
    void (*destructor)(Task*); // the entry watcher's destructor; null none
};

constexpr int32_t kSceneSequenceCount = 6;
struct SceneSequenceEntry {
    uint16_t characterKind; // for the event character loader
    uint16_t completionFlag;
};

// The play-mode handlers' stage-exit event word: -1 while an exit event of
// the stage plays (the event system clears it when the event ends).
extern int16_t StageExitEventWord;

// Passes between a deferred story event's call and its start.
constexpr uint32_t kStoryEventDelay = 18;

// Story selection and resume.
void SelectCharacterStory(uint16_t character);
void SetStoryStartLevel();
void RestartStory();

// Scene bookkeeping for the step scripts.
int32_t CheckSceneLevelAct(int32_t level, int32_t act);
void AdvanceSceneStep();
void SaveResumePoint();
void RequestLevelAndAct(int32_t level, int32_t act);
int32_t IsLevelAct(int32_t level, int32_t act);
void FinishStoryScene();
void SetFieldTimeOfDay(uint8_t t);
int32_t GetFieldTimeOfDay();
void SetStoryCompleteFlags();

// Story events and scene character sequences.
void StartStoryEvent(int32_t n);
void StartSceneCharacterSequence(int32_t n);
void SceneSequenceTask(Task* t);
void SceneSequenceEnd(struct SceneSequenceRecord* record);

// Frame driver of the hub fields.
void EnterStoryScene();
void StoryFrame();
int32_t IsStoryFieldForCurrentScene();

// Stage entry and exit events.
int32_t TryStartStageEntryEvent();
int32_t TryStartStageExitEvent();
void StageEventStartTask(Task* t);
void StageExitWatcherInit(Task* t);
void StageEventWatcher(Task* t);
void StageExitWatcherEnd(Task* t);

// The black fades around story events.
void DrawFadeQuad(Task* t);
void FadeFromBlackTask(Task* t);
void FadeToBlackTask(Task* t);

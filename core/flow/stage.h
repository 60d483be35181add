#pragma once
// A running level: loading its resources, creating its tasks and players,
// placing the player at its start, moving to another act, leaving it (and
// counting stage clears), where a cleared stage leads, each character's
// stage-clear sequence, and the timed tasks that start a sound or the music
// a few passes later. This unit owns the pause-allowed word.
#include <cstdint>

#include "core/ids.h"
#include "core/task.h"

// Start position of a character in a level and act; kLevelListEnd ends a list.
struct StartPositionRecord {
    uint16_t level;
    uint16_t act;
    float x, y, z;
    int32_t yaw;
};

// Where a cleared stage leads: the hub-field level, act and entrance, and a
// second destination used from the second clear on. A stage level of 0xFF
// ends a list.
struct NextFieldRecord {
    uint8_t movie;
    uint8_t stageLevel;
    uint8_t nextLevel, nextAct, entrance;
    uint8_t secondLevel, secondAct, secondEntrance;
};
constexpr uint8_t kNextFieldListEnd = 0xFF;

// The order of trial play after a boss level; kLevelListEnd ends a list.
struct TrialSequenceRecord {
    uint16_t level;
    uint16_t act;
};

constexpr uint16_t kLevelListEnd = Level::ListEnd;

// Per level: its control task and its background (sky) task; null none.
// Filled from the level rows (objects/level_rows.h).
extern TaskFunc LevelTaskTable[Level::ListEnd];
extern TaskFunc LevelBgTaskTable[Level::ListEnd];

// Per character number: start positions, next fields and trial order (null:
// the character has none). Level data; the start positions are gathered
// from the level rows' start points (objects/level_rows.h), in level order.
// Exported for tests.
extern const StartPositionRecord* StartPositionTables[8];
extern const NextFieldRecord* NextFieldTables[8];
extern const TrialSequenceRecord* TrialSequenceTables[8];

extern int16_t LoadedLevel, LoadedAct; // whose resources were loaded last

// Exported for tests.
extern Task* LevelTask;                // the level's control task, or null

// Tests: where the delayed tasks' music starts go instead of SetMusic (null:
// SetMusic). Delayed sound effects go to PlaySound.
struct StageSoundServices {
    void (*setMusic)(uint32_t number);
};

// Exported for tests.
extern StageSoundServices StageSoundHooks;

// Passes a delayed sound waits before it starts.
constexpr int32_t kSoundDelayPasses = 5;

void LoadStageResources();
void StartLevel();
void StartStageTasks();
void CreateLevelTask();
void CreateLevelBgTask();
void CreateStagePlayers();
void SetStartPosition(TaskWork* tw);
void ChangeAct(int16_t delta);
void ChangeActIfActive(int16_t delta);
void SetNextFieldAfterStage(int32_t level, int32_t act);
void SetNextFieldForCurrentStage();
int32_t SetNextTrialLevel();
int32_t IsGameState16Or25();
int32_t IsGameStateActive();
int32_t IsMissionModeFlag();
// Adds one clear of level by character to the counts, with the linked counts
// of the cart race; counts stop at 255.
void CountStageClear(int32_t character, int32_t level);
void LeaveStage();
void StopStage();
void StopStageForExit();
void CleanUpStage();
// The character's own stage state (the hunt's targets, the fishing state)
// and a fresh task pool holding the placement manager, as a level starts or
// restarts in place.
void ResetLevelTaskPool();
void FinishStage();
void GoToNextFromStage();
void GoToNextFromField();
void StageClear();
void StageClearWaitTask(Task* t);
Task* PlaySoundDelayed(uint32_t number);
Task* SetMusicDelayed(uint32_t number);
void DelayedSoundTask(Task* t);

// The play-mode handlers open the pause menu only while pausing is allowed.
void EnablePause();
void DisablePause();
bool IsPauseAllowed();

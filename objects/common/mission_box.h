#pragma once
// The box with the character's mission for the stage, shown in the middle
// of the screen at the stage's start (and again when the HUD asks): it opens
// in width, then in height, holds and fades out. Also the pulsing
// press-start picture of the attract demo, and the small per-stage resets
// of the mode handlers.
#include <cstdint>

struct Task;
struct TexList;

// Mission pictures are numbered 0-50.
constexpr int32_t kStageMissionCount = 51;
constexpr uint16_t kMissionBoxHoldPasses = 120;
constexpr uint16_t kMissionBoxAgainHoldRuns = 72;

enum MissionBoxMode : int8_t {
    kBoxStart = 0,
    kBoxWidening = 1,
    kBoxHeightening = 2,
    kBoxHolding = 3,
    kBoxFading = 4,
};

// Emblem bits of one character and stage: bit m set when emblem m is earned.
constexpr uint32_t kEmblemBit0 = 0x1;
constexpr uint32_t kEmblemBit1 = 0x2;
constexpr uint32_t kEmblemBit2 = 0x4;

// The number of the mission a character is given at a level, from the
// emblems already earned there; -1 when emblem 0 is earned.
int32_t StageMissionNumber(int32_t character, int32_t level, uint32_t earned);
int32_t FindStageMission(int32_t character, int32_t level);
// The picture of a mission in the given text language; null outside 0-50.
const char* MissionPictureName(int32_t mission, uint32_t language);

// Exported for tests.
extern TexList MissionBoxTexlist;


Task* ShowStageMission();
Task* ShowStageMissionAgain();
void MissionBoxExec(Task* task);
void DrawMissionBox(Task* task);
void ReleaseMissionBoxTexlist(Task* task);

// The stage start's press-start picture, only while an attract demo plays.
Task* ShowPressStartPrompt();
void PressStartPromptExec(Task* task);
void DrawPressStartPrompt(Task* task);
void ReleasePressStartTexlist(Task* task);

void StopVibrationPort0();
// Nothing reads what these reset any more; the mode handlers still call them.
void ResetStageCounters();
void ResetStageRecords();
void KillStageHelperTask();

#pragma once
// HUD, counters and fades.
// provisional: replaced when the front end is built.
#include <cstdint>

extern uint8_t HudHidden;     // 0 shown, 0xFF hidden
extern int8_t LifeCount;      // lives of the player
extern uint16_t RingCount;
extern uint16_t ExtraLifeRingCounter;
extern uint32_t PlayTime;          // logic passes played, kept in the save record
extern uint16_t LastLevelCleared;  // kept in the save record
extern uint8_t VibrationOption;    // kept in the save record

// The stage timer: minutes, seconds and frames (60 a second); it counts only
// while running.
struct StageTimerState {
    uint8_t minutes, seconds, frames;
    uint8_t running;
};
extern StageTimerState StageTimer;

void UpdateHudFlags();
void DrawHud();
void UpdateStageTimer();
void ResetStageTimerAndPlayTime();
void ResetRingsAndCounter();
void ResetRings();
// Adds n rings (negative n takes them away) and returns nothing.
void AddRings(int16_t n);
uint16_t GetRings();
// 0:00 and frame 0; the robot's stage is a countdown from 3:00.
void ResetStageTimer();
void StartStageTimer();
void StopStageTimer();
void SetTimeMinSec(uint8_t minutes, uint8_t seconds);
int16_t GetLives();
void ResetLives();
// In trial play: the life count from the save record's lives byte of the
// current character.
void SetTrialLives();
// Hints given by the guide orb in this stage; cleared with the result counters.
extern uint32_t StageHintUseCount;
void ResetResultCounters();
void DrawFadeRectLate();
void AddPlayTime();
void StartFadeFromSavedLevel();

// The screen fade, one record shared by the fade from black and the fade to
// black. The level is the fade colour's alpha (above 255 the screen stays
// fully black).
struct ScreenFadeState {
    int32_t active;   // 1 from black, 2 to black, 0 none
    int32_t delay;    // passes before the level moves
    int32_t level;
};
extern ScreenFadeState ScreenFade;
extern uint32_t FadeColor; // ARGB of the full-screen fade rectangle

void SetFadeColor(const uint32_t* colour);
void StartFadeFromBlack();
// Nonzero during the start delay and when no fade runs, 0 while it fades.
int32_t StepFadeFromBlack();
void StartFadeToBlack();
// Nonzero once the screen is black (and when no fade to black runs).
int32_t StepFadeToBlack();
// Adds n to the life count (a positive n stops at 127).
void AddLives(int16_t n);

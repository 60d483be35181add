#pragma once
// HUD, counters and fades.
// provisional: replaced when the front end is built.
#include <cstdint>

extern uint8_t HudHidden;     // 0 shown, 0xFF hidden
extern int8_t LifeCount;      // lives of the player
extern uint16_t RingCount;
extern uint16_t ExtraLifeRingCounter;

void UpdateHudFlags();
void DrawHud();
void UpdateStageTimer();
void ResetStageTimerAndPlayTime();
void ResetRingsAndCounter();
int16_t GetLives();
void ResetLives();
void ResetResultCounters();
void DrawFadeRectLate();
void AddPlayTime();
void StartFadeFromSavedLevel();

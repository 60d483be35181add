// provisional: replaced when the front end is built.
#include "frontend/hud/hud.h"

uint8_t HudHidden = 0;
int8_t LifeCount = 0;
uint16_t RingCount = 0;
uint16_t ExtraLifeRingCounter = 0;

void UpdateHudFlags() {}
void DrawHud() {}
void UpdateStageTimer() {}
void ResetStageTimerAndPlayTime() {}
void ResetRingsAndCounter() {
    RingCount = 0;
    ExtraLifeRingCounter = 0;
}
int16_t GetLives() { return LifeCount; }
void ResetLives() { LifeCount = 4; }
void ResetResultCounters() {}
void DrawFadeRectLate() {}
void AddPlayTime() {}
void StartFadeFromSavedLevel() {}

// provisional: replaced when the front end is built.
#include "frontend/hud/hud.h"

#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/save/save_file.h"

uint8_t HudHidden = 0;
int8_t LifeCount = 0;
uint16_t RingCount = 0;
uint16_t ExtraLifeRingCounter = 0;
uint32_t PlayTime = 0;
uint16_t LastLevelCleared = 0;
uint8_t VibrationOption = 0;
StageTimerState StageTimer;

void UpdateHudFlags() {}
void DrawHud() {}
void UpdateStageTimer() {}
void ResetStageTimerAndPlayTime() {}
void ResetRingsAndCounter() {
    RingCount = 0;
    ExtraLifeRingCounter = 0;
}
void ResetRings() { RingCount = 0; }
void AddRings(int16_t n) { RingCount = static_cast<uint16_t>(RingCount + n); }
uint16_t GetRings() { return RingCount; }
void ResetStageTimer() {
    if (CurrentCharacter == 6) {
        SetTimeMinSec(3, 0);
    } else {
        SetTimeMinSec(0, 0);
    }
}
void StartStageTimer() { StageTimer.running = 1; }
void StopStageTimer() { StageTimer.running = 0; }
void SetTimeMinSec(uint8_t minutes, uint8_t seconds) {
    StageTimer.minutes = minutes;
    StageTimer.seconds = seconds;
    StageTimer.frames = 0;
}
int16_t GetLives() { return LifeCount; }
void ResetLives() { LifeCount = 4; }
void SetTrialLives() {
    if (GameMode != GameModeId::Trial) return;
    LifeCount = static_cast<int8_t>(SaveBuffer.bytes[SaveOffset::Lives + SaveLivesIndex(CurrentCharacter)]);
}
void ResetResultCounters() {}
void DrawFadeRectLate() {}
void AddPlayTime() {}
void StartFadeFromSavedLevel() {}

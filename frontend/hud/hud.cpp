// provisional: replaced when the front end is built.
#include "frontend/hud/hud.h"

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "platform/sound/sound_effects.h"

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
    if (CurrentCharacter == Character::Q702) {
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
uint32_t StageHintUseCount;

void ResetResultCounters() { StageHintUseCount = 0; }
void DrawFadeRectLate() {}
void AddPlayTime() {}

ScreenFadeState ScreenFade;
uint32_t FadeColor = 0;

namespace {
constexpr int32_t kFadeFromBlack = 1, kFadeToBlack = 2;
constexpr int32_t kFadeStep = 6;
constexpr uint32_t kExtraLifeSound = 743;

void SetFadeAlpha(int32_t level) {
    const int32_t a = level > 255 ? 255 : (level < 0 ? 0 : level);
    FadeColor = static_cast<uint32_t>(a) << 24;
}

void StartFadeToBlackFrom(int32_t level) {
    ScreenFade = {kFadeToBlack, 1, level};
    SetFadeAlpha(level);
}
} // namespace

void SetFadeColor(const uint32_t* colour) { FadeColor = colour ? *colour : 0; }

void StartFadeFromBlack() {
    ScreenFade = {kFadeFromBlack, 5, 291};
    SetFadeAlpha(291);
}

int32_t StepFadeFromBlack() {
    if (ScreenFade.active != kFadeFromBlack) return 1;
    if (ScreenFade.delay > 0) {
        --ScreenFade.delay;
        return 1;
    }
    ScreenFade.level -= kFadeStep;
    if (ScreenFade.level < 7) {
        FadeColor = 0;
        ScreenFade.active = 0;
        return 0;
    }
    SetFadeAlpha(ScreenFade.level);
    return 0;
}

void StartFadeFromSavedLevel() { StartFadeToBlackFrom(static_cast<int32_t>(FadeColor >> 24)); }
void StartFadeToBlack() { StartFadeToBlackFrom(0); }

int32_t StepFadeToBlack() {
    if (ScreenFade.active != kFadeToBlack) return 1;
    if (ScreenFade.delay > 0) {
        --ScreenFade.delay;
        return 0;
    }
    ScreenFade.level += kFadeStep;
    if (ScreenFade.level >= 249) {
        ScreenFade = {};
        FadeColor = 0xFF000000;
        return 1;
    }
    SetFadeAlpha(ScreenFade.level);
    return 0;
}

void AddLives(int16_t n) {
    if (n > 0) {
        PlaySound(kExtraLifeSound, nullptr, 0, 0);
        const int32_t sum = LifeCount + n;
        LifeCount = static_cast<int8_t>(sum > 127 ? 127 : sum);
        // pending: life display task in the fields
        return;
    }
    LifeCount = static_cast<int8_t>(LifeCount + n);
}

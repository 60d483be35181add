// Torvy's stage finish: who won the race of his racing stages, the fanfare
// or the loser's voice, and the result lettering; the delayed voice task.
#include "characters/race/race.h"
#include "characters/torvy/torvy_local.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "frontend/menus/menus.h"
#include "host/trace.h"
#include "objects/common/race_companion.h"
#include "platform/sound/music.h"
#include "player/camera/camera.h"

namespace {

// Ends a stage by its race result, with a fanfare and camera path for a win or a delayed voice for
// a loss. TorvyStageFinish sets the race state where it has to and then reads it back through
// GetRaceState, so the setting must come before the trace and the choice. The voice waits in a
// small task that counts its own passes and destroys itself.
constexpr uint32_t kWinSound = 1458;
constexpr uint32_t kWinMusic = 75;
constexpr int32_t kVoiceDelay = 6;

void winFanfare() {
    StartCameraPathMode(GetClearCameraPath(), 3, 720);
    PlaySoundDelayed(kWinSound);
    SetMusicDelayed(kWinMusic);
}

// The race's outcome as the finish reads it, for the trace.
void traceOutcome() {
    host::trace::event("race", GetRaceState() == 1 ? "Torvy reached the goal first"
                                                   : "the opponent reached the goal first");
}

void resultBanner() {
    // This one trial sub-mode ends without the banner, whoever won.
    if (GameMode == GameModeId::Trial && TrialSubMode == 1) return;
    CreateTask(kTaskWork, 3, RaceResultBanner);
}

} // namespace

// The delayed voice's small block: passes left and the voice.
struct DelayedVoiceWork {
    int32_t passesLeft;
    int32_t voice;
};

Task* StartDelayedVoice(int32_t voice) {
    Task* t = CreateTask(kTaskSmallWork, 1, DelayedVoiceTask);
    // A task without its block is still returned; its first pass finds no work and destroys it
    // without a voice.
    if (t == nullptr || t->smallWork == nullptr) return t;
    *t->smallWork->As<DelayedVoiceWork>() = {kVoiceDelay, voice};
    return t;
}

void DelayedVoiceTask(Task* task) {
    TaskSmallWork* w = task->smallWork;
    if (w == nullptr) {
        DestroyTask(task);
        return;
    }
    DelayedVoiceWork* d = w->As<DelayedVoiceWork>();
    // Counted down before the test: a start of 6 reads 5, 4, 3, 2, 1, 0, so the voice plays on the
    // sixth pass.
    const int32_t left = --d->passesLeft;
    if (left > 0) return;
    PlayVoice(d->voice);
    DestroyTask(task);
}

void TorvyStageFinish() {
    switch (CurrentLevel) {
    case Level::Gusteryn:
    case Level::Aerolune:
    case Level::Glacimor:
    case Level::Jackorra:
        // Without a companion task the race state set earlier stands and decides the outcome.
        if (GetRaceCompanionTask() != nullptr) {
            if (GetRaceCompanionTaskByte() == 1) {
                SetRaceState2();
            } else {
                SetRaceState1();
            }
        }
        traceOutcome();
        if (GetRaceState() == 1) {
            winFanfare();
        } else {
            StartDelayedVoice(214);
        }
        resultBanner();
        return;
    case Level::Rushvane:
        traceOutcome();
        if (GetRaceState() == 1) {
            winFanfare();
        } else {
            StartDelayedVoice(225);
        }
        resultBanner();
        return;
    default:
        // Levels not listed above count as won and show no banner.
        SetRaceState1();
        if (CurrentLevel == Level::Dunmarro) {
            // The normal height after the board.
            if (PlayerWork* pw = PlayerWorks[0]) {
                // TorvyDisplay takes half of BodyHeight for his centre, so this also moves where
                // he is drawn.
                pw->physics[PhysParam::BodyHeight] = 9.0f;
                pw->physics[PhysParam::DisplayHeightOffset] = 4.5f;
            }
        }
        winFanfare();
        return;
    }
}

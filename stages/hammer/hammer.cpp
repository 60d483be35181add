#include "stages/hammer/hammer.h"

#include "core/draw/drawing.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/settings.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "platform/sound/music.h"
#include "player/player_requests.h"
#include "stages/tidemarl/tidemarl.h"

// Level 0 looks the same at every detail setting.
const HammerViewRow HammerViewTable[3] = {
    {151.0f, 1086.0f, 0xFFC8C873, 1, {-1.0f, -1200.0f}, {-1.0f, -1200.0f}, {1.0f, 1.0f, 1.0f}},
    {151.0f, 1086.0f, 0xFFC8C873, 1, {-1.0f, -1200.0f}, {-1.0f, -1200.0f}, {1.0f, 1.0f, 1.0f}},
    {151.0f, 1086.0f, 0xFFC8C873, 1, {-1.0f, -1200.0f}, {-1.0f, -1200.0f}, {1.0f, 1.0f, 1.0f}},
};

namespace {

// Ryn waits before the machine, standing still, until the player moves her.
constexpr uint8_t kStandAction = 24;
// The machine stands in the castle interior; level 0 borrows its lights.
constexpr int32_t kLightsAct = 2;
constexpr float kFarViewCut = 1000.0f;
constexpr int32_t kMusicList = 0;

} // namespace

void ApplyHammerViewSettings() {
    int clip = GetClipLevelSetting();
    if (clip < 0) clip = 0;
    if (clip > 2) clip = 2;
    const HammerViewRow& r = HammerViewTable[clip];
    CurrentStageFog = {r.fogNear, r.fogFar, r.fogColor, r.fogMode};
    FogEmulationRangeA[0] = r.viewRange[0];
    FogEmulationRangeA[1] = r.viewRange[1];
    FogEmulationRangeB[0] = r.farViewRange[0];
    FogEmulationRangeB[1] = r.farViewRange[1] - kFarViewCut;
    for (int i = 0; i < 3; ++i) StageColourScale[i] = r.skyScale[i];
}

// The beach stage's delayed music start, under the name the cart race and
// this level create it by.
void HammerMusicStarter(Task* task) { DelayedSetMusicTask(task); }

Task* CreateHammerMusicStarter(int32_t music, uint16_t delay) {
    Task* t = CreateTask(kTaskWork, kMusicList, HammerMusicStarter);
    // Without a free task the music simply does not start.
    if (t == nullptr || t->work == nullptr) return t;
    t->work->mode = static_cast<int8_t>(music);
    t->work->spareWord = delay;
    return t;
}

void HammerStageSetup(Task* task) {
    task->work->spareByteA = static_cast<uint8_t>(CurrentAct);
    RequestPlayerAction(0, kStandAction);
    SetPlayerVelocity(0, 0.0f, 0.0f, 0.0f);
    SetClearColor(0, 0, 0);
    CreateHammerMusicStarter(kHammerMusic, kHammerMusicDelay);
    ApplyHammerViewSettings();
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
    LoadStageLightsKeep(Level::SkarnholdIn, kLightsAct);
    ResetLives();
    EnablePause();
}

void HammerMinigameLevelTask(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case HammerLevelMode::Start:
        tw->spareByteA = static_cast<uint8_t>(CurrentAct);
        task->destructor = NullFunction;
        tw->mode = HammerLevelMode::SetUpDue;
        break;
    case HammerLevelMode::SetUpDue:
        HammerStageSetup(task);
        tw->mode = HammerLevelMode::Running;
        break;
    case HammerLevelMode::Running:
        if (CurrentAct != tw->spareByteA) tw->mode = HammerLevelMode::ActChanged;
        break;
    case HammerLevelMode::ActChanged: tw->mode = HammerLevelMode::SetUpDue; break;
    default: break;
    }
}

// The play-mode handler of mission play: fields and stages alike, with the
// mission set of the level kept loaded while it runs.
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/flow/play/play_handlers.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/missions/missions.h"
#include "frontend/screens/screens.h"
#include "objects/common/mission_box.h"
#include "objects/range_out.h"
#include "platform/kv/vibration.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

namespace {

bool InGarden() {
    return CurrentLevel >= Level::GardenFirst && CurrentLevel <= Level::GardenLast;
}
bool NoLifeLeft() { return GetLives() <= 0; }

bool BlackOver(void (*frame)()) {
    if (StepFadeToBlack()) return true;
    frame();
    return false;
}

void FadeOut() { StartFadeFromSavedLevel(); }

void StartMissionLevel() {
    LoadStageResources();
    StartLevel();
    ReloadMissionSet();
    ResetMissionProgress();
}

void GameOverFade() {
    GameState = PlayState::GameOver;
    StartFadeToBlack();
    pdVibMxStop(0);
}

void StartOrDemoEnd() {
    if (!(PlayerPads[0].pressed & kButtonStart) && DemoEndWord == 0) {
        ToggleHudOnButtons();
        return;
    }
    if (DemoStateWord != 0) {
        if (DemoEventWord >= 0 && DemoEndWord != 0) {
            StopStageForExit();
            LevelChangeKind = 0;
            GameState = PlayState::Quit;
            return;
        }
        if (DemoEndWord == 0) DemoStateWord = 0;
        // Taken by the next frame.
        LevelChangeKind = 6;
        return;
    }
    TryOpenPauseMenu();
}

void PlayFrame() {
    uint16_t kind = LevelChangeKind;
    if (kind == 0) {
        RunGameFrame();
        kind = LevelChangeKind;
    }
    switch (kind) {
    case 6: GameState = PlayState::Leave; FadeOut(); break;
    case 1:
        GameState = PlayState::StageCleared;
        pdVibMxStop(0);
        FadeOut();
        break;
    case 2:
        ResetMissionProgress();
        if (NoLifeLeft()) {
            GameOverFade();
        } else {
            GameState = PlayState::LifeLost;
            FadeOut();
            pdVibMxStop(0);
        }
        break;
    case 3:
        GameState = PlayState::NextLevel;
        if (StageExitEventWord != 0) {
            LevelChangeKind = 0;
            GoToNextFromField();
        } else {
            FadeOut();
        }
        break;
    case 4:
        ResetMissionProgress();
        GameState = PlayState::PauseRestart;
        FadeOut();
        break;
    case 5:
        if (!NoLifeLeft()) {
            GameState = PlayState::RestartInPlace;
            FadeOut();
        } else {
            GameOverFade();
        }
        break;
    default:
        StartOrDemoEnd();
        return;
    }
    LevelChangeKind = 0;
    EndPlayControl();
}

void ConfirmPauseItem() {
    switch (PauseSelection) {
    case PauseItem::Continue:
        ResumeAllSounds();
        GameState = PlayState::Play;
        break;
    case PauseItem::Restart:
        ResetMissionProgress();
        ResumeAllSounds();
        if (CurrentLevel == Level::Lumitrack) {
            GameState = PlayState::PauseRestart;
            FadeOut();
        } else if (GameMode == GameModeId::Trial || !NoLifeLeft()) {
            GameState = PlayState::LifeLostPaused;
            FadeOut();
        } else {
            GameState = PlayState::GameOver;
            StartFadeToBlack();
        }
        pdVibMxStop(0);
        EndPlayControl();
        break;
    case PauseItem::ButtonConfig: PadConfigScreen(1); break;
    case PauseItem::CameraSetting: PauseMenuPadConfig(1); break;
    case PauseItem::FieldMap: RequestFieldMap(); break;
    case PauseItem::MissionCard: RequestMissionCard(); break;
    default: {
        const bool field = (CurrentLevel >= Level::VellgroveFirst && CurrentLevel <= Level::Past) ||
                           (CurrentLevel >= Level::GardenFirst && CurrentLevel < Level::GardenRace);
        AskYesNo(1, field ? QuitMessage::ToCharacterSelect : QuitMessage::ToField);
        break;
    }
    }
}

void QuitConfirmed() {
    ResetMissionProgress();
    ResetRings();
    if (CurrentLevel == Level::Lumitrack) RequestSave();
    if (InGarden()) {
        FreeMissionSet();
        // pending: AL_LeaveGarden()
        GameState = PlayState::Play;
    } else if (CurrentLevel < Level::BossFirst || CurrentLevel == Level::Lumitrack ||
               CurrentLevel == Level::Dunmarro) {
        // Back to the field through the kind-3 path, as from a story stage.
        ResumeAllSounds();
        GameState = PlayState::Play;
        PrepareFieldReturn();
        SetNextLevelAndAct(static_cast<uint8_t>(NextLevel), static_cast<uint8_t>(NextAct));
        ResetStageCounters();
    } else {
        StopStageForExit();
        GameState = PlayState::Quit;
    }
}

void PauseMenu() {
    const int32_t r = PauseMenuFrame();
    ClearSoundEffectsPause();
    if (r == PauseResult::QuitConfirmed) {
        QuitConfirmed();
    } else if (r == PauseResult::MapClosed) {
        ResumeAllSounds();
        GameState = PlayState::Play;
    } else if (r == PauseResult::Shown) {
        const uint32_t pressed = MenuButtonsPressed();
        if (pressed & kCancelButton) {
            ResumeAllSounds();
            PlaySound(3, nullptr, 0, 0);
            GameState = PlayState::Play;
        } else if (pressed & kConfirmButtons) {
            SetSlotVolume(GetChannelAppliedLevel(0), 0);
            ClearSoundEffectsPause();
            PlaySound(3, nullptr, 0, 0);
            ConfirmPauseItem();
        }
    }
}

// Continuing reloads the saved progress and starts again in the character's
// mission field.
int32_t ContinueChosen() {
    ReloadStoryForContinue();
    if (CurrentCharacter == Character::Torvy || CurrentCharacter == Character::Ryn ||
        CurrentCharacter == Character::Q702) {
        SetLevelAndAct(33, 0);
    } else {
        SetLevelAndAct(26, 3);
    }
    SetEntrance(0);
    SetFieldTimeOfDay(0);
    return ModeResult::Stay;
}

void LifeLostBlack(bool fromPause) {
    StopStageForExit();
    LevelChangeKind = 0;
    AddLives(-1);
    if (fromPause) ++StageRetryCount;
    ResetRings();
    GameState = PlayState::Restart;
}

void RestartMissionTasks() {
    FreeMissionSet();
    StartLevel();
    ReloadMissionSet();
    ResetMissionProgress();
}

void UnwindMissionForReset() {
    FreeMissionSet();
    ResetMissionProgress();
}

const PlayMode kMissionMode = {
    PlayColumn::Mission, PlayFrame, PauseMenu, ContinueChosen, RestartMissionTasks, StopStageForExit, StopStageForExit,
    UnwindMissionForReset, false, PlayStepStay, // WaitFadeIn, FinalBossBeaten and QuitTrial have no part in missions
};

} // namespace

namespace MissionPlay {

int32_t Entry(const PlayMode&) {
    if (CurrentLevel == Level::Orlumbra && CurrentAct == 3) {
        GameState = PlayState::FadeInStart;
        return ModeResult::Stay;
    }
    EnterThroughTitleCard();
    return ModeResult::Stay;
}

int32_t TitleCard(const PlayMode&) {
    SetPresentHold(0);
    if (StepTitleCard()) {
        StartMissionLevel();
        StartFadeFromBlack();
        InitMusic();
        SkipFadeInDelay();
        GameState = PlayState::FadeInPlay;
    }
    return ModeResult::Stay;
}

int32_t FadeInLoad(const PlayMode&) {
    if (SavingNoticeState == 0 && StepFadeFromBlack() == 0) {
        StartMissionLevel();
        GameState = PlayState::FadeInPlay;
    }
    return ModeResult::Stay;
}

int32_t FadeInPlay(const PlayMode&) {
    const int32_t ended = StepFadeFromBlack();
    RunGameFrame();
    if (ended) {
        EnableControl();
        StartStageTimer();
        EnablePause();
        GameState = PlayState::Play;
    }
    return ModeResult::Stay;
}

int32_t StageCleared(const PlayMode&) {
    if (SavingNoticeState == 0 && BlackOver(RunGameFrame)) {
        StopStageForExit();
        LevelChangeKind = 0;
        if (GetLevelKind() == kLevelKindStage) {
            PrepareFieldReturn();
            RequestSave();
        }
        GameState = PlayState::GoToNext;
    }
    return ModeResult::Stay;
}

int32_t LifeLost(const PlayMode&) {
    if (BlackOver(RunGameFrame)) LifeLostBlack(false);
    return ModeResult::Stay;
}

int32_t LifeLostPaused(const PlayMode&) {
    StepFadeToBlack();
    if (BlackOver(DrawPauseFrame)) LifeLostBlack(true);
    return ModeResult::Stay;
}

int32_t NextLevel(const PlayMode&) {
    if (BlackOver(RunGameFrame)) {
        if (GetLevelKind() == kLevelKindField) {
            GoToNextFromField();
        } else {
            GoToNextFromStage();
        }
    }
    return ModeResult::Stay;
}

int32_t PauseRestart(const PlayMode& mode) {
    if (BlackOver(DrawPauseFrame)) {
        RestartLoadedActFromPause(mode);
        ResetRings();
        GameState = PlayState::Restart;
    }
    return ModeResult::Stay;
}

int32_t RestartInPlace(const PlayMode&) {
    // Play goes on in the same level with one life less, the mission
    // started again.
    if (BlackOver(RunGameFrame)) {
        ::RestartInPlace(true);
        ReloadMissionSet();
        ResetMissionProgress();
        GameState = PlayState::FadeInPlay;
    }
    return ModeResult::Stay;
}

int32_t Leave(const PlayMode&) {
    if (BlackOver(RunGameFrame)) {
        StopStageForExit();
        LevelChangeKind = 0;
        GameState = PlayState::Quit;
    }
    return ModeResult::Stay;
}

int32_t NextEntry(const PlayMode&) {
    GameState = NextEntryState(false);
    return GetLevelKind();
}

} // namespace MissionPlay

int16_t MissionModeHandler() { return RunPlayMode(kMissionMode); }

// The play-mode handler of action stages, boss levels and mini-games, in
// story play and in trial play.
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
#include "frontend/screens/screens.h"
#include "objects/common/mission_box.h"
#include "platform/kv/vibration.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

namespace {

bool TrialPlay() { return GameMode == GameModeId::Trial; }
bool DemoPlays() { return DemoStateWord != 0; }
bool BossLevel() {
    return CurrentLevel >= Level::BossFirst && CurrentLevel <= Level::BossLast;
}
bool NoLifeLeft() { return GetLives() <= 0; }
// Levels that leave for the menus rather than a hub field.
bool LeavesToMenus() {
    return CurrentLevel >= Level::BossFirst && CurrentLevel != Level::Lumitrack &&
           CurrentLevel != Level::Dunmarro;
}

// A state that acts once the screen is black: steps the fade, and runs the
// frame's drawing until then.
bool BlackOver(void (*frame)()) {
    if (StepFadeToBlack()) return true;
    frame();
    return false;
}

void FadeOut() { StartFadeFromSavedLevel(); }

// Kind 6: play is left, for the hub field or the menus.
void LeavePlay() {
    if (LeavesToMenus() || AttractDemoFlag != 0) {
        GameState = PlayState::Leave;
    } else {
        PrepareFieldReturn();
        GameState = PlayState::NextLevel;
    }
    FadeOut();
}

void StageEnd() {
    if (CurrentLevel == Level::PerfectMurko) {
        SetPresentHold(1);
        GameState = PlayState::FinalBossBeaten;
        FadeOut();
        if (CurrentStoryState != nullptr) CurrentStoryState->sceneIndex = -1;
        SetEventFlag(78);
        RequestSave();
        return;
    }
    GameState = PlayState::StageCleared;
    pdVibMxStop(0);
    // After a stage-exit event the screen is already away: finish at once.
    if (StageExitEventWord != 0) {
        FinishStage();
    } else {
        FadeOut();
    }
}

void PlayerLost() {
    if (CurrentLevel == Level::Lumitrack && TrialPlay()) ResetLives();
    if ((TrialPlay() && BossLevel()) || !NoLifeLeft() || TrialPlay()) {
        GameState = PlayState::LifeLost;
        FadeOut();
    } else {
        GameState = PlayState::GameOver;
        StartFadeToBlack();
    }
    pdVibMxStop(0);
}

void GameOverFade() {
    GameState = PlayState::GameOver;
    StartFadeToBlack();
    pdVibMxStop(0);
}

// Start or the end of a demo recording while nothing else changes.
void StartOrDemoEnd() {
    if (!(PlayerPads[0].pressed & kButtonStart) && DemoEndWord == 0) {
        ToggleHudOnButtons();
        return;
    }
    if (DemoPlays()) {
        if (DemoEventWord >= 0 && DemoEndWord != 0) {
            LeaveStage();
            LevelChangeKind = 0;
            GameState = PlayState::Quit;
            return;
        }
        if (DemoEndWord == 0) DemoStateWord = 0;
        LeavePlay();
        EndPlayControl();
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
    case 6: LevelChangeKind = 0; LeavePlay(); break;
    case 1: LevelChangeKind = 0; StageEnd(); break;
    case 2: LevelChangeKind = 0; PlayerLost(); break;
    case 3: LevelChangeKind = 0; GameState = PlayState::NextLevel; FadeOut(); break;
    case 4: GameState = PlayState::PauseRestart; FadeOut(); break;
    case 5:
        LevelChangeKind = 0;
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
    EndPlayControl();
}

void ConfirmPauseItem() {
    switch (PauseSelection) {
    case PauseItem::Continue:
        ResumeAllSounds();
        GameState = PlayState::Play;
        break;
    case PauseItem::Restart:
        ResumeAllSounds();
        if (CurrentLevel == Level::Lumitrack) {
            GameState = PlayState::PauseRestart;
            FadeOut();
        } else if (TrialPlay() || !NoLifeLeft()) {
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
    default: {
        int32_t message = QuitMessage::ToMainMenu;
        if (TrialPlay()) {
            message = QuitMessage::ToCharacterSelect;
        } else if (CurrentLevel < Level::BossFirst || CurrentLevel == Level::Lumitrack ||
                   CurrentLevel == Level::Dunmarro) {
            message = QuitMessage::ToField;
        }
        AskYesNo(1, message);
        break;
    }
    }
    // A demo ends through the lost-player path without costing a life.
    if (DemoPlays()) {
        AddLives(1);
        LevelChangeKind = 2;
    } else {
        DemoInputFlag = 0;
    }
}

void QuitConfirmed() {
    if (CurrentLevel == Level::Lumitrack) {
        SetTrialLives();
        RequestSave();
    }
    if (TrialPlay()) {
        LeaveStage();
        SetTrialLives();
        RequestSave();
        GameState = PlayState::QuitTrial;
    } else if (LeavesToMenus()) {
        ResumeAllSounds();
        LeaveStage();
        GameState = PlayState::Quit;
    } else {
        // Back to the hub field through the kind-3 path.
        ResumeAllSounds();
        GameState = PlayState::Play;
        PrepareFieldReturn();
        SetNextLevelAndAct(static_cast<uint8_t>(NextLevel), static_cast<uint8_t>(NextAct));
        ResetStageCounters();
        ResetRings();
    }
}

void PauseMenu() {
    const int32_t r = PauseMenuFrame();
    // The menu's own sounds play; the game's stay silent.
    SilenceGameSounds();
    ClearSoundEffectsPause();
    if (r == PauseResult::QuitConfirmed) {
        QuitConfirmed();
    } else if (r == PauseResult::Shown) {
        const uint32_t pressed = MenuButtonsPressed();
        if (pressed & kCancelButton) {
            ResumeAllSounds();
            PlaySound(3, nullptr, 0, 0);
            GameState = PlayState::Play;
        } else if (pressed & kConfirmButtons) {
            SetSlotVolume(GetChannelAppliedLevel(0), 0);
            PlaySound(3, nullptr, 0, 0);
            ConfirmPauseItem();
        }
    }
}

// A lost life (states 6 and 7) once the screen is black.
void RetryAfterLostLife() {
    LeaveStage();
    LevelChangeKind = 0;
    if (TrialPlay() && BossLevel()) {
        ++StageRetryCount;
        ResetRings();
        GameState = PlayState::Restart;
    } else if (TrialPlay() && NoLifeLeft()) {
        ++StageRetryCount;
        ResetRings();
        GameState = PlayState::QuitTrial;
    } else {
        AddLives(-1);
        ++StageRetryCount;
        GameState = PlayState::Restart;
        ResetRings();
    }
}

void StageClearedFrame() {
    LeaveStage();
    LevelChangeKind = 0;
    SetStageClearEventFlag(CurrentLevel);
    if (CurrentLevel == Level::Lumitrack && CurrentAct >= 1) {
        GameState = PlayState::Quit;
    } else if (!TrialPlay()) {
        SetNextFieldForCurrentStage();
        GameState = PlayState::GoToNext;
    } else {
        GameState = SetNextTrialLevel() ? PlayState::GoToNext : PlayState::QuitTrial;
    }
    RequestSave();
}

void LoadAndStart() {
    LoadStageResources();
    StartStageTasks();
}

int32_t ContinueChosen() {
    ResetLives();
    CurrentLevel = LoadedLevel;
    CurrentAct = LoadedAct;
    return ModeResult::Stay;
}

const PlayMode kStageMode = {
    PlayColumn::Stage, PlayFrame, PauseMenu, ContinueChosen, StartStageTasks, LeaveStage, LeaveStage, nullptr, true,
    PlayStepSkipToNext,
};

} // namespace

namespace StagePlay {

int32_t Entry(const PlayMode&) {
    if (SavingNoticeState != 0 && PresentHold == 1) return ModeResult::Stay;
    DisableControl();
    if (AttractDemoFlag != 0) {
        GameState = PlayState::FadeInStart;
        return ModeResult::Stay;
    }
    EnterThroughTitleCard();
    return ModeResult::Stay;
}

int32_t TitleCard(const PlayMode&) {
    SetPresentHold(0);
    LogicPassesLeft = 0;
    if (StepTitleCard() && SavingNoticeState == 0) {
        LoadAndStart();
        StartFadeFromBlack();
        ShowStageMission();
        InitMusic();
        SkipFadeInDelay();
        TryStartStageEntryEvent();
        GameState = PlayState::FadeInPlay;
    }
    return ModeResult::Stay;
}

int32_t FadeInStart(const PlayMode& mode) {
    DisableControl();
    SetPresentHold(0);
    StartFadeFromBlack();
    GameState = PlayState::FadeInLoad;
    return RunPlayState(mode, PlayState::FadeInLoad);
}

int32_t FadeInLoad(const PlayMode&) {
    if (StepFadeFromBlack() == 0) {
        LoadAndStart();
        ShowStageMission();
        InitMusic();
        TryStartStageEntryEvent();
        GameState = PlayState::FadeInPlay;
    }
    return ModeResult::Stay;
}

int32_t Restart(const PlayMode& mode) {
    DisableControl();
    StartFadeFromBlack();
    GameState = PlayState::RestartLate;
    return RunPlayState(mode, PlayState::RestartLate);
}

int32_t FadeInPlay(const PlayMode&) {
    const int32_t ended = StepFadeFromBlack();
    RunGameFrame();
    if (ended) {
        if (!IsEventRunning()) {
            EnableControl();
            if (CurrentLevel != Level::PerfectMurko) StartStageTimer();
            if (!DemoPlays()) EnablePause();
        }
        GameState = PlayState::Play;
    }
    return ModeResult::Stay;
}

int32_t StageCleared(const PlayMode&) {
    if (BlackOver(RunGameFrame)) StageClearedFrame();
    return ModeResult::Stay;
}

int32_t LifeLost(const PlayMode&) {
    if (BlackOver(RunGameFrame)) RetryAfterLostLife();
    return ModeResult::Stay;
}

int32_t LifeLostPaused(const PlayMode&) {
    StepFadeToBlack();
    if (BlackOver(DrawPauseFrame)) RetryAfterLostLife();
    return ModeResult::Stay;
}

int32_t NextLevel(const PlayMode&) {
    if (BlackOver(RunGameFrame)) GoToNextFromStage();
    return ModeResult::Stay;
}

int32_t WaitFadeIn(const PlayMode&) {
    if (StepFadeFromBlack() == 0) GameState = PlayState::FadeInPlay;
    return ModeResult::Stay;
}

int32_t PauseRestart(const PlayMode&) {
    if (BlackOver(DrawPauseFrame)) {
        LeaveStage();
        LevelChangeKind = 0;
        if (CurrentLevel != Level::Lumitrack) {
            AddLives(-1);
            ++StageRetryCount;
        }
        ResetRings();
        // pending: carried score word of level 9
        GameState = PlayState::Restart;
    }
    return ModeResult::Stay;
}

int32_t RestartInPlace(const PlayMode&) {
    if (BlackOver(RunGameFrame)) {
        ::RestartInPlace(false);
        GameState = TrialPlay() ? PlayState::QuitTrial : PlayState::FadeInPlay;
    }
    return ModeResult::Stay;
}

int32_t Leave(const PlayMode&) {
    if (BlackOver(RunGameFrame)) {
        LeaveStage();
        SuspendLateDraw();
        LevelChangeKind = 0;
        GameState = AttractDemoFlag != 0 ? PlayState::Quit : PlayState::ContinueEnter;
    }
    return ModeResult::Stay;
}

int32_t FinalBossBeaten(const PlayMode&) {
    LeaveStage();
    LevelChangeKind = 0;
    CleanUpStage();
    GameState = PlayState::Entry;
    return PlayResult::ToEnding;
}

int32_t QuitTrial(const PlayMode&) {
    CleanUpStage();
    GameState = PlayState::Entry;
    return ModeResult::Leave;
}

int32_t NextEntry(const PlayMode&) {
    if (SavingNoticeState != 0 && PresentHold == 1) return ModeResult::Stay;
    if (!PlayPendingMovie()) return ModeResult::Reset;
    GameState = NextEntryState(true);
    return GetLevelKind();
}

} // namespace StagePlay

int16_t StageModeHandler() { return RunPlayMode(kStageMode); }

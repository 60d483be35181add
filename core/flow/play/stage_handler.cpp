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
        PresentHold = 1;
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

void StartRestartTasks() {
    StartStageTasks();
    GameState = PlayState::FadeInPlay;
}

int32_t ContinueChosen() {
    ResetLives();
    CurrentLevel = LoadedLevel;
    CurrentAct = LoadedAct;
    return ModeResult::Stay;
}

int32_t DisplayOnly() {
    if (DisplayWhileHeld()) return ModeResult::Stay;
    GameState = PlayState::Play;
    PlayFrame();
    return ModeResult::Stay;
}

int32_t StageStep() {
    switch (GameState) {
    case PlayState::Entry: {
        if (SavingNoticeState != 0 && PresentHold == 1) return ModeResult::Stay;
        DisableControl();
        if (AttractDemoFlag != 0) {
            GameState = PlayState::FadeInStart;
            return ModeResult::Stay;
        }
        EnterThroughTitleCard();
        return ModeResult::Stay;
    }
    case PlayState::TitleCard:
        PresentHold = 0;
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
    case PlayState::FadeInStart:
        DisableControl();
        PresentHold = 0;
        StartFadeFromBlack();
        GameState = PlayState::FadeInLoad;
        [[fallthrough]];
    case PlayState::FadeInLoad:
        if (StepFadeFromBlack() == 0) {
            LoadAndStart();
            ShowStageMission();
            InitMusic();
            TryStartStageEntryEvent();
            GameState = PlayState::FadeInPlay;
        }
        return ModeResult::Stay;
    case PlayState::Restart:
        DisableControl();
        StartFadeFromBlack();
        GameState = PlayState::RestartLate;
        [[fallthrough]];
    case PlayState::RestartLate:
        if (StepFadeFromBlack() == 0) StartRestartTasks();
        InitMusic();
        return ModeResult::Stay;
    case PlayState::FadeInPlay: {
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
    case PlayState::Play: PlayFrame(); return ModeResult::Stay;
    case PlayState::Pause: PauseMenu(); return ModeResult::Stay;
    case PlayState::StageCleared:
        if (BlackOver(RunGameFrame)) StageClearedFrame();
        return ModeResult::Stay;
    case PlayState::LifeLost:
        if (BlackOver(RunGameFrame)) RetryAfterLostLife();
        return ModeResult::Stay;
    case PlayState::LifeLostPaused:
        StepFadeToBlack();
        if (BlackOver(DrawPauseFrame)) RetryAfterLostLife();
        return ModeResult::Stay;
    case PlayState::GameOver:
        RunGameFrame();
        if ((GameOverScreen(GameOverChoice) & 0xFFFF) == 0xFFFF) {
            LeaveStage();
            LevelChangeKind = 0;
            ResetRings();
            GameState = PlayState::ContinueEnter;
        }
        return ModeResult::Stay;
    case PlayState::NextLevel:
        if (BlackOver(RunGameFrame)) GoToNextFromStage();
        return ModeResult::Stay;
    case PlayState::WaitFadeIn:
        if (StepFadeFromBlack() == 0) GameState = PlayState::FadeInPlay;
        return ModeResult::Stay;
    case PlayState::PauseRestart:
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
    case PlayState::RestartInPlace:
        if (BlackOver(RunGameFrame)) {
            RestartInPlace(false);
            GameState = TrialPlay() ? PlayState::QuitTrial : PlayState::FadeInPlay;
        }
        return ModeResult::Stay;
    case PlayState::Leave:
        if (BlackOver(RunGameFrame)) {
            LeaveStage();
            SuspendLateDraw();
            LevelChangeKind = 0;
            GameState = AttractDemoFlag != 0 ? PlayState::Quit : PlayState::ContinueEnter;
        }
        return ModeResult::Stay;
    case PlayState::FinalBossBeaten:
        LeaveStage();
        LevelChangeKind = 0;
        CleanUpStage();
        GameState = PlayState::Entry;
        return PlayResult::ToEnding;
    case PlayState::GoToNext:
        CleanUpStage();
        GoToNextLevelAndAct();
        GameState = PlayState::NextEntry;
        return ModeResult::Stay;
    case PlayState::ContinueEnter:
        EnterContinueScreen();
        [[fallthrough]];
    case PlayState::Continue:
        return ContinueScreenFrame(ContinueChosen);
    case PlayState::Quit:
        return QuitPlay();
    case PlayState::QuitTrial:
        CleanUpStage();
        GameState = PlayState::Entry;
        return ModeResult::Leave;
    case PlayState::NextEntry:
        if (SavingNoticeState != 0 && PresentHold == 1) return ModeResult::Stay;
        if (PendingMovie != 0) {
            const int32_t r = PlayMovieScreen(PendingMovie);
            PendingMovie = 0; // played once
            if (r < 0) {
                LevelChangeKind = 0;
                GameState = PlayState::Entry;
                return ModeResult::Reset;
            }
        }
        GameState = NextEntryState(true);
        return GetLevelKind();
    case PlayState::HeldDisplay:
        return DisplayOnly();
    default:
        GameState = PlayState::GoToNext;
        return ModeResult::Stay;
    }
}

int32_t StageResetRequest() {
    switch (GameState) {
    case PlayState::Restart: case PlayState::RestartLate: case PlayState::FadeInPlay: case PlayState::StageCleared: case PlayState::LifeLost: case PlayState::LifeLostPaused:
    case PlayState::GameOver: case PlayState::NextLevel: case PlayState::Leave: case PlayState::Play: case PlayState::Pause: case PlayState::HeldDisplay:
        LeaveStage();
        CleanUpStage();
        break;
    case PlayState::GoToNext: case PlayState::ContinueEnter: case PlayState::Quit:
        CleanUpStage();
        break;
    case PlayState::Continue:
        FreeGameOverTextures();
        break;
    default:
        break;
    }
    return FinishResetRequest(true);
}

} // namespace

int16_t StageModeHandler() {
    const int32_t result = StageStep();
    if (ConsumeResetRequest()) return static_cast<int16_t>(StageResetRequest());
    return static_cast<int16_t>(result);
}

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
#include "core/story_flags.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/screens.h"
#include "objects/common/mission_box.h"
#include "platform/kv/vibration.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "stages/jackorra/jackorra.h"

namespace {

bool TrialPlay() { return GameMode == GameModeId::Trial; }
// StartOrDemoEnd zeroes this word when Start breaks off a demo, so later checks in the same frame
// already answer no.
bool DemoPlays() { return DemoStateWord != 0; }
// Both ends of the range belong to it. LeavesToMenus has no upper end, so the two tests are not
// interchangeable.
bool BossLevel() {
    return CurrentLevel >= Level::BossFirst && CurrentLevel <= Level::BossLast;
}
// Levels that leave for the menus rather than a hub field.
bool LeavesToMenus() {
    return CurrentLevel >= Level::BossFirst && CurrentLevel != Level::Lumitrack &&
           CurrentLevel != Level::Dunmarro;
}

// Play is left, for the hub field or the menus.
void LeavePlay() {
    // An attract demo takes the Leave path from every level, including those that would otherwise
    // return to a hub field.
    if (LeavesToMenus() || AttractDemoFlag != 0) {
        GameState = PlayState::Leave;
    } else {
        PrepareFieldReturn();
        GameState = PlayState::NextLevel;
    }
    // One fade serves both branches: the steps of Leave and NextLevel each wait for BlackOver
    // before they tear anything down.
    FadeOutOfPlay();
}

void StageEnd() {
    // This level skips StageCleared, so its flag and its save are requested here. The
    // FinalBossBeaten step does not wait for black; it leaves the stage when it next runs.
    if (CurrentLevel == Level::PerfectMurko) {
        SetPresentHold(1);
        GameState = PlayState::FinalBossBeaten;
        FadeOutOfPlay();
        // Only the scene index needs a story state; the flag and the save go ahead without one.
        if (CurrentStoryState != nullptr) CurrentStoryState->sceneIndex = -1;
        SetEventFlag(StoryFlag::FinalStoryComplete);
        RequestSave();
        return;
    }
    GameState = PlayState::StageCleared;
    pdVibMxStop(0);
    // After a stage-exit event the screen is already away: finish at once.
    if (StageExitEventWord != 0) {
        FinishStage();
    } else {
        FadeOutOfPlay();
    }
}

void PlayerLost() {
    // The lives are reset before the retry, since RetryAfterLostLife ends a trial outside the boss
    // levels when no life is left.
    if (CurrentLevel == Level::Lumitrack && TrialPlay()) ResetLives();
    // The test comes down to trial play or a life left. With 0 lives a trial still goes to
    // LifeLost, where RetryAfterLostLife decides, while any other play goes to GameOver.
    if ((TrialPlay() && BossLevel()) || !NoLifeLeft() || TrialPlay()) {
        GameState = PlayState::LifeLost;
        FadeOutOfPlay();
    } else {
        GameState = PlayState::GameOver;
        StartFadeToBlack();
    }
    pdVibMxStop(0);
}


// Start or the end of a demo recording while nothing else changes.
void StartOrDemoEnd() {
    if (!StartPressedInPlay() && DemoEndWord == 0) {
        ToggleHudOnButtons();
        return;
    }
    if (DemoPlays()) {
        // This end of a demo does not fade: the stage is left at once and Quit follows. LeaveStage
        // has to be called here because the Quit step and its undo do not call it.
        if (DemoEventWord >= 0 && DemoEndWord != 0) {
            LeaveStage();
            LevelChangeKind = LevelChange::None;
            GameState = PlayState::Quit;
            return;
        }
        // Reached with DemoEndWord 0 only when Start was pressed, so the player broke the demo off
        // and it is switched off. A demo that ran to its end keeps its state word.
        if (DemoEndWord == 0) DemoStateWord = 0;
        LeavePlay();
        EndPlayControl();
        return;
    }
    TryOpenPauseMenu();
}

void PlayFrame(const PlayMode& mode) {
    uint16_t kind = LevelChangeKind;
    // A change already pending is taken up without running another game frame. Otherwise the frame
    // runs first and the kind is read again, so a change asked for during the frame is taken in
    // that same frame.
    if (kind == LevelChange::None) {
        RunGameFrame();
        kind = LevelChangeKind;
    }
    // In the stage column every kind but None has a step, so Start and the demo's end count only
    // while no change is pending.
    if (!TakeLevelChange(mode, kind)) {
        StartOrDemoEnd();
        return;
    }
    EndPlayControl();
}

// Outside trial play this draws the same line as LeavesToMenus; the two must agree, or the dialog
// would announce a different place from the one QuitConfirmed goes to.
int32_t QuitMessageOfStage() {
    if (TrialPlay()) return QuitMessage::ToCharacterSelect;
    if (CurrentLevel < Level::BossFirst || CurrentLevel == Level::Lumitrack || CurrentLevel == Level::Dunmarro)
        return QuitMessage::ToField;
    return QuitMessage::ToMainMenu;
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
        // Kind 3 is LevelChange::NextLevel. Back in Play, PlayFrame hands it to TakeNextLevel,
        // which starts the fade, so the stage is not left here as it is in the other two branches.
        GameState = PlayState::Play;
        PrepareFieldReturn();
        // NextLevel and NextAct are read after PrepareFieldReturn, and both are narrowed to a
        // byte.
        SetNextLevelAndAct(static_cast<uint8_t>(NextLevel), static_cast<uint8_t>(NextAct));
        ResetStageCounters();
        ResetRings();
    }
}

void PauseMenu(const PlayMode& mode) {
    const int32_t r = PauseMenuFrame();
    // The menu's own sounds play; the game's stay silent.
    SilenceGameSounds();
    ClearSoundEffectsPause();
    // SubScreen and MapClosed fall through both tests: the frame then only keeps the sounds in
    // order and reads no buttons.
    if (r == PauseResult::QuitConfirmed) {
        QuitConfirmed();
    } else if (r == PauseResult::Shown) {
        const uint32_t pressed = MenuButtonsPressed();
        // Cancel is tested first, so it wins when both buttons are pressed in the same frame.
        if (pressed & kCancelButton) {
            ResumeAllSounds();
            PlaySound(3, nullptr, 0, 0);
            GameState = PlayState::Play;
        } else if (pressed & kConfirmButtons) {
            SetSlotVolume(GetChannelAppliedLevel(0), 0);
            PlaySound(3, nullptr, 0, 0);
            ConfirmPauseItem(mode);
        }
    }
}

// A lost life (states 6 and 7) once the screen is black.
void RetryAfterLostLife() {
    LeaveStage();
    LevelChangeKind = LevelChange::None;
    // A boss in trial play costs no life and restarts whatever the life count is.
    if (TrialPlay() && BossLevel()) {
        ++StageRetryCount;
        ResetRings();
        GameState = PlayState::Restart;
    } else if (TrialPlay() && NoLifeLeft()) {
        // The count is tested before a life is taken. A trial with 1 life goes on with 0, and the
        // next loss finds none left and ends the trial.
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
    LevelChangeKind = LevelChange::None;
    // The flag is set while CurrentLevel still names the cleared stage, before the next
    // destination is chosen.
    SetStageClearEventFlag(CurrentLevel);
    if (CurrentLevel == Level::Lumitrack && CurrentAct >= 1) {
        GameState = PlayState::Quit;
    } else if (!TrialPlay()) {
        SetNextFieldForCurrentStage();
        GameState = PlayState::GoToNext;
    } else {
        // SetNextTrialLevel both picks the next level and reports whether there is one; false ends
        // the trial.
        GameState = SetNextTrialLevel() ? PlayState::GoToNext : PlayState::QuitTrial;
    }
    RequestSave();
}

// Resources are loaded before the tasks that use them. A restart goes through the mode's
// restartTasks instead, which is StartStageTasks alone.
void LoadAndStart() {
    LoadStageResources();
    StartStageTasks();
}

// Play continues at the level and act that were loaded, whatever the current ones have become
// since.
int32_t ContinueChosen() {
    ResetLives();
    CurrentLevel = LoadedLevel;
    CurrentAct = LoadedAct;
    return ModeResult::Stay;
}

// The values are matched to PlayMode's fields by position, so a field inserted there shifts all
// that follow. LeaveStage fills both stop slots, which makes StopStage and StopPlay the same for a
// stage.
const PlayMode kStageMode = {
    PlayColumn::Stage, PlayFrame, PauseMenu, ContinueChosen, StartStageTasks, LeaveStage, LeaveStage, nullptr, true,
    PlayStepSkipToNext, RestartFromPauseMenu, QuitMessageOfStage, 0, true, RunGameFrame,
};

} // namespace

namespace StagePlay {

void TakeCleared() {
    // Cleared at once: a kind still set when the machine returns to Play would be taken up again
    // before any game frame ran.
    LevelChangeKind = LevelChange::None;
    StageEnd();
}

void TakePlayerLost() {
    LevelChangeKind = LevelChange::None;
    PlayerLost();
}

void TakeNextLevel() {
    LevelChangeKind = LevelChange::None;
    GameState = PlayState::NextLevel;
    FadeOutOfPlay();
}

// The kind stays set until the restart has happened (state PauseRestart).
void TakePauseRestart() {
    GameState = PlayState::PauseRestart;
    FadeOutOfPlay();
}

void TakeRestartInPlace() {
    LevelChangeKind = LevelChange::None;
    RestartInPlaceOrGameOver();
}

void TakeLeave() {
    LevelChangeKind = LevelChange::None;
    LeavePlay();
}

int32_t Entry(const PlayMode&) {
    // Entry waits while a saving notice is up and the present hold is on; either one alone does
    // not stop it.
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
    // The card is stepped before the notice is tested, so it keeps moving while a saving notice
    // only delays the loading.
    if (StepTitleCard() && SavingNoticeState == 0) {
        LoadAndStart();
        StartFadeFromBlack();
        ShowStageMission();
        InitMusic();
        // Loading took place behind the title card, so the fade's start delay is stepped through
        // here instead of being waited out.
        SkipFadeInDelay();
        // Started before FadeInPlay, which withholds control at the end of the fade if an event is
        // running.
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
        // With an event running, control, the stage timer and pausing are not turned on here, yet
        // the state still becomes Play.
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
    // BlackOver steps the fade as well, so it advances twice a frame here, over the paused picture
    // instead of a running game.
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
        LevelChangeKind = LevelChange::None;
        // This level restarts without costing a life or counting a retry.
        if (CurrentLevel != Level::Lumitrack) {
            AddLives(-1);
            ++StageRetryCount;
        }
        ResetRings();
        // The hall's gold goes with the rings of a restarted stage.
        JackorraState.goldCount = 0;
        GameState = PlayState::Restart;
    }
    return ModeResult::Stay;
}

int32_t RestartInPlace(const PlayMode&) {
    // The restart below is written with a leading :: because this function hides the shared one of
    // the same name inside the namespace.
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
        LevelChangeKind = LevelChange::None;
        // A demo goes straight to Quit; a player is offered the continue screen first.
        GameState = AttractDemoFlag != 0 ? PlayState::Quit : PlayState::ContinueEnter;
    }
    return ModeResult::Stay;
}

int32_t FinalBossBeaten(const PlayMode&) {
    LeaveStage();
    LevelChangeKind = LevelChange::None;
    CleanUpStage();
    GameState = PlayState::Entry;
    return PlayResult::ToEnding;
}

// Clean-up is enough here: RetryAfterLostLife, StageClearedFrame and QuitConfirmed call LeaveStage
// before they choose this state.
int32_t QuitTrial(const PlayMode&) {
    CleanUpStage();
    GameState = PlayState::Entry;
    return ModeResult::Leave;
}

int32_t NextEntry(const PlayMode&) {
    if (SavingNoticeState != 0 && PresentHold == 1) return ModeResult::Stay;
    // When the movie is cut short, PlayPendingMovie has already put the state back to Entry, so
    // only the result is passed on.
    if (!PlayPendingMovie()) return ModeResult::Reset;
    GameState = NextEntryState(true);
    return GetLevelKind();
}

} // namespace StagePlay

int16_t StageModeHandler() { return RunPlayMode(kStageMode); }

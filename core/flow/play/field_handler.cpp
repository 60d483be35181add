// The play-mode handler of the hub fields in story play: the story of the
// fields runs here instead of the HUD.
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
#include "core/thread.h"
#include "events/event_runtime.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/screens.h"
#include "garden/core/main_task.h"
#include "objects/common/mission_box.h"
#include "objects/range_out.h"
#include "platform/kv/vibration.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

namespace {

// Passed to GetEventSeenFlag in EntersWithoutCard: until that flag is set, Brakklod enters a field
// without its title card.
constexpr int32_t kEventSeenBeforeSkarnhold = 128;

// Both ends count as garden. PauseMenu uses this to choose between leaving through the garden's
// own exit and stopping the stage at once.
bool InGarden() {
    return CurrentLevel >= Level::GardenFirst && CurrentLevel <= Level::GardenLast;
}

// The field's passes without a story step. LifeLost and GameOver run this so that the story stands
// still behind the fade and the game-over screen.
void FieldLogic() {
    RunGameLogicTicks();
    UpdateHudFlags();
}

// The story steps before the logic passes. PlayFrame repeats the same two steps by hand because it
// has to look at the level change between them.
void FieldFrame() {
    StoryFrame();
    FieldLogic();
}

void StartFieldTasks() {
    EnterStoryScene();
    StartStageTasks();
    InitMusic();
}

// Picks the way out in order of priority. A finished story wins over a pending exit event. After
// an exit event the stage stops here without a fade. Otherwise the fade starts and the
// StageCleared state stops the stage once the screen is black.
void LeaveField() {
    LevelChangeKind = LevelChange::None;
    if (StoryFinishedFlag) {
        SetPresentHold(1);
        GameState = PlayState::FinalBossBeaten;
    } else if (StageExitEventWord != 0) {
        StopStage();
        GameState = PlayState::GoToNext;
    } else {
        GameState = PlayState::StageCleared;
        pdVibMxStop(0);
        FadeOutOfPlay();
    }
}

// Gets past the first test when Start was pressed or DemoEndWord is set. With no demo running this
// may open the pause menu; with one it ends the demo, either at once through Quit or through the
// fade of Leave.
void StartOrDemoEnd() {
    if (!StartPressedInPlay() && DemoEndWord == 0) {
        ToggleHudOnButtons();
        return;
    }
    if (DemoStateWord != 0) {
        if (DemoEventWord >= 0 && DemoEndWord != 0) {
            StopStage();
            LevelChangeKind = LevelChange::None;
            GameState = PlayState::Quit;
            return;
        }
        // DemoEndWord of 0 means that Start brought us here, so the demo state is dropped by hand.
        if (DemoEndWord == 0) DemoStateWord = 0;
        GameState = PlayState::Leave;
        FadeOutOfPlay();
        EndPlayControl();
        return;
    }
    TryOpenPauseMenu();
}

// Reads the kind after the story step, so a change set by the story is taken in the same frame,
// before any logic pass runs. Control is ended only when a change was really taken.
void PlayFrame(const PlayMode& mode) {
    StoryFrame();
    uint16_t kind = LevelChangeKind;
    // A finished story leaves at once unless an exit event plays first; a
    // kind the field does not take stays pending while the field plays on.
    if (StoryFinishedFlag && TryStartStageExitEvent() == 0) {
        kind = LevelChange::Cleared;
    } else if (!TakesLevelChange(mode, kind)) {
        FieldLogic();
        // The logic passes may have set a new kind; reading it again lets this frame take it.
        kind = LevelChangeKind;
    }
    if (!TakeLevelChange(mode, kind)) {
        StartOrDemoEnd();
        return;
    }
    EndPlayControl();
}

// Returns to Play with the kind pending instead of choosing the restart state here. The next
// PlayFrame finds the kind, and TakePauseRestart starts the fade.
void RestartFieldFromPauseMenu() {
    ResumeAllSounds();
    GameState = PlayState::Play;
    LevelChangeKind = LevelChange::PauseRestart;
}

int32_t QuitMessageOfField() { return QuitMessage::ToMainMenu; }

void PauseMenu(const PlayMode& mode) {
    // While the saving notice is up the menu is not even stepped, so a quit cannot stop the stage
    // under a save notice.
    if (SavingNoticeState != 0) return;
    const int32_t r = PauseMenuFrame();
    ClearSoundEffectsPause();
    if (r == PauseResult::QuitConfirmed) {
        // In the garden the state goes back to Play after AL_LeaveGarden, so the exit is finished
        // by ordinary play frames. Elsewhere the stage is stopped on the spot.
        if (InGarden()) {
            AL_LeaveGarden();
            GameState = PlayState::Play;
        } else {
            StopStage();
            GameState = PlayState::Quit;
        }
    } else if (r == PauseResult::MapClosed) {
        ResumeAllSounds();
        GameState = PlayState::Play;
    } else if (r == PauseResult::Shown) {
        const uint32_t pressed = MenuButtonsPressed();
        // Cancel is tested first, so pressing cancel and confirm together closes the menu.
        if (pressed & kCancelButton) {
            ResumeAllSounds();
            PlaySound(3, nullptr, 0, 0);
            GameState = PlayState::Play;
        } else if (pressed & kConfirmButtons) {
            SetSlotVolume(GetChannelAppliedLevel(0), 0);
            SetSlotVolume(GetChannelAppliedLevel(1), 1);
            PlaySound(3, nullptr, 0, 0);
            ConfirmPauseItem(mode);
        }
    }
}

// Continuing reloads the story from the save and starts again where the
// field's resources were loaded.
int32_t ContinueChosen() {
    ReloadStoryForContinue();
    // With FinalStorySwitch set, the level stays as the reload left it. Otherwise the level and
    // act loaded last are put back, and the scene must be entered after that.
    if (!FinalStorySwitch) {
        CurrentLevel = LoadedLevel;
        CurrentAct = LoadedAct;
        EnterStoryScene();
    }
    return ModeResult::Stay;
}

bool EntersWithoutCard() {
    if (CurrentLevel == Level::Past) return true;
    if (CurrentCharacter == Character::Brakklod && GetEventSeenFlag(kEventSeenBeforeSkarnhold) == 0)
        return true;
    if (CurrentLevel == Level::Orlumbra && CurrentAct == 3) return true;
    // This test also clears ZibexSecondFormFlag, and it is reached only when none of the tests
    // above has returned.
    if (AttractDemoFlag != 0) {
        ZibexSecondFormFlag = 0;
        return true;
    }
    return false;
}

void StopFieldForReset() {
    StopAllSounds();
    KillAllThreads();
    DestroyTasksExceptTop();
    ResetSpritePool();
    pdVibMxStop(0);
}

// The entries are positional and must follow the order of PlayMode. The item mask holds just the
// field map, so ConfirmPauseItem treats the mission item as quit.
const PlayMode kFieldMode = {
    PlayColumn::Field, PlayFrame, PauseMenu, ContinueChosen, StartFieldTasks, StopStage, StopFieldForReset, nullptr,
    false, PlayStepSkipToNext, RestartFieldFromPauseMenu, QuitMessageOfField, 1u << PauseMenuItem::FieldMap, true,
    FieldLogic,
};

} // namespace

namespace FieldPlay {

void TakeCleared() { LeaveField(); }

// The kind is cleared here because the field's PlayFrame, unlike the mission one, does not clear
// it after a change is taken.
void TakePlayerLost() {
    LevelChangeKind = LevelChange::None;
    LoseLifeOrGameOver();
}

void TakePauseRestart() {
    GameState = PlayState::PauseRestart;
    LevelChangeKind = LevelChange::None;
    FadeOutOfPlay();
}

void TakeLeave() {
    LevelChangeKind = LevelChange::None;
    GameState = PlayState::Leave;
    FadeOutOfPlay();
}

int32_t Entry(const PlayMode&) {
    if (EntersWithoutCard()) {
        GameState = PlayState::FadeInStart;
        return ModeResult::Stay;
    }
    EnterThroughTitleCard();
    return ModeResult::Stay;
}

int32_t TitleCard(const PlayMode&) {
    // Releases the hold that EnterThroughTitleCard set. TryOpenPauseMenu also refuses to open
    // while a hold is on.
    SetPresentHold(0);
    LogicPassesLeft = 0;
    if (StepTitleCard()) {
        LoadStageResources();
        StartFieldTasks();
        StartFadeFromBlack();
        ShowStageMission();
        InitMusic();
        SkipFadeInDelay();
        TryStartStageEntryEvent();
        // The level is already loaded at this point, so FadeInStart and FadeInLoad are skipped.
        GameState = PlayState::FadeInPlay;
    }
    return ModeResult::Stay;
}

int32_t FadeInLoad(const PlayMode&) {
    // StepFadeFromBlack is nonzero during the fade's opening delay as well, so the load waits for
    // the first step that returns 0.
    if (SavingNoticeState == 0 && StepFadeFromBlack() == 0) {
        LoadStageResources();
        StartFieldTasks();
        SkipFadeInDelay();
        TryStartStageEntryEvent();
        GameState = PlayState::FadeInPlay;
    }
    return ModeResult::Stay;
}

int32_t FadeInPlay(const PlayMode&) {
    const int32_t ended = StepFadeFromBlack();
    FieldFrame();
    if (ended) {
        // The entry event may outlast the fade. In that case control is left alone here, while the
        // timer and the pause menu start regardless.
        if (!IsEventRunning()) EnableControl();
        StartStageTimer();
        EnablePause();
        GameState = PlayState::Play;
    }
    return ModeResult::Stay;
}

int32_t StageCleared(const PlayMode&) {
    // The notice is tested first, so while it is shown neither the fade nor the field advances.
    if (SavingNoticeState == 0 && BlackOver(FieldFrame)) {
        StopStage();
        LevelChangeKind = LevelChange::None;
        GameState = PlayState::GoToNext;
    }
    return ModeResult::Stay;
}

int32_t LifeLost(const PlayMode&) {
    if (BlackOver(FieldLogic)) {
        StopStage();
        LevelChangeKind = LevelChange::None;
        AddLives(-1);
        ResetRings();
        GameState = PlayState::Restart;
    }
    return ModeResult::Stay;
}

int32_t GameOver(const PlayMode&) {
    const uint32_t r = GameOverScreen(GameOverChoice);
    FieldLogic();
    // Only the low 16 bits count: a result of -1 or of 0x1FFFF both end the screen.
    if ((r & 0xFFFF) == 0xFFFF) {
        StopStage();
        LevelChangeKind = LevelChange::None;
        ResetRings();
        GameState = PlayState::ContinueEnter;
    }
    return ModeResult::Stay;
}

int32_t NextLevel(const PlayMode&) {
    // Written out instead of using BlackOver because the story still steps on the black frame,
    // while the logic passes do not.
    const int32_t black = StepFadeToBlack();
    StoryFrame();
    if (black) {
        GoToNextFromField();
    } else {
        FieldLogic();
    }
    return ModeResult::Stay;
}

int32_t PauseRestart(const PlayMode& mode) {
    // The pause picture stays under the fade, with no logic passes behind it.
    if (BlackOver(DrawPauseFrame)) {
        RestartLoadedActFromPause(mode);
        GameState = PlayState::Restart;
    }
    return ModeResult::Stay;
}

int32_t FinalBossBeaten(const PlayMode&) {
    StopStage();
    LevelChangeKind = LevelChange::None;
    CleanUpStage();
    const uint32_t clear = 0;
    SetFadeColor(&clear);
    GameState = PlayState::Entry;
    return PlayResult::ToEnding;
}

int32_t GoToNext(const PlayMode&) {
    CleanUpStage();
    GoToNextLevelAndAct();
    // NextEntryState compares the current and previous levels, so it comes after the move to the
    // next level. When the movie call returns 0 the handler gives up with Reset and leaves
    // GameState unchanged.
    if (!PlayPendingMovie()) return ModeResult::Reset;
    GameState = NextEntryState(false);
    return GetLevelKind();
}

} // namespace FieldPlay

int16_t FieldModeHandler() { return RunPlayMode(kFieldMode); }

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
#include "garden/core/main_task.h"
#include "objects/common/mission_box.h"
#include "objects/range_out.h"
#include "platform/kv/vibration.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

namespace {

// Both ends count. QuitMessageOfMission tests a narrower range that stops before GardenRace.
bool InGarden() {
    return CurrentLevel >= Level::GardenFirst && CurrentLevel <= Level::GardenLast;
}

// Full start for a level whose resources are not loaded yet. The mission set is reloaded after the
// level has started, and the progress is cleared last. RestartMissionTasks is the variant that
// keeps the resources.
void StartMissionLevel() {
    LoadStageResources();
    StartLevel();
    ReloadMissionSet();
    ResetMissionProgress();
}

void StartOrDemoEnd() {
    if (!StartPressedInPlay() && DemoEndWord == 0) {
        ToggleHudOnButtons();
        return;
    }
    if (DemoStateWord != 0) {
        // A demo that reached its own end with a DemoEventWord of 0 or more stops at once, without
        // a fade. The other demo endings leave through the Leave kind below.
        if (DemoEventWord >= 0 && DemoEndWord != 0) {
            StopStageForExit();
            LevelChangeKind = LevelChange::None;
            GameState = PlayState::Quit;
            return;
        }
        if (DemoEndWord == 0) DemoStateWord = 0;
        // Taken by the next frame.
        LevelChangeKind = LevelChange::Leave;
        return;
    }
    TryOpenPauseMenu();
}

// A kind left from an earlier frame is handled before any logic runs. With none pending, a game
// frame runs and the kind is read again, so a change made by that frame is taken at once.
void PlayFrame(const PlayMode& mode) {
    uint16_t kind = LevelChangeKind;
    if (kind == LevelChange::None) {
        RunGameFrame();
        kind = LevelChangeKind;
    }
    if (!TakeLevelChange(mode, kind)) {
        StartOrDemoEnd();
        return;
    }
    // Cleared in one place for every kind taken, which is why the functions in MissionPlay, apart
    // from the fading states, leave it alone.
    LevelChangeKind = LevelChange::None;
    EndPlayControl();
}

void RestartMissionFromPauseMenu() {
    ResetMissionProgress();
    RestartFromPauseMenu();
}

int32_t QuitMessageOfMission() {
    // Past belongs to the first range, while GardenRace is cut off from the second, so quitting
    // there asks about returning to the field.
    const bool field = (CurrentLevel >= Level::VellgroveFirst && CurrentLevel <= Level::Past) ||
                       (CurrentLevel >= Level::GardenFirst && CurrentLevel < Level::GardenRace);
    return field ? QuitMessage::ToCharacterSelect : QuitMessage::ToField;
}

void QuitConfirmed() {
    ResetMissionProgress();
    ResetRings();
    // This level asks for a save even when it is quit. It then takes the field return below, since
    // neither the garden branch nor the full stop applies to it unless its number lies in the
    // garden range.
    if (CurrentLevel == Level::Lumitrack) RequestSave();
    // Tested first, because the comparison with BossFirst below looks at the level number alone.
    // The mission set is freed before the garden is left.
    if (InGarden()) {
        FreeMissionSet();
        AL_LeaveGarden();
        GameState = PlayState::Play;
    } else if (CurrentLevel < Level::BossFirst || CurrentLevel == Level::Lumitrack ||
               CurrentLevel == Level::Dunmarro) {
        // Back to the field through the kind-3 path, as from a story stage.
        ResumeAllSounds();
        GameState = PlayState::Play;
        // NextLevel and NextAct are read after this call, so that the values it prepares are the
        // ones handed on as the next level and act.
        PrepareFieldReturn();
        SetNextLevelAndAct(static_cast<uint8_t>(NextLevel), static_cast<uint8_t>(NextAct));
        ResetStageCounters();
    } else {
        StopStageForExit();
        GameState = PlayState::Quit;
    }
}

void PauseMenu(const PlayMode& mode) {
    const int32_t r = PauseMenuFrame();
    ClearSoundEffectsPause();
    if (r == PauseResult::QuitConfirmed) {
        // Quitting has three routes, to the garden exit, to the field or out of play, so GameState
        // is chosen in there.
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
            ConfirmPauseItem(mode);
        }
    }
}

// Continuing reloads the saved progress and starts again in the character's
// mission field.
int32_t ContinueChosen() {
    ReloadStoryForContinue();
    // These three characters start at Orlumbra, act 0, and the others at VellgroveFirst, act 3.
    // This has to follow the reload, which ends with SetStoryStartLevel.
    if (CurrentCharacter == Character::Torvy || CurrentCharacter == Character::Ryn ||
        CurrentCharacter == Character::Q702) {
        SetLevelAndAct(Level::Orlumbra, 0);
    } else {
        SetLevelAndAct(Level::VellgroveFirst, 3);
    }
    SetEntrance(0);
    SetFieldTimeOfDay(0);
    return ModeResult::Stay;
}

// Runs once the screen is black. Both ways of losing a life cost one, but only the one from the
// pause menu raises StageRetryCount: 3 lives and 0 retries become 2 and 1 there, and 2 and 0 after
// an ordinary loss.
void LifeLostBlack(bool fromPause) {
    StopStageForExit();
    LevelChangeKind = LevelChange::None;
    AddLives(-1);
    if (fromPause) ++StageRetryCount;
    ResetRings();
    GameState = PlayState::Restart;
}

// The old mission set is freed before the level starts and the set is loaded again. The level's
// resources are not touched, unlike in StartMissionLevel.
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

// Positional, like the field's table. The mask holds both special items, so ConfirmPauseItem
// replaces neither with quit.
const PlayMode kMissionMode = {
    PlayColumn::Mission, PlayFrame, PauseMenu, ContinueChosen, RestartMissionTasks, StopStageForExit, StopStageForExit,
    UnwindMissionForReset, false, PlayStepStay, // WaitFadeIn, FinalBossBeaten and QuitTrial have no part in missions
    RestartMissionFromPauseMenu, QuitMessageOfMission, (1u << PauseMenuItem::FieldMap) | (1u << PauseMenuItem::Mission),
    false, RunGameFrame,
};

} // namespace

// The handler clears the kind after each of these.
namespace MissionPlay {

// Only starts the fade; the StageCleared state stops the stage and decides about the save.
void TakeCleared() {
    GameState = PlayState::StageCleared;
    pdVibMxStop(0);
    FadeOutOfPlay();
}

// Progress is cleared before the lives are checked, so a lost life and a game over both start the
// mission afresh.
void TakePlayerLost() {
    ResetMissionProgress();
    LoseLifeOrGameOver();
}

void TakePauseRestart() {
    ResetMissionProgress();
    GameState = PlayState::PauseRestart;
    FadeOutOfPlay();
}

void TakeLeave() {
    GameState = PlayState::Leave;
    FadeOutOfPlay();
}

int32_t Entry(const PlayMode&) {
    // NextEntryState makes the same exception for this act, so it has no title card whichever way
    // it is entered.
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
        // FadeInPlay reads a nonzero fade step as the end of the fade, and the delay gives nonzero
        // steps too. It has to be used up before that state begins.
        SkipFadeInDelay();
        GameState = PlayState::FadeInPlay;
    }
    return ModeResult::Stay;
}

int32_t FadeInLoad(const PlayMode&) {
    // A step of 0 shows that the delay is already over, so no SkipFadeInDelay is needed before
    // FadeInPlay.
    if (SavingNoticeState == 0 && StepFadeFromBlack() == 0) {
        StartMissionLevel();
        GameState = PlayState::FadeInPlay;
    }
    return ModeResult::Stay;
}

int32_t FadeInPlay(const PlayMode&) {
    // The fade is stepped before the frame runs, so control comes on after the last frame of the
    // fade-in has been played.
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
        LevelChangeKind = LevelChange::None;
        // Decided while the cleared level is still the current one. A stage prepares the return to
        // its field and asks for a save; a field goes straight on.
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
    // The pause picture is drawn under the fade, so the mission does not advance.
    if (BlackOver(DrawPauseFrame)) LifeLostBlack(true);
    return ModeResult::Stay;
}

int32_t NextLevel(const PlayMode&) {
    if (BlackOver(RunGameFrame)) {
        // Fields and stages move on through different functions, and missions are played in both.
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
        // The field version keeps its rings at this point; a mission restart clears them.
        ResetRings();
        GameState = PlayState::Restart;
    }
    return ModeResult::Stay;
}

// The shared function needs the leading :: because this one has the same name and would hide it.
// It has already started the fade-in and used up its delay, so play can continue in FadeInPlay.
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

int32_t NextEntry(const PlayMode&) {
    // False leaves out the rule that skips the title card after a boss.
    GameState = NextEntryState(false);
    return GetLevelKind();
}

} // namespace MissionPlay

int16_t MissionModeHandler() { return RunPlayMode(kMissionMode); }

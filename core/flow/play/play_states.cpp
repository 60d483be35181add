// The play-state table the three play-mode handlers share, and the steps
// that are the same in every mode.
#include <iterator>

#include "core/draw/late_draw.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/play/play_handlers.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "frontend/hud/counters.h"
#include "frontend/hud/fades.h"
#include "frontend/screens/screens.h"
#include "objects/range_out.h"
#include "platform/sound/music.h"

namespace {

// The result is Stay even when playFrame ends play: a step moves the machine by writing GameState,
// and the next call runs the row of the new state.
int32_t Play(const PlayMode& mode) {
    mode.playFrame(mode);
    return ModeResult::Stay;
}

int32_t Pause(const PlayMode& mode) {
    mode.pauseMenu(mode);
    return ModeResult::Stay;
}

// A fade-in from black that goes on loading in the same frame.
int32_t FadeInStart(const PlayMode& mode) {
    SetPresentHold(0);
    StartFadeFromBlack();
    GameState = PlayState::FadeInLoad;
    // Going through the table rather than calling a load step directly picks the mode's own
    // FadeInLoad, so one fade-in start serves the field and the mission.
    return RunPlayState(mode, PlayState::FadeInLoad);
}

// A restart with the level's resources kept: the fade-in, and the level's
// tasks again once it is under way.
int32_t Restart(const PlayMode& mode) {
    StartFadeFromBlack();
    GameState = PlayState::RestartLate;
    return RunPlayState(mode, PlayState::RestartLate);
}

// The tasks start on the first fade step that returns 0; until then the state stays and the next
// frame steps the fade again. FadeInPlay reads the same result the other way round, taking a
// non-zero value as the end of the fade.
int32_t RestartLate(const PlayMode& mode) {
    if (StepFadeFromBlack() == 0) {
        mode.restartTasks();
        GameState = PlayState::FadeInPlay;
    }
    InitMusic();
    return ModeResult::Stay;
}

// The game over screen over a running game frame.
int32_t GameOver(const PlayMode& mode) {
    RunGameFrame();
    // Only the low 16 bits count, so a result of -1 matches whether it comes back as 0xFFFF or as
    // 0xFFFFFFFF.
    if ((GameOverScreen(GameOverChoice) & 0xFFFF) == 0xFFFF) {
        // The stop has to happen before the state moves on: ContinueEnter's row undoes a reset
        // with CleanUp alone and relies on the level having been stopped here.
        mode.stopStage();
        LevelChangeKind = LevelChange::None;
        ResetRings();
        GameState = PlayState::ContinueEnter;
    }
    return ModeResult::Stay;
}

// Clean-up comes before the move to the next level and act. NextEntry therefore has nothing left
// to undo, and its row says Nothing.
int32_t GoToNext(const PlayMode&) {
    CleanUpStage();
    GoToNextLevelAndAct();
    GameState = PlayState::NextEntry;
    return ModeResult::Stay;
}

// The set-up and the first frame of the screen share one call, so the continue screen is already
// running in the frame that enters this state.
int32_t ContinueEnter(const PlayMode& mode) {
    EnterContinueScreen();
    return ContinueScreenFrame(mode.continueChosen);
}

int32_t Continue(const PlayMode& mode) { return ContinueScreenFrame(mode.continueChosen); }

int32_t Quit(const PlayMode&) { return QuitPlay(); }

// On the frame the last held button comes up, a play frame runs straight away, so no frame is lost
// between the frozen picture and play.
int32_t HeldDisplay(const PlayMode& mode) {
    if (DisplayWhileHeld()) return ModeResult::Stay;
    GameState = PlayState::Play;
    mode.playFrame(mode);
    return ModeResult::Stay;
}

// What one mode does in one state. The undo describes what is still standing while the state is
// current, so it belongs to the state and applies even when the step is null.
struct Cell {
    PlayStep step; // null: the mode's unhandled step
    ResetUndo undo;
};

// The cells are indexed by PlayColumn. A column added without filling its cells still compiles:
// the language zeroes them, which gives a null step and ResetUndo::Nothing.
struct Row {
    uint16_t state;
    Cell cells[PlayColumn::Count];
};

using R = ResetUndo;
// kStop and kStopPlay differ only in which of the mode's functions runs before the clean-up:
// stopStage or stopForReset.
constexpr R kNothing = R::Nothing, kCleanUp = R::CleanUp, kStop = R::StopStage, kStopPlay = R::StopPlay;

// clang-format off
constexpr Row kPlayStates[] = {
    //  state                        stage                                       field                                      mission
    {PlayState::FadeInStart,     {{StagePlay::FadeInStart, kNothing},    {FadeInStart, kNothing},              {FadeInStart, kNothing}}},
    {PlayState::FadeInLoad,      {{StagePlay::FadeInLoad, kNothing},     {FieldPlay::FadeInLoad, kNothing},    {MissionPlay::FadeInLoad, kNothing}}},
    {PlayState::Restart,         {{StagePlay::Restart, kStop},           {Restart, kStopPlay},                 {Restart, kStop}}},
    {PlayState::RestartLate,     {{RestartLate, kStop},                  {RestartLate, kStopPlay},             {RestartLate, kStop}}},
    {PlayState::FadeInPlay,      {{StagePlay::FadeInPlay, kStop},        {FieldPlay::FadeInPlay, kStopPlay},   {MissionPlay::FadeInPlay, kStop}}},
    {PlayState::StageCleared,    {{StagePlay::StageCleared, kStop},      {FieldPlay::StageCleared, kStopPlay}, {MissionPlay::StageCleared, kStop}}},
    {PlayState::LifeLost,        {{StagePlay::LifeLost, kStop},          {FieldPlay::LifeLost, kStopPlay},     {MissionPlay::LifeLost, kStop}}},
    {PlayState::LifeLostPaused,  {{StagePlay::LifeLostPaused, kStop},    {nullptr, kNothing},                  {MissionPlay::LifeLostPaused, kNothing}}},
    {PlayState::GameOver,        {{GameOver, kStop},                     {FieldPlay::GameOver, kStop},         {GameOver, kStop}}},
    {PlayState::NextLevel,       {{StagePlay::NextLevel, kStop},         {FieldPlay::NextLevel, kStopPlay},    {MissionPlay::NextLevel, kStop}}},
    {PlayState::WaitFadeIn,      {{StagePlay::WaitFadeIn, kNothing},     {nullptr, kNothing},                  {nullptr, kNothing}}},
    {PlayState::PauseRestart,    {{StagePlay::PauseRestart, kNothing},   {FieldPlay::PauseRestart, R::StopStageInGarden}, {MissionPlay::PauseRestart, kNothing}}},
    {PlayState::RestartInPlace,  {{StagePlay::RestartInPlace, kNothing}, {nullptr, kNothing},                  {MissionPlay::RestartInPlace, kNothing}}},
    {PlayState::Leave,           {{StagePlay::Leave, kStop},             {PlayStepLeaveToMenus, kStopPlay},    {PlayStepLeaveToMenus, kStop}}},
    {PlayState::FinalBossBeaten, {{StagePlay::FinalBossBeaten, kNothing}, {FieldPlay::FinalBossBeaten, kNothing}, {nullptr, kNothing}}},
    {PlayState::Play,            {{Play, kStop},                         {Play, kStopPlay},                    {Play, kStop}}},
    {PlayState::Pause,           {{Pause, kStop},                        {Pause, kStopPlay},                   {Pause, kStop}}},
    {PlayState::GoToNext,        {{GoToNext, kCleanUp},                  {FieldPlay::GoToNext, kCleanUp},      {GoToNext, kCleanUp}}},
    {PlayState::ContinueEnter,   {{ContinueEnter, kCleanUp},             {ContinueEnter, kCleanUp},            {ContinueEnter, kCleanUp}}},
    {PlayState::Continue,        {{Continue, R::GameOverTextures},       {Continue, R::GameOverTextures},      {Continue, R::GameOverTextures}}},
    {PlayState::Quit,            {{Quit, kCleanUp},                      {Quit, kCleanUp},                     {Quit, kCleanUp}}},
    {PlayState::Entry,           {{StagePlay::Entry, kNothing},          {FieldPlay::Entry, kNothing},         {MissionPlay::Entry, kNothing}}},
    {PlayState::TitleCard,       {{StagePlay::TitleCard, kNothing},      {FieldPlay::TitleCard, kNothing},     {MissionPlay::TitleCard, kNothing}}},
    {PlayState::QuitTrial,       {{StagePlay::QuitTrial, kNothing},      {nullptr, kNothing},                  {nullptr, kNothing}}},
    {PlayState::NextEntry,       {{StagePlay::NextEntry, kNothing},      {nullptr, kNothing},                  {MissionPlay::NextEntry, kNothing}}},
    {PlayState::HeldDisplay,     {{HeldDisplay, kStop},                  {HeldDisplay, kStopPlay},             {HeldDisplay, kStop}}},
};
// clang-format on

// The rows are in state order, so a state is its own row index.
constexpr bool RowsInStateOrder() {
    // FindCell uses the state as an index without comparing the state field, so a swapped or
    // missing row in the middle would run another state's step. This loop turns that into a build
    // error. A state past the last row is not caught here; FindCell returns null for it and the
    // mode's unhandled step runs.
    for (uint16_t i = 0; i < std::size(kPlayStates); ++i) {
        if (kPlayStates[i].state != i) return false;
    }
    return true;
}
static_assert(RowsInStateOrder());

// The steps take no mode argument, so a step shared between columns behaves the same in each of
// them. Each step is itself responsible for clearing LevelChangeKind or leaving it set.
struct LevelChangeRow {
    uint16_t kind;
    LevelChangeStep steps[PlayColumn::Count]; // null: the mode leaves the kind pending
};

// clang-format off
constexpr LevelChangeRow kLevelChanges[] = {
    //  kind                          stage                           field                            mission
    {LevelChange::None,           {nullptr,                       nullptr,                         nullptr}},
    {LevelChange::Cleared,        {StagePlay::TakeCleared,        FieldPlay::TakeCleared,          MissionPlay::TakeCleared}},
    {LevelChange::PlayerLost,     {StagePlay::TakePlayerLost,     FieldPlay::TakePlayerLost,       MissionPlay::TakePlayerLost}},
    {LevelChange::NextLevel,      {StagePlay::TakeNextLevel,      NextLevelThroughFieldExit,       NextLevelThroughFieldExit}},
    {LevelChange::PauseRestart,   {StagePlay::TakePauseRestart,   FieldPlay::TakePauseRestart,     MissionPlay::TakePauseRestart}},
    {LevelChange::RestartInPlace, {StagePlay::TakeRestartInPlace, nullptr,                         RestartInPlaceOrGameOver}},
    {LevelChange::Leave,          {StagePlay::TakeLeave,          FieldPlay::TakeLeave,            MissionPlay::TakeLeave}},
};
// clang-format on

constexpr bool KindsInOrder() {
    for (uint16_t i = 0; i < std::size(kLevelChanges); ++i) {
        if (kLevelChanges[i].kind != i) return false;
    }
    // The length is checked as well as the order, so a kind added before LevelChange::Count
    // without a row here fails the build.
    return std::size(kLevelChanges) == LevelChange::Count;
}
static_assert(KindsInOrder());

// Null covers two cases alike: a kind beyond the table and an empty cell. For example,
// RestartInPlace in the Field column gives null, and so does the kind None in every column.
LevelChangeStep FindLevelChange(const PlayMode& mode, uint16_t kind) {
    if (kind >= std::size(kLevelChanges)) return nullptr;
    return kLevelChanges[kind].steps[mode.column];
}

// Null only when the state lies beyond the table. A cell that is found may still have a null step,
// so callers that want to run it must test both. The pointer refers to the constant table and
// stays valid.
const Cell* FindCell(const PlayMode& mode, uint16_t state) {
    if (state >= std::size(kPlayStates)) return nullptr;
    return &kPlayStates[state].cells[mode.column];
}

// Where a mode function is called, it runs before CleanUpStage, so the level's play is stopped
// before the stage is cleaned up.
void UndoForReset(const PlayMode& mode, ResetUndo undo) {
    switch (undo) {
    case ResetUndo::Nothing: break;
    case ResetUndo::CleanUp: CleanUpStage(); break;
    case ResetUndo::StopStage:
        mode.stopStage();
        CleanUpStage();
        break;
    case ResetUndo::StopPlay:
        mode.stopForReset();
        CleanUpStage();
        break;
    // The range takes in GardenFirst and leaves out GardenRace. In any other level this case does
    // nothing at all, not even the clean-up.
    case ResetUndo::StopStageInGarden:
        // The garden's own levels stop here; elsewhere the stop came before the fade.
        if (CurrentLevel >= Level::GardenFirst && CurrentLevel < Level::GardenRace) {
            mode.stopStage();
            CleanUpStage();
        }
        break;
    // Only the textures are freed; unlike ContinueEnter, the Continue state asks for no stage
    // clean-up.
    case ResetUndo::GameOverTextures: FreeGameOverTextures(); break;
    }
}

} // namespace

// Only the state changes here; the clean-up and the move to the next level follow in the next
// frame, when GoToNext runs.
int32_t PlayStepSkipToNext(const PlayMode&) {
    GameState = PlayState::GoToNext;
    return ModeResult::Stay;
}

// GameState is left as it is, so the mode comes back to this step every frame until something else
// changes the state.
int32_t PlayStepStay(const PlayMode&) { return ModeResult::Stay; }

int32_t PlayStepLeaveToMenus(const PlayMode& mode) {
    // BlackOver runs the mode's fadeFrame until the screen is black, so the level is stopped only
    // once it can no longer be seen. The Quit row then needs no more than CleanUp.
    if (BlackOver(mode.fadeFrame)) {
        mode.stopStage();
        LevelChangeKind = LevelChange::None;
        GameState = PlayState::Quit;
    }
    return ModeResult::Stay;
}

bool TakesLevelChange(const PlayMode& mode, uint16_t kind) { return FindLevelChange(mode, kind) != nullptr; }

// A true result says that the step ran, not that the change is finished: the stage's pause
// restart, for one, keeps LevelChangeKind set until its fade is over.
bool TakeLevelChange(const PlayMode& mode, uint16_t kind) {
    const LevelChangeStep step = FindLevelChange(mode, kind);
    if (step == nullptr) return false;
    step();
    return true;
}

// GameState is not written here. A step that goes on into another state must set it first, as
// FadeInStart does, or a reset in the same frame would be unwound by the wrong row.
int32_t RunPlayState(const PlayMode& mode, uint16_t state) {
    const Cell* cell = FindCell(mode, state);
    if (cell == nullptr || cell->step == nullptr) return mode.unhandled(mode);
    return cell->step(mode);
}

int16_t RunPlayMode(const PlayMode& mode) {
    const int32_t result = RunPlayState(mode, GameState);
    // The request is looked at after the step, so the frame's work is complete before anything is
    // undone. When there is one, the step's own result is dropped.
    if (!ConsumeResetRequest()) return static_cast<int16_t>(result);
    // GameState is read again because the step may have changed it. If GameOver has just stopped
    // the stage and set ContinueEnter, the undo found here is CleanUp, so stopStage does not run a
    // second time.
    const Cell* cell = FindCell(mode, GameState);
    UndoForReset(mode, cell != nullptr ? cell->undo : ResetUndo::Nothing);
    // The mode's own unwinding comes after the table's undo and before the shared end of the
    // reset.
    if (mode.afterReset != nullptr) mode.afterReset();
    return static_cast<int16_t>(FinishResetRequest(mode.suspendLateDraw));
}

bool PlayPendingMovie() {
    if (PendingMovie == 0) return true;
    const int32_t r = PlayMovieScreen(PendingMovie);
    // Cleared before the result is looked at, so a movie that was cut short is not played again
    // either.
    PendingMovie = 0; // played once
    if (r >= 0) return true;
    LevelChangeKind = LevelChange::None;
    GameState = PlayState::Entry;
    return false;
}

void RestartLoadedActFromPause(const PlayMode& mode) {
    mode.stopStage();
    LevelChangeKind = LevelChange::None;
    // The difference is signed and taken once, before ChangeAct, so both calls get the same step.
    // With LoadedAct 1 and CurrentAct 3, d is -2: RequestActAdvance receives it as the byte 254,
    // which in 8-bit addition goes back by 2, and ChangeAct receives -2.
    const auto d = static_cast<int16_t>(LoadedAct - CurrentAct);
    RequestActAdvance(static_cast<uint8_t>(d));
    ChangeAct(d);
}

#pragma once
// The play-mode handlers: one state machine per kind of play (action stages
// and trials, hub fields, missions) over GameState, called once per frame by
// the game-mode table, and the pieces they share: the play-state table, the
// pause menu, the yes/no dialog, the continue screen and the unwinding of a
// reset request.
#include <cstdint>

#include "frontend/screens/pause_menu.h"

// What PauseMenuFrame reports.
namespace PauseResult {
enum : int32_t {
    Shown = 0,       // the menu is up: the handler reads the buttons
    SubScreen = 1,   // a sub-screen or the dialog handles the frame
    QuitConfirmed = 2,
    MapClosed = 3,   // the field map was closed
};
} // namespace PauseResult

// The yes/no dialog's messages.
namespace QuitMessage {
enum : int32_t { ToMainMenu = 0, ToField = 1, ToCharacterSelect = 2 };
} // namespace QuitMessage

extern uint16_t PauseSelection;    // the highlighted pause-menu item
extern uint16_t GameOverChoice;    // 0 continue, 1 quit

// Exported for tests.
extern int32_t YesNoState;         // 0 idle, 1 opening, 2 open, 3 first choice, 4 second

// Frames the continue screen waits for an answer.
constexpr int16_t kContinueFrames = 1200;
// Buttons of player 0 seen by the menus and screens.
constexpr uint32_t kCancelButton = 0x2;
constexpr uint32_t kCursorUp = 0x10, kCursorDown = 0x20;
constexpr uint32_t kChoiceFlipButtons = 0x300C0;
// All four held, one of them newly pressed: the HUD is hidden or shown.
constexpr uint32_t kHudToggleButtons = 0x606;

// core/flow/play/stage_handler.cpp, field_handler.cpp, mission_handler.cpp
int16_t StageModeHandler();
int16_t FieldModeHandler();
int16_t MissionModeHandler();

// core/flow/play/play_common.cpp
int32_t PauseMenuFrame();
// 1 while the dialog is up, 2 when the first choice was taken, 0 for the
// second choice or when idle.
int32_t AskYesNo(int32_t start, int32_t message);
const char* QuitMessageText(int32_t message, uint32_t language);
// The yes/no menu dialog of the pause screens (yes first, no also the
// cancel answer) and its three texture packs.
struct MenuDialogDefinition;
const MenuDialogDefinition* YesNoDialogDefinition();
void LoadYesNoDialogPacks();
void ReleaseYesNoDialogPacks();

// ---- shared by the three handlers (core/flow/play/play_common.cpp) ----

// No life is left (the life count is 0 or less).
bool NoLifeLeft();
// The fade out of play, from the level's saved fade colour.
void FadeOutOfPlay();
// Steps the fade to black and runs frame until the screen is black; true
// once it is.
bool BlackOver(void (*frame)());
// The game over screen comes up through a fade to black.
void GameOverFade();

// Player 0's presses as the menus see them (also while control is off).
uint32_t MenuButtonsPressed();
// Start pressed on player 0 in play; while a demo plays, on the controller
// itself (the play handlers leave the demo on it).
bool StartPressedInPlay();
// Leaving play: no control, the stage timer stopped, no pause.
void EndPlayControl();
// Steps the fade-in until its start delay is over.
void SkipFadeInDelay();
// The pause menu opens on a Start press while pausing is allowed.
bool TryOpenPauseMenu();
// All four HUD buttons held with one of them just pressed toggles the HUD.
void ToggleHudOnButtons();
// The continue screen's set-up (state 18) and one frame of it (state 19).
// choose runs the continue choice and returns its result.
void EnterContinueScreen();
int32_t ContinueScreenFrame(int32_t (*choose)());
// State 25: the paused picture while any of the held buttons stays down;
// false once they are all up.
bool DisplayWhileHeld();
// Leaving play for the menus (state 20): result -1.
int32_t QuitPlay();
// The saved story again, for continuing after a game over in a field or a
// mission.
void ReloadStoryForContinue();
// The next entry state after a level change.
uint16_t NextEntryState(bool stageRules);
// The in-place restart after a lost life (kind 5): the level's tasks again
// over the loaded resources.
void RestartInPlace(bool mission);
// Entry into play: a black fade colour, then the level's title card held on
// screen (state TitleCard) when it can be shown, else straight to the
// fade-in (state FadeInStart).
void EnterThroughTitleCard();
// The shared end of a reset request; returns the reset result.
int32_t FinishResetRequest(bool suspendLateDraw);

// ---- the play-state table (core/flow/play/play_states.cpp) ----
//
// One row per play state, one column per play mode: what the mode does in
// the state and what a reset request undoes there. A state shared by the
// modes has one step for all of them; a new mode is one more column and one
// more PlayMode.

// The table's columns.
namespace PlayColumn {
enum : int { Stage = 0, Field = 1, Mission = 2, Count = 3 };
} // namespace PlayColumn

struct PlayMode;
// One frame of a state; returns the mode result.
using PlayStep = int32_t (*)(const PlayMode& mode);

// What a reset request undoes in a state before the common unwinding.
enum class ResetUndo : uint8_t {
    Nothing,
    CleanUp,           // the stage's clean-up
    StopStage,         // the mode's stopStage, then the clean-up
    StopPlay,          // the mode's stopForReset, then the clean-up
    StopStageInGarden, // StopStage in the garden's own levels only
    GameOverTextures,  // the continue screen's textures
};

// The pieces of one mode that the shared steps call.
struct PlayMode {
    int column;                            // its PlayColumn
    void (*playFrame)(const PlayMode&);    // one frame of play (state Play)
    void (*pauseMenu)(const PlayMode&);    // one frame of the pause menu (state Pause)
    int32_t (*continueChosen)();  // the continue screen's continue choice
    void (*restartTasks)();       // the level's tasks again after a restart
    void (*stopStage)();          // stops the level's play on leaving it
    void (*stopForReset)();       // what ResetUndo::StopPlay stops
    void (*afterReset)();         // the mode's own unwinding of a reset, or null
    bool suspendLateDraw;         // passed to FinishResetRequest
    PlayStep unhandled;           // states the mode has no step for
    // The pause menu's items as the mode takes them (ConfirmPauseItem).
    void (*restartChosen)();      // the restart item
    int32_t (*quitMessage)();     // the quit item's yes/no message (QuitMessage::)
    uint32_t ownPauseItems;       // the mode's own items, bits 1 << PauseMenuItem::
    bool demoEndsAsLostLife;      // a pause choice in a demo ends it through the lost-player path
    void (*fadeFrame)();          // what runs while play fades out to black
};

// ---- the level-change table (core/flow/play/play_states.cpp) ----
//
// One row per LevelChange kind, one column per play mode: what the mode
// does in state Play when a level asks for the change. An empty cell: the
// mode does not take the kind up, which stays pending while play goes on.
using LevelChangeStep = void (*)();

// Whether the mode takes the kind up.
bool TakesLevelChange(const PlayMode& mode, uint16_t kind);
// Runs the mode's step of the kind; false when the mode has none.
bool TakeLevelChange(const PlayMode& mode, uint16_t kind);

// The steps every mode that takes the kind shares.
// A life lost: the game over fade with none left, else the lost-life fade.
void LoseLifeOrGameOver();
// A life lost with play going on in place: the game over fade with none left.
void RestartInPlaceOrGameOver();
// On to the next level: at once after a stage-exit event, else through a fade.
void NextLevelThroughFieldExit();

// The pause menu's confirmed item, as the mode takes it.
void ConfirmPauseItem(const PlayMode& mode);
// The restart item of a stage or a mission: the cart race starts again, a
// trial or a player with lives left loses one, the last life ends the game.
void RestartFromPauseMenu();

// Runs the mode's step of the current state, then a pending reset request.
int16_t RunPlayMode(const PlayMode& mode);
// Runs the mode's step of a state from another step (the states that go on
// into the next one in the same frame).
int32_t RunPlayState(const PlayMode& mode, uint16_t state);

// Shared steps a column may name besides its own.
int32_t PlayStepSkipToNext(const PlayMode& mode); // unknown states: on to GoToNext
int32_t PlayStepStay(const PlayMode& mode);       // unknown states: nothing
// State Leave for the menus once the screen is black: the mode's stop, then Quit.
int32_t PlayStepLeaveToMenus(const PlayMode& mode);

// The steps of one mode only, by the file that implements them.
// core/flow/play/stage_handler.cpp
namespace StagePlay {
int32_t Entry(const PlayMode&);
int32_t TitleCard(const PlayMode&);
int32_t FadeInStart(const PlayMode&);
int32_t FadeInLoad(const PlayMode&);
int32_t Restart(const PlayMode&);
int32_t FadeInPlay(const PlayMode&);
int32_t StageCleared(const PlayMode&);
int32_t LifeLost(const PlayMode&);
int32_t LifeLostPaused(const PlayMode&);
int32_t NextLevel(const PlayMode&);
int32_t WaitFadeIn(const PlayMode&);
int32_t PauseRestart(const PlayMode&);
int32_t RestartInPlace(const PlayMode&);
int32_t Leave(const PlayMode&);
int32_t FinalBossBeaten(const PlayMode&);
int32_t QuitTrial(const PlayMode&);
int32_t NextEntry(const PlayMode&);
// Level changes.
void TakeCleared();
void TakePlayerLost();
void TakeNextLevel();
void TakePauseRestart();
void TakeRestartInPlace();
void TakeLeave();
} // namespace StagePlay
// core/flow/play/field_handler.cpp
namespace FieldPlay {
int32_t Entry(const PlayMode&);
int32_t TitleCard(const PlayMode&);
int32_t FadeInLoad(const PlayMode&);
int32_t FadeInPlay(const PlayMode&);
int32_t StageCleared(const PlayMode&);
int32_t LifeLost(const PlayMode&);
int32_t GameOver(const PlayMode&);
int32_t NextLevel(const PlayMode&);
int32_t PauseRestart(const PlayMode&);
int32_t FinalBossBeaten(const PlayMode&);
int32_t GoToNext(const PlayMode&);
// Level changes.
void TakeCleared();
void TakePlayerLost();
void TakePauseRestart();
void TakeLeave();
} // namespace FieldPlay
// core/flow/play/mission_handler.cpp
namespace MissionPlay {
int32_t Entry(const PlayMode&);
int32_t TitleCard(const PlayMode&);
int32_t FadeInLoad(const PlayMode&);
int32_t FadeInPlay(const PlayMode&);
int32_t StageCleared(const PlayMode&);
int32_t LifeLost(const PlayMode&);
int32_t LifeLostPaused(const PlayMode&);
int32_t NextLevel(const PlayMode&);
int32_t PauseRestart(const PlayMode&);
int32_t RestartInPlace(const PlayMode&);
int32_t NextEntry(const PlayMode&);
// Level changes.
void TakeCleared();
void TakePlayerLost();
void TakePauseRestart();
void TakeLeave();
} // namespace MissionPlay
// The movie a level change asked for, played once before the next level;
// false when a reset cut it short (play goes back to its entry state).
bool PlayPendingMovie();
// Restart chosen in the pause menu of a field or a mission, once the screen
// is black: the mode's stop, and back to the loaded act.
void RestartLoadedActFromPause(const PlayMode& mode);

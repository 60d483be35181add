#pragma once
// The play-mode handlers: one state machine per kind of play (action stages
// and trials, hub fields, missions) over GameState, called once per frame by
// the game-mode table, and the pieces they share: the pause menu, the yes/no
// dialog, the continue screen and the unwinding of a reset request.
#include <cstdint>

// What PauseMenuFrame reports.
namespace PauseResult {
enum : int32_t {
    Shown = 0,       // the menu is up: the handler reads the buttons
    SubScreen = 1,   // a sub-screen or the dialog handles the frame
    QuitConfirmed = 2,
    MapClosed = 3,   // the field map was closed
};
} // namespace PauseResult

// The pause menu's items.
namespace PauseItem {
enum : uint16_t { Continue = 0, Restart = 1, ButtonConfig = 2, FieldMap = 4, CameraSetting = 5, MissionCard = 6 };
} // namespace PauseItem

// The yes/no dialog's messages.
namespace QuitMessage {
enum : int32_t { ToMainMenu = 0, ToField = 1, ToCharacterSelect = 2 };
} // namespace QuitMessage

extern uint16_t PauseSelection;    // the highlighted pause-menu item
extern uint16_t GameOverChoice;    // 0 continue, 1 quit
extern int16_t ContinueCountdown;  // frames the continue screen waits
extern int32_t YesNoState;         // 0 idle, 1 opening, 2 open, 3 first choice, 4 second

// Frames the continue screen waits for an answer.
constexpr int16_t kContinueFrames = 1200;
// Buttons of player 0 seen by the menus and screens.
constexpr uint32_t kCancelButton = 0x2;
constexpr uint32_t kCursorUp = 0x10, kCursorDown = 0x20;
constexpr uint32_t kChoiceFlipButtons = 0x300C0;
// All four held, one of them newly pressed: the HUD is hidden or shown.
constexpr uint32_t kHudToggleButtons = 0x606;

int16_t StageModeHandler();
int16_t FieldModeHandler();
int16_t MissionModeHandler();

int32_t PauseMenuFrame();
// 1 while the dialog is up, 2 when the first choice was taken, 0 for the
// second choice or when idle.
int32_t AskYesNo(int32_t start, int32_t message);
const char* QuitMessageText(int32_t message, uint32_t language);

// ---- shared by the three handlers ----

// Player 0's presses as the menus see them (also while control is off).
uint32_t MenuButtonsPressed();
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

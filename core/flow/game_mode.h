#pragma once
// The game-mode state machine: one frame of the current mode per main-loop
// iteration, and the switch to the next mode from the screen's or handler's
// result. Also the notice windows and the per-mode reset.
#include <cstdint>

#include "core/message/message_window.h"

// The game modes, the values of GameMode.
enum class GameModeId : int32_t {
    Start = 0,           // new-game reset, then the first logo
    Logo = 1,            // maker logo
    Title = 2,           // title screen
    Demo = 3,            // stage select after the title
    StoryStage = 4,      // story play in an action stage
    StoryField = 5,      // story play in a hub field
    Idle6 = 6,
    Idle7 = 7,
    Movie = 8,           // the movie of MovieIndex
    Trial = 9,           // trial play of a stage
    Mission = 10,        // mission play
    EnterMenus = 11,     // leave play and open the menus
    Menus = 12,
    Unused13 = 13,       // never entered; leads to Restart
    Unused14 = 14,
    Idle15 = 15,
    Idle16 = 16,
    StorySummary = 17,   // the story's summary pages
    SummaryFade = 18,    // fade out of the summary into play
    TutorialSetUp = 19,
    Tutorial = 20,
    EndingSetUp = 21,
    Ending = 22,
    Restart = 23,        // back to the first logo
    FirstLogo = 24,      // the logo's first set-up
    Idle25 = 25,
    ResetToMenus = 26,   // clear colours and state reset, then the menus
};
constexpr int32_t kGameModeCount = 27;

// Results shared by every screen and play-mode handler.
namespace ModeResult {
enum : int32_t {
    Stay = 0,
    Leave = -1, // back to the menus (or the screen before)
    Reset = -2, // the player asked for a reset
    Done = 1,   // a screen finished normally
};
} // namespace ModeResult

// Results of the maker logo.
namespace LogoResult {
enum : int32_t { ToMenus = 1, ToMovie = 3 };
} // namespace LogoResult

// Results of the title screen.
namespace TitleResult {
enum : int32_t { StartPlay = 1, StageSelect = -1 };
} // namespace TitleResult

// Results of the play-mode handlers.
namespace PlayResult {
enum : int32_t { ToField = 1, ToStage = 2, ToEnding = 10 };
} // namespace PlayResult

// Results of the menus: the player's choice.
namespace MenuResult {
enum : int32_t {
    Trial = 1,
    TrialFromSave = 100,
    Story = 101,
    Mission = 102,
    Ending = 103,
    Tutorial = 104,
    Code106 = 106, // a request the menus pass on; the mode table has no case for it
    AttractDemo = 107,
};
} // namespace MenuResult

// What the menus open on when entered.
namespace MenuEntryScreen {
enum : uint8_t { AfterReset = 0, AfterPlay = 1, AfterTrial = 2 };
} // namespace MenuEntryScreen

// Exported for tests.
extern uint8_t MenuEntry;   // a MenuEntryScreen value
extern uint8_t MenuLoad;    // 0 normal; 1 show "Now Loading" first; 2 the loading screen was shown
extern uint8_t EndingFlag;  // the ending waits for the saving notice to finish

// Exported for tests.
extern int32_t MovieIndex;  // movie of GameModeId::Movie
// The saving window is open. Written only by this unit (ShowSavingNotice)
// and by the main loop when the notice ends (CloseSavingWindow).
extern uint8_t SavingWindowOpen;

// The notice window ("Now Loading...", "Now Saving..." and front-end notices).
struct NoticeWindowState {
    char* buffer;        // text buffer, null while the window is closed
    int32_t timer;       // frames the window stays up without a ShowNotice
    const char* text;    // text laid out last
    uint32_t layouts;    // times the window was laid out
    MessageWindow window;
};

// Exported for tests.
extern NoticeWindowState NoticeWindow;

constexpr uint32_t kNoticeBufferSize = 0x40040;
constexpr uint32_t kNoticeTextureId = 0xD0000030;
// The "Now Saving..." window.
// Exported for tests.
extern MessageWindow SavingWindow;

constexpr uint32_t kSavingTextureId = 0xD0000028;
constexpr uint32_t kSavingBufferSize = 0x20020;

int32_t GameModeStep();
// Every mode change goes through here (the host trace records it).
void SetGameMode(GameModeId mode);
const char* GameModeName(GameModeId mode);
// Acts on the result of mode's screen or handler: sets the next mode and
// returns true when that mode runs in the same frame.
bool ApplyModeResult(GameModeId mode, int32_t result);
void ResetNewGameState();
void ResetFrameState();
void ReleaseAllTextures();
void CreateNoticeWindow();
void ShowNotice(const char* text);
void UpdateNoticeWindow();
void ShowSavingNotice();
void CloseSavingWindow();
void DrawNowLoadingFrame();
void ReleaseNowLoadingFont();

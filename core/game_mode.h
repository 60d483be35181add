#pragma once
// The game-mode state machine: one frame of the current mode per main-loop
// iteration, and the switch to the next mode from the screen's or handler's
// result. Also the notice windows and the per-mode reset.
#include <cstdint>

extern uint8_t MenuEntry;   // screen the menus open on: 0 after a reset, 1 after play, 2 after trial
extern uint8_t MenuLoad;    // 0 normal; 1 show "Now Loading" first; 2 the loading screen was shown
extern uint8_t EndingFlag;  // the ending waits for the saving notice to finish
extern int32_t MovieIndex;  // movie of mode 8
extern uint8_t SavingWindowOpen;

// The notice window ("Now Loading...", "Now Saving..." and front-end notices).
struct NoticeWindowState {
    char* buffer;        // text buffer, null while the window is closed
    int32_t timer;       // frames the window stays up without a ShowNotice
    const char* text;    // text laid out last
    uint32_t layouts;    // times the window was laid out
};
extern NoticeWindowState NoticeWindow;

constexpr uint32_t kNoticeBufferSize = 0x40040;

int32_t GameModeStep();
// Acts on the result of mode's screen or handler: sets the next mode and
// returns true when that mode runs in the same frame.
bool ApplyModeResult(int32_t mode, int32_t result);
void ResetNewGameState();
void ResetFrameState();
void ReleaseAllTextures();
void CreateNoticeWindow();
void ShowNotice(const char* text);
void UpdateNoticeWindow();
void ShowSavingNotice();
void DrawNowLoadingFrame();
void ReleaseNowLoadingFont();

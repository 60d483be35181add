#pragma once
// The main loop: one drawn frame per iteration, a variable number of logic
// passes per frame so that the game advances at 60 passes per second whatever
// the drawing rate, and the end of frame that measures the time and presents.
#include <cstdint>

#include "core/flow/game_mode.h"
#include "core/frame.h"

// The play-mode handlers' states, the values of GameState.
namespace PlayState {
enum : uint16_t {
    FadeInStart = 0,      // start the fade-in
    FadeInLoad = 1,       // load and start the level once the fade-in runs
    Restart = 2,          // restart with the level's resources kept
    RestartLate = 3,      // the second half of Restart
    FadeInPlay = 4,       // play under the fade-in
    StageCleared = 5,
    LifeLost = 6,
    LifeLostPaused = 7,   // a life lost from the pause menu
    GameOver = 8,
    NextLevel = 9,
    WaitFadeIn = 10,
    PauseRestart = 11,    // restart chosen in the pause menu
    RestartInPlace = 12,
    Leave = 13,
    FinalBossBeaten = 14,
    Play = 15,
    Pause = 16,           // the pause menu
    GoToNext = 17,
    ContinueEnter = 18,
    Continue = 19,        // the continue screen
    Quit = 20,
    Entry = 21,           // entering play
    TitleCard = 22,
    QuitTrial = 23,
    NextEntry = 24,
    HeldDisplay = 25,     // display only while buttons are held
};
} // namespace PlayState

extern GameModeId GameMode;       // written by the mode table and the play handlers
// A PlayState value. Written only by the game flow: the play handlers and
// their shared states, the pause menu, the stage start, the game-state
// resets and an event's end.
extern uint16_t GameState;
extern int32_t FrameTickDebt;    // passes beyond the first that the next frame needs
extern int32_t FrameSkipDivisor;
extern int32_t FrameSkipMultiplier;
extern int32_t SavingNoticeState;  // 1 or -1 while the saving notice is shown
extern uint32_t SaveFrameCounter;
extern uint8_t WriteAfterFrame;    // write the requested save once this frame is presented

// Maximum logic passes in one drawn frame (not applied while a demo plays).
constexpr int32_t kMaxLogicPasses = 6;

// Passes beyond the first for a frame that took elapsedUs; updates the
// carried fraction.
int32_t ExtraPassesForElapsed(uint32_t elapsedUs, float& carried);

void MainLoop();
void PrepareMainLoop();
// One iteration of the loop while the window is active or not.
void MainLoopIteration();
void RunGameFrame();
void RunGameLogicTicks();
void RunGameLogicOnce();
void DrawPauseFrame();
void RunTasksOnlyFrame();
int32_t ComputeLogicTicks();
void SetFrameSkipMode(int32_t mode, int32_t multiplier);
void EndFrame();
void GameFrameEndHook();
void OpenFrameDraw();
void CloseFrameDraw();
int32_t IsFrameDrawOpen();
void BlackOutFrame();
void ResetDrawState();
void InitFrameDrawState();

// Test-only: main_loop.cpp's own state, exported so that its tests can set
// and read it. No game file touches these.
extern float CarriedFraction;     // fraction of a pass carried to the next frame
extern int32_t FrameInProgress;
extern int32_t PreviousFrameFlag;
extern uint8_t FrameDrawOpen;

#pragma once
// The menus' title screen: the scrolling band, the character art and the
// logo sliding in, the blinking press-start prompt; start goes on to the
// file select (or the main menu once it has been visited), Escape quits,
// and an idle title starts the attract demo. Implemented in title_screen.cpp.
#include <cstdint>

#include "frontend/menus/menus.h"

struct Task;

namespace TitleScreenState {
enum : int32_t { SetUp = 0, Active = 2, Done = 3 };
}

struct TitleScreenWork {
    MenuScreenWork head;
    int32_t subState;
    int32_t frameCounter;   // ticks since the screen opened
    int32_t blinkTimer;
    int32_t musicStarted;
    uint32_t animationFrame;
    float bandScroll;
    uint8_t bandColumn;
};

// Ticks without input on an idle title with the music off, kept across visits.
// Exported for tests.
extern int32_t TitleIdleCounter;

inline constexpr int32_t kTitleIgnoreTicks = 150;
inline constexpr int32_t kTitleIdleTicks = 300;

Task* CreateTitleScreen(const MenuScreenArgs* args);
void DestroyTitleScreen();
void SetTitleNextToMainMenu();
TitleScreenWork* GetTitleScreenWork();
// The frame pacing's remembered ticks-per-frame count, cleared by the menus' entry.
void ResetTitleTicks();

void TitleScreenInit(Task* task);
void TitleScreenStep(Task* task);
void TitleScreenExec(Task* task);
void TitleScreenDisplay(Task* task);
void DrawTitleScreen();

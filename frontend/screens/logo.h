#pragma once
// The maker-logo mode: two full-screen pictures fade in and out on black,
// then the game goes on to the opening movie or to the menus.
#include <cstdint>

// The logo's states, in the order they run; Idle once the mode is done.
namespace LogoState {
enum : uint32_t { Idle = 0, FirstIn = 1, FirstOut = 2, Done = 15, SecondIn = 16, SecondOut = 17 };
} // namespace LogoState

// Exported for tests.
extern uint32_t LogoModeState;

void LogoModeInit();
void LogoModeInitFirst();
// 0 while running; at the end LogoResult::ToMovie or LogoResult::ToMenus.
int32_t LogoModeStep();
void DrawLogoScreen(uint32_t firstTexture);
// Alpha of the logo for a fade counter: a 32-frame ramp, then opaque.
uint32_t LogoAlpha(int32_t counter);

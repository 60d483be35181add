#pragma once
// The main menu: the list of game modes shown once a file is chosen
// (adventure, trial with its sub-menu, mission, the handheld console,
// options, quit), its backdrop, and the attract demo when it is left idle
// after its music has ended. Implemented in main_menu.cpp.
#include <cstdint>

#include "frontend/menus/menus.h"

struct Task;

namespace MainMenuState {
enum : int32_t { Open = 0, List = 1, TrialMenu = 2, ToDemo = 3, DemoWait = 4, Reopen = 5, Leaving = 6 };
}

// The list's items by result (the short list, without the emulator, maps
// its results from 3 on to these by adding one).
namespace MainMenuItem {
enum : int32_t { Adventure = 0, Trial = 1, Mission = 2, Emulator = 3, Options = 4, Quit = 5, Cancel = 6 };
}
namespace TrialMenuItem {
enum : int32_t { Stages = 0, SubGames = 1, Emblems = 2, Cancel = 3 };
}

struct MainMenuWork {
    MenuScreenWork head;
    int32_t extra;
    int32_t subState;
    int32_t selection;
    int16_t counter;
};

inline constexpr uint16_t kMainMenuIdleFrames = 480;

Task* CreateMainMenu(const MenuScreenArgs* args);
void DestroyMainMenu();
void SetMainMenuBackToTitle();
MainMenuWork* GetMainMenuWork();
// The items the list offers disabled now, ended by -1.
void BuildMainMenuDisabled(int8_t out[4]);

void MainMenuInit(Task* task);
void MainMenuStep(Task* task);
void MainMenuExec(Task* task);
void MainMenuDisplay(Task* task);

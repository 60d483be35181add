/*
 * Gives a menu screen number a plain screen that shows the menu background and goes back on
 * cancel. Each number owns one slot in Screens, and the task's functions find their slot by
 * searching for the task pointer. CharacterSelectNext is kept apart from the slots, so it outlasts
 * the screen that set it.
 */
#include "frontend/menus/menu_screens.h"

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/task.h"
#include "platform/kv/texture_manager.h"
#include "frontend/menus/menu_toolkit.h"

namespace {

constexpr float kFallbackDepth = 6000.0f;
constexpr float kFadeRate = 0.1f;

struct FallbackScreen {
    Task* task;
    MenuScreenWork work;
};
FallbackScreen Screens[kMenuScreenCount];
int32_t CharacterSelectNext = 0;

// Falls back to slot 0 for an unknown task. Creation refuses number 0, so that slot belongs to no
// screen.
int32_t ScreenOf(Task* task) {
    for (int32_t s = 0; s < kMenuScreenCount; ++s)
        if (Screens[s].task == task) return s;
    return 0;
}

void FallbackInit(Task* task) { LoadScreenPacks(ScreenOf(task)); }

void FallbackStep(Task* task) {
    MenuScreenWork& w = Screens[ScreenOf(task)].work;
    // Cancel is ignored until the packs are ready.
    if (IsMenuCancelPressed() && MenuPacksReady == 1) {
        PlayMenuSoundCancel();
        RequestMenuScreen(w.back);
    }
}

void FallbackExec(Task* task) {
    const int32_t screen = ScreenOf(task);
    // Built on each call rather than kept static, because the screen number differs between tasks.
    const MenuScreenHooks hooks{screen, kFadeRate, FallbackInit, FallbackStep, nullptr, nullptr};
    RunMenuScreenLifeCycle(task, &Screens[screen].work, hooks);
}

void FallbackDisplay(Task* task) {
    const MenuScreenWork& w = Screens[ScreenOf(task)].work;
    if (w.alphaColour == 0) return;
    SetDrawFade(w.alphaColour);
    SetDrawColor(0xFFFFFFFF);
    DrawMenuBackground(w.depth);
    SetDrawFade(0xFFFFFFFF);
}

} // namespace

Task* CreateFallbackScreen(int32_t screen, const MenuScreenArgs* args) {
    if (screen <= 0 || screen >= kMenuScreenCount) return nullptr;
    Task* t = CreateTask(0, 3, FallbackExec);
    if (t == nullptr) return nullptr;
    t->display = FallbackDisplay;
    FallbackScreen& s = Screens[screen];
    // The task functions search for this pointer, so it has to be stored before the task first
    // runs.
    s.task = t;
    s.work = MenuScreenWork{};
    // The console hand-off goes back to the main menu when it ends.
    s.work.back = screen == MenuScreen::Emulator ? MenuScreen::MainMenu : args->back;
    s.work.next = args->next;
    s.work.depth = kFallbackDepth;
    if (screen == MenuScreen::CharacterSelect) CharacterSelectNext = args->next;
    return t;
}

void DestroyFallbackScreen(int32_t screen) {
    if (screen <= 0 || screen >= kMenuScreenCount) return;
    if (Screens[screen].task != nullptr) DestroyTask(Screens[screen].task);
    // Clearing the pointer also keeps ScreenOf from matching a destroyed task.
    Screens[screen].task = nullptr;
}

void SetCharacterSelectNext(int32_t value) { CharacterSelectNext = value; }
int32_t GetCharacterSelectNext() { return CharacterSelectNext; }

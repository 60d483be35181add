// provisional: replaced when the event system is built.
#include "events/event_runtime.h"

#include <cstring>

#include "core/input/game_input.h"
#include "core/task.h"
#include "platform/sound/sound_effects.h"

uint8_t HintSuppress = 0;
int8_t EventSeenFlags[512];
uint32_t EventThreadWord = 0;

int32_t IsEventRunning() { return 0; }
void ResetEventState() { std::memset(EventSeenFlags, 0, sizeof EventSeenFlags); }
int32_t GetEventSeenFlag(int32_t n) { return n >= 0 && n < 512 ? EventSeenFlags[n] : 0; }
void EV_FlushPvmRelease() {}
void DrawMenuDialog() {}
void CreateStageSelectTask() {}

int32_t LoadedEventNumber = -1;

void EV_LoadEvent(int32_t n) { LoadedEventNumber = n >= 0 && n < 512 ? n : -1; }

// Events do not play yet: starting one only marks it seen, and it is over at once.
void EV_StartEvent() {
    if (LoadedEventNumber >= 0) EventSeenFlags[LoadedEventNumber] = 1;
    LoadedEventNumber = -1;
}

namespace {
struct MenuDialogState {
    Task* task;
    int32_t open;
    int32_t items;
    int32_t cursor;
    int32_t result;
};
MenuDialogState MenuDialog;
constexpr uint32_t kDialogCancel = 0x2, kDialogConfirm = 0xC, kDialogUp = 0x10, kDialogDown = 0x20;
} // namespace

void CreateMenuDialogTask() {
    MenuDialog = {};
    MenuDialog.task = CreateTask(0, 5, NullFunction);
    MenuDialog.result = 255;
}

void DestroyMenuDialogTask() {
    if (MenuDialog.task != nullptr) DestroyTask(MenuDialog.task);
    MenuDialog = {};
    MenuDialog.result = 255;
}

void OpenMenuDialog(const MenuDialogRecord* record) {
    if (MenuDialog.task == nullptr || record == nullptr) return;
    MenuDialog.open = 1;
    MenuDialog.items = record->items > 0 ? record->items : 1;
    MenuDialog.cursor = 0;
    MenuDialog.result = -1;
    if (record->openSound >= 0) PlaySound(record->openSound, nullptr, 0, 0);
}

// The cursor moves with up and down; confirm takes the item under it and
// cancel takes the second.
void RunMenuDialogOnce() {
    if (!MenuDialog.open) return;
    const uint32_t pressed = PlayerPads[0].pressed;
    if (pressed & kDialogCancel) {
        MenuDialog.result = 1;
    } else if (pressed & kDialogConfirm) {
        MenuDialog.result = MenuDialog.cursor;
    } else {
        if (pressed & kDialogDown) MenuDialog.cursor = (MenuDialog.cursor + 1) % MenuDialog.items;
        if (pressed & kDialogUp) MenuDialog.cursor = (MenuDialog.cursor + MenuDialog.items - 1) % MenuDialog.items;
        return;
    }
    MenuDialog.open = 0;
}

int32_t GetMenuDialogResult() { return MenuDialog.task == nullptr ? 255 : MenuDialog.result; }

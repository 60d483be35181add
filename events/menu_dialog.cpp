// provisional: the menu dialog and the stage-select screen are not built yet.
#include "events/menu_dialog.h"

#include "core/input/game_input.h"
#include "core/task.h"
#include "platform/sound/sound_effects.h"

void DrawMenuDialog() {}
void CreateStageSelectTask() {}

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

#pragma once
// The menu dialog (a two-choice box) of the front end, and the stage-select
// screen.
// provisional: replaced when the menu dialog and the stage-select screen are built.
#include <cstdint>

void DrawMenuDialog();
void CreateStageSelectTask();

// The menu dialog: a task, opened with a record, run once per frame by its owner.
struct MenuDialogRecord {
    int32_t items;       // choices offered
    int32_t openSound;   // played on opening; -1 none
};
void CreateMenuDialogTask();
void DestroyMenuDialogTask();
void OpenMenuDialog(const MenuDialogRecord* record);
void RunMenuDialogOnce();
// -1 while open, the chosen item once closed (0 first, 1 second), 255 without a dialog.
int32_t GetMenuDialogResult();

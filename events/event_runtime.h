#pragma once
// Event runtime services used by the game core.
// provisional: replaced when the event system is built.
#include <cstdint>

extern uint8_t HintSuppress; // 0xFF keeps hint messages quiet
extern int8_t EventSeenFlags[512]; // nonzero once an event has been started
extern uint32_t EventThreadWord;   // kept in the save record

int32_t IsEventRunning();
void ResetEventState();
// The event's seen byte, sign-extended; 0 for numbers outside 0..511.
int32_t GetEventSeenFlag(int32_t n);
void EV_FlushPvmRelease();
void DrawMenuDialog();
void CreateStageSelectTask();

// Prepares event n to be started by EV_StartEvent.
void EV_LoadEvent(int32_t n);
// Starts the loaded event and marks it seen.
void EV_StartEvent();
extern int32_t LoadedEventNumber; // -1: none

// The menu dialog (a two-choice box): a task, opened with a record, run once
// per frame by its owner.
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

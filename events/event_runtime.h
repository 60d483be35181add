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

#pragma once
// Event runtime services used by the game core.
// provisional: replaced when the event system is built.
#include <cstdint>

extern uint8_t HintSuppress; // 0xFF keeps hint messages quiet

int32_t IsEventRunning();
void ResetEventState();
void EV_FlushPvmRelease();
void DrawMenuDialog();
void CreateStageSelectTask();

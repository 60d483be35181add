// provisional: replaced when the event system is built.
#include "events/event_runtime.h"

uint8_t HintSuppress = 0;

int32_t IsEventRunning() { return 0; }
void ResetEventState() {}
void EV_FlushPvmRelease() {}
void DrawMenuDialog() {}
void CreateStageSelectTask() {}

// provisional: replaced when the event system is built.
#include "events/event_runtime.h"

#include <cstring>

uint8_t HintSuppress = 0;
int8_t EventSeenFlags[512];
uint32_t EventThreadWord = 0;

int32_t IsEventRunning() { return 0; }
void ResetEventState() { std::memset(EventSeenFlags, 0, sizeof EventSeenFlags); }
int32_t GetEventSeenFlag(int32_t n) { return n >= 0 && n < 512 ? EventSeenFlags[n] : 0; }
void EV_FlushPvmRelease() {}
void DrawMenuDialog() {}
void CreateStageSelectTask() {}

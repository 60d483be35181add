#pragma once
// High-resolution counter and sleep. Both can be replaced (tests drive the
// frame pacing on a clock they control and count the sleeps).
#include <cstdint>

#include "host/os/win_types.h"

namespace host::os {

struct ClockHooks {
    BOOL (*queryFrequency)(uint64_t* out); // counts per second; FALSE when there is no counter
    uint64_t (*queryCounter)();
    void (*sleep)(uint32_t ms);
};

// Replaces the clock; null members keep the real ones.
void setClockHooks(const ClockHooks& hooks);
void resetClockHooks();

// The real counter: 10 MHz from process start.
constexpr uint64_t kCounterFrequency = 10'000'000;

} // namespace host::os

BOOL QueryPerformanceFrequency(uint64_t* frequency);
BOOL QueryPerformanceCounter(uint64_t* counter);
// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD milliseconds);
DWORD GetTickCount();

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

// With ZX_CLOCK=fixed the counter is virtual: it stands still while the
// program works, a sleep moves it on by the time asked for without waiting,
// and the frame wait moves it to the frame's end.
bool clockIsVirtual();
void advanceVirtualClock(uint64_t ticks);
// Tests: the virtual clock on or off, whatever ZX_CLOCK says.
void useVirtualClockForTest(bool on);

} // namespace host::os

BOOL QueryPerformanceFrequency(uint64_t* frequency);
BOOL QueryPerformanceCounter(uint64_t* counter);
// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD milliseconds);
DWORD GetTickCount();

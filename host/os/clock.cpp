#include "host/os/clock.h"

#include <sched.h>
#include <time.h>

namespace host::os {

namespace {

uint64_t monotonicNanoseconds() {
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Counting from process start keeps counter x 1,000,000 inside 64 bits for weeks.
const uint64_t processStart = monotonicNanoseconds();

BOOL realFrequency(uint64_t* out) {
    *out = kCounterFrequency;
    return TRUE;
}

uint64_t realCounter() { return (monotonicNanoseconds() - processStart) / 100; }

void realSleep(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec ts {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

ClockHooks current {realFrequency, realCounter, realSleep};

} // namespace

void setClockHooks(const ClockHooks& hooks) {
    current.queryFrequency = hooks.queryFrequency ? hooks.queryFrequency : realFrequency;
    current.queryCounter = hooks.queryCounter ? hooks.queryCounter : realCounter;
    current.sleep = hooks.sleep ? hooks.sleep : realSleep;
}

void resetClockHooks() { current = {realFrequency, realCounter, realSleep}; }

} // namespace host::os

BOOL QueryPerformanceFrequency(uint64_t* frequency) {
    if (frequency == nullptr) return FALSE;
    return host::os::current.queryFrequency(frequency);
}

BOOL QueryPerformanceCounter(uint64_t* counter) {
    if (counter == nullptr) return FALSE;
    *counter = host::os::current.queryCounter();
    return TRUE;
}

void Sleep(DWORD milliseconds) { host::os::current.sleep(milliseconds); }

DWORD GetTickCount() {
    return static_cast<DWORD>((host::os::monotonicNanoseconds() - host::os::processStart) / 1'000'000ull);
}

/*
 * Paces frames against the high-resolution counter and offers a start/stop record and a
 * microsecond reading beside it. kvWaitFrame works out its deadline from the end of the previous
 * wait, sleeps towards it and stores the new end, so the waits form a chain through kvFrameTimer.
 * The start/stop functions use the separate kvTimer record and leave the frame chain alone.
 */
#include "platform/kv/timer.h"

#include "host/os/clock.h"
#include "host/window/window.h"

KvFrameTimer kvFrameTimer;
KvTimerRecord kvTimer;

namespace {

uint64_t readCounter() {
    uint64_t now = 0;
    QueryPerformanceCounter(&now);
    return now;
}

void computeFrameTicks(uint64_t frequency) {
    const auto interval = static_cast<uint64_t>(static_cast<int64_t>(kvFrameTimer.frameInterval));
    // Multiplying before dividing keeps the fraction: interval 2 at 10,000,000 counts per second
    // gives 20,000,000 / 60 = 333,333 ticks.
    kvFrameTimer.ticksPerFrame = interval * frequency / 60;
    kvFrameTimer.ticksPerMs = frequency / 1000;
}

} // namespace

void kvInitTimer() {
    QueryPerformanceFrequency(&kvFrameTimer.frequency);
    kvFrameTimer.lastFrameTime = readCounter();
    kvFrameTimer.ticksPerMs = kvFrameTimer.frequency / 1000;
}

void kvSetFrameInterval(int32_t interval) {
    kvFrameTimer.frameInterval = interval;
    computeFrameTicks(kvFrameTimer.frequency);
}

void kvWaitFrame() {
    // Unattended runs end after a set number of frames (ZX_FRAMES).
    hostNoteFrame();

    uint64_t frequency = 0;
    // The frequency is read again on each wait, so a replaced counter takes effect at once. If the
    // query fails, the frame goes unpaced and lastFrameTime keeps its old value.
    if (QueryPerformanceFrequency(&frequency) != 1) return;
    kvFrameTimer.frequency = frequency;
    computeFrameTicks(frequency);
    // A counter slower than 1 kHz would make every millisecond count zero
    // ticks; treat one tick as the smallest step instead of dividing by 0.
    const uint64_t ticksPerMs = kvFrameTimer.ticksPerMs != 0 ? kvFrameTimer.ticksPerMs : 1;

    uint64_t now = readCounter();
    const uint64_t target = kvFrameTimer.lastFrameTime + kvFrameTimer.ticksPerFrame;
    if (host::os::clockIsVirtual()) {
        // Scripted runs: the frame takes exactly its nominal time.
        if (target > now) host::os::advanceVirtualClock(target - now);
        kvFrameTimer.lastFrameTime = readCounter();
        return;
    }
    int32_t sleeps = 0;
    while (target > now) {
        const auto ms = static_cast<uint32_t>((target - now) / ticksPerMs);
        // A deadline more than a second off is not waited for. Under one millisecond left gives
        // Sleep(0), which still counts towards the sleep limit.
        if (ms > 1000 || sleeps > 20) break;
        Sleep(ms);
        now = readCounter();
        ++sleeps;
    }
    // Taking the real time here, not the target, means a late frame is not made up by shortening
    // the next one.
    kvFrameTimer.lastFrameTime = readCounter();
}

void kvWaitNextFrame() { kvWaitFrame(); }

void kvResetTimer() {
    kvTimer.running = 0;
    kvTimer.startCounter = 0;
    kvTimer.stopCounter = 0;
    QueryPerformanceFrequency(&kvTimer.frequency);
}

void kvStartTimer() {
    kvTimer.running = 1;
    kvTimer.startCounter = readCounter();
}

void kvStopTimer() {
    kvTimer.running = 0;
    kvTimer.stopCounter = readCounter();
}

uint32_t kvGetMicroseconds() {
    uint64_t frequency = kvTimer.frequency;
    if (frequency == 0) QueryPerformanceFrequency(&frequency);
    if (frequency == 0) return 0;
    return static_cast<uint32_t>(readCounter() * 1'000'000ull / frequency);
}

// Unsigned subtraction survives one wrap: from 0xFFFFFFF0 to 0x10 is 0x20, or 32.
uint32_t kvTimerDiff(uint32_t earlier, uint32_t later) { return later - earlier; }

uint32_t kvTimerToMicroseconds(uint32_t d) { return d; }

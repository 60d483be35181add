#pragma once
// The library's clocks: the frame timer with its sleep-based frame wait,
// the start/stop timer record and the microsecond clock. All of them read
// the host's high-resolution counter, which tests can replace.
#include <cstdint>

// Frame pacing state.
struct KvFrameTimer {
    int32_t frameInterval = 1;  // frame period in 1/60 s (1 = 60 fps, 2 = 30, 3 = 20)
    uint64_t frequency = 0;     // counts per second
    uint64_t ticksPerMs = 0;
    uint64_t ticksPerFrame = 0;
    uint64_t lastFrameTime = 0; // counter at the end of the previous frame wait
};

// Exported for tests.
extern KvFrameTimer kvFrameTimer;

// Start/stop timer record.
struct KvTimerRecord {
    uint32_t running = 0;
    uint64_t startCounter = 0;
    uint64_t stopCounter = 0;
    uint64_t frequency = 0;
};

// Exported for tests.
extern KvTimerRecord kvTimer;

void kvInitTimer();
void kvSetFrameInterval(int32_t interval);
// Sleeps until one frame interval after the end of the previous wait: at
// most 21 sleeps, none longer than 1000 ms.
void kvWaitFrame();
void kvWaitNextFrame();

void kvResetTimer();
void kvStartTimer();
void kvStopTimer();
// Counter in microseconds, low 32 bits (wraps after about 71 minutes).
uint32_t kvGetMicroseconds();
uint32_t kvTimerDiff(uint32_t earlier, uint32_t later);
uint32_t kvTimerToMicroseconds(uint32_t d);

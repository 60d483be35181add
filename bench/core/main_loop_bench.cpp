// Cost of one main-loop iteration with nothing to run or draw: the loop's
// own overhead (mode step, end of frame, frame callbacks, scene bracket).
#include <benchmark/benchmark.h>

#include "core/heap.h"
#include "core/flow/main_loop.h"
#include "core/flow/startup.h"
#include "core/task.h"
#include "host/gfx/recording_device.h"
#include "host/os/clock.h"
#include "platform/kv/device.h"

namespace {

uint64_t counter;
BOOL Frequency(uint64_t* out) {
    *out = 1'000'000;
    return TRUE;
}
// Every reading is a frame later, so the frame wait never sleeps.
uint64_t Counter() { return counter += 20000; }
void NoSleep(uint32_t) {}

void BM_EmptyFrame(benchmark::State& state) {
    host::os::setClockHooks({Frequency, Counter, NoSleep});
    host::gfx::RecordingDevice device;
    kvSetDevice(&device);
    InitGameHeap();
    InitTaskSystem();
    SetFrameSkipMode(1, 1);
    WindowActiveFlag = 1;
    GameMode = GameModeId::Idle25; // a mode with no screen
    for (auto _ : state) {
        MainLoopIteration();
        device.clearCalls();
    }
    kvSetDevice(nullptr);
    host::os::resetClockHooks();
}
BENCHMARK(BM_EmptyFrame)->UseRealTime();

} // namespace

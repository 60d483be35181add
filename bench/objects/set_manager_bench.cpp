// The set manager with 1,000 placed rings and player 0 running through them:
// spawning, ranging out and running the live objects, per logic pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "objects/set_manager.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

namespace {

void SetManagerPasses(benchmark::State& state) {
    constexpr int kRecords = 1000;
    constexpr int kPasses = 600;
    std::vector<SetFileEntry> records(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        // A track 20,000 units long with rings on both sides every 40 units.
        records[i] = {0, {0, 0, 0}, {static_cast<float>(i % 2 ? 30 : -30), 0.0f, static_cast<float>(i / 2) * 40.0f},
                      {0, 0, 0}};
    }
    SetFile file{kRecords, records.data()};
    static Matrix stack[64];
    kvInitMatrixStack(stack, 64, 0);
    for (auto _ : state) {
        state.PauseTiming();
        InitGameHeap();
        InitTaskSystem();
        ClearPlayerSlotTables();
        CameraView = nullptr;
        CurrentLevel = 1;
        CurrentAct = 0;
        ActSetFiles[0] = &file;
        Task* player = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTaskWorks[0] = player->work;
        CreateTask(kTaskWork, kTaskLevelTop, SetManagerTask);
        state.ResumeTiming();
        for (int pass = 0; pass < kPasses; ++pass) {
            player->work->position.z = static_cast<float>(pass) * 33.0f; // about 2,000 units a second
            RunAllTasks();
        }
        state.PauseTiming();
        DestroyAllTasks();
        ClearPlayerSlotTables();
        ActSetFiles[0] = nullptr;
        state.ResumeTiming();
    }
    // Seconds per logic pass.
    state.counters["per_pass"] =
        benchmark::Counter(kPasses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(SetManagerPasses)->Unit(benchmark::kMillisecond);

} // namespace

#include <benchmark/benchmark.h>

#include "core/heap.h"
#include "core/task.h"
#include "core/thread.h"

namespace {

void Reset() {
    KillAllThreads();
    InitGameHeap();
    ResetThreadList();
    InitTaskSystem();
}

uint64_t ExecCount = 0;
void CountExec(Task*) { ++ExecCount; }

// One logic pass over a full pool of trivial tasks spread over the lists.
void BM_LogicPassFullPool(benchmark::State& state) {
    Reset();
    for (int i = 0; i < kTaskPoolSize; ++i) CreateTask(kTaskWork, i % 9 == 7 ? 8 : i % 9, CountExec);
    ExecCount = 0;
    for (auto _ : state) RunAllTasks();
    if (ExecCount != static_cast<uint64_t>(state.iterations()) * kTaskPoolSize) state.SkipWithError("tasks missed");
    state.SetItemsProcessed(static_cast<int64_t>(ExecCount));
    Reset();
}
BENCHMARK(BM_LogicPassFullPool)->UseRealTime();

void YieldForEver(void*) {
    for (;;) ThreadYield();
}

// A pass with one thread is two switches: into the thread and back.
void BM_ThreadSwitch(benchmark::State& state) {
    Reset();
    CreateThreadTask(YieldForEver, nullptr, 0);
    for (auto _ : state) ThreadYield();
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["time_per_switch"] =
        benchmark::Counter(static_cast<double>(state.iterations() * 2), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    Reset();
}
BENCHMARK(BM_ThreadSwitch)->UseRealTime();

// Create and destroy a task with a work block: the heap's first-fit path.
void BM_CreateDestroyTask(benchmark::State& state) {
    Reset();
    for (auto _ : state) {
        Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, nullptr);
        if (!t) {
            state.SkipWithError("no task");
            break;
        }
        benchmark::DoNotOptimize(t);
        DestroyTask(t);
    }
    Reset();
}
BENCHMARK(BM_CreateDestroyTask)->UseRealTime();

}  // namespace

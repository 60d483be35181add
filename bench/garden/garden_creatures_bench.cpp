// A full first garden's creatures: 24 records of a garden image (children
// and adults of every family), each a creature task running its pass:
// behaviour, motion, face, body, movement on rolling ground, collision, and
// its display into the recording device; then the collision check and the
// ground cache update that close a game pass. The creatures choose every
// one to three seconds; the choices made are reported.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/heap.h"
#include "core/task.h"
#include "core/thread.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/mopi_task.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "bench/support/logic_pass.h"
#include "bench/support/rolling_land.h"

namespace {

constexpr RollingLandShape kGardenFloor{6, 8, 160.0f, 6.0f, 0.02f, 0.017f};
constexpr uint8_t kTypes[] = {2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 2, 2, 6, 7, 5};
static_assert(sizeof kTypes == kMopiRecordCount);

void BM_GardenCreaturesPass(benchmark::State& state) {
    static Matrix stack[64];
    static RollingLand floor(kGardenFloor);
    host::gfx::RecordingDevice dev;
    dev.setCopyDrawData(false);
    kvSetDevice(&dev);
    kvInitMatrixStack(stack, 64, 0);
    TaskWork camera{};
    StartLogicPasses(&floor.table, &camera);
    AL_CreateWorldRegistryTask();

    MopiSaveFile& image = *AL_GetSaveBuffer();
    image = MopiSaveFile{};
    for (int i = 0; i < kMopiRecordCount; ++i) {
        MopiSaveRecord& r = image.records[i];
        r.type = kTypes[i];
        r.garden = 4;
        r.away = -1;
        r.life = r.lifeMax = 3000;
        r.bodyValues[0] = static_cast<float>(i % 5) * 0.4f - 0.8f;
        r.bodyValues[1] = static_cast<float>(i % 3) * 0.5f - 0.5f;
        r.bodyValues[2] = static_cast<float>(i % 7) * 0.3f - 0.9f;
        r.bodyValues[6] = static_cast<float>(i % 4) * 0.3f;
        r.emotion.needs[0] = static_cast<uint16_t>(i * 400);   // SLEEPY
        const Vec3 at{static_cast<float>(i % 6) * 20.0f - 50.0f, 8.0f, static_cast<float>(i / 6) * 20.0f - 30.0f};
        CreateMopi(&r, 0, nullptr, &at, i * 2730);
    }

    uint32_t pass = 0;
    for (auto _ : state) {
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        RunCollisionChecks();
        UpdateGroundCollisionCache();
        dev.clearCalls();
        ++pass;
    }
    int32_t wandering = 0;
    for (int n = 0; n < AL_GetWorldEntryCount(0); ++n)
        if (AL_GetCurrentBehavior(AL_GetWorldEntry(0, n)) == &AL_BehaviorWander) ++wandering;
    state.counters["creatures"] = AL_GetWorldEntryCount(0);
    state.counters["wandering"] = wandering;
    EndLogicPasses();
}
BENCHMARK(BM_GardenCreaturesPass)->Unit(benchmark::kMicrosecond);

} // namespace

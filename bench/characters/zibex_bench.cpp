// Zibex's whole logic pass on a course of rolling ground: his frame, action
// step, movement, motion and display into the recording device, then the
// collision check and the ground cache update that close a game pass. The
// pad runs him in circles on the course and jumps every second; the lowest
// height he reached is reported (the ground lies within 6 of 0). His circles
// drift, so when he nears the course's edge he is put back at its centre
// (counted as "returns"): a pass spent falling past the edge costs next to
// nothing and would flatter the figure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "characters/zibex/zibex.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/thread.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/land/probes.h"
#include "player/player_slots.h"
#include "bench/support/logic_pass.h"
#include "bench/support/rolling_land.h"

namespace {

// 6 x 6 pieces of 128 triangles, heights within 6 of 0.
constexpr RollingLandShape kCourse{6, 8, 160.0f, 6.0f, 0.02f, 0.017f};

void BM_ZibexLogicPass(benchmark::State& state) {
    static Matrix stack[64];
    static RollingLand course(kCourse);
    host::gfx::RecordingDevice dev;
    dev.setCopyDrawData(false);
    kvSetDevice(&dev);
    kvInitMatrixStack(stack, 64, 0);
    TaskWork camera{};
    StartLogicPasses(&course.table, &camera);
    ButtonRoleMasks[ButtonRole::Jump] = 0x0004;
    ButtonRoleMasks[ButtonRole::Attack] = 0x0402;

    Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, ZibexMain);
    t->work->position = {0.0f, 10.0f, 0.0f};
    PlayerTasks[0] = t;
    PlayerTaskWorks[0] = t->work;
    PlayerMotionWorks[0] = t->motionWork;

    uint32_t pass = 0;
    uint32_t returns = 0;
    float lowest = 0.0f;
    const float edge = kCourse.piecesPerSide / 2 * kCourse.pieceSize - 80.0f;
    for (auto _ : state) {
        const bool jump = pass % 60 == 0;
        PlayerPads[0].pressed = jump ? 0x0004 : 0;
        PlayerPads[0].held = pass % 60 < 20 ? 0x0004 : 0;
        GatedAnalogTable[0] = {static_cast<uint32_t>(pass * 256) & 0xFFFF, 1.0f};
        camera.position = t->work->position;
        for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
        ClearNearbyTargetLists();
        RunCollisionChecks();
        UpdateGroundCollisionCache();
        dev.clearCalls();
        if (t->work->position.y < lowest) lowest = t->work->position.y;
        if (std::fabs(t->work->position.x) > edge || std::fabs(t->work->position.z) > edge) {
            t->work->position = {0.0f, 10.0f, 0.0f};
            ++returns;
        }
        ++pass;
    }
    state.counters["lowest_y"] = lowest;
    state.counters["returns"] = returns;
    EndLogicPasses();
}
BENCHMARK(BM_ZibexLogicPass)->Unit(benchmark::kMicrosecond);

} // namespace

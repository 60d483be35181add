// One logic pass of ground work on a stage-sized land table: the cache
// update at the end of the pass, then a sweep of each of 64 moving spheres.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/thread.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/land/probes.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"
#include "bench/support/logic_pass.h"
#include "bench/support/rolling_land.h"

namespace {

// 100 pieces of 200 triangles each: 20,000 in all.
constexpr RollingLandShape kStage{10, 10, 200.0f, 20.0f, 0.01f, 0.013f};
constexpr int kSpheres = 64;

void BM_GroundPass(benchmark::State& state) {
    // Static, as the library may call this function several times while it settles the iteration
    // count; the land is then built only once.
    static Matrix stack[64];
    kvInitMatrixStack(stack, 64, 0);
    static RollingLand stage(kStage);
    TaskWork camera{}, p0{}, p1{};
    ResetLandState();
    ResetGroundCollisionCache();
    ResetGroundGatherRadius();
    LandManager.current = &stage.table;
    LandManager.collisionSwitch = 1;
    CameraView = &camera;
    // The slots point at locals of this function, so they are cleared again before it returns.
    PlayerTaskWorks[0] = &p0;
    PlayerTaskWorks[1] = &p1;

    uint32_t frame = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(frame++);
        // Player 0 circles at radius 300, moving 0.6 units a pass, and player 1 stays 60 units
        // beside it. The cache thus follows a slowly shifting area.
        p0.position = {300.0f * std::sin(t * 0.002f), 10.0f, 300.0f * std::cos(t * 0.002f)};
        p1.position = {p0.position.x + 60.0f, 10.0f, p0.position.z};
        // Comes after the players have moved and before the sweeps, which then look at ground
        // around the new positions.
        UpdateGroundCollisionCache();
        for (int i = 0; i < kSpheres; ++i) {
            // Neighbouring spheres stand 0.7 radians apart. Even ones ring player 0 and odd ones
            // player 1, at 80 units.
            const float a = static_cast<float>(i) * 0.7f + t * 0.05f;
            const TaskWork& centre = i % 2 ? p1 : p0;
            SphereSweepRecord s{};
            s.radius = 6.0f;
            s.position = {centre.position.x + 80.0f * std::cos(a), 25.0f, centre.position.z + 80.0f * std::sin(a)};
            // Three units outward and four down make a move of length 5.
            s.move = {3.0f * std::cos(a), -4.0f, 3.0f * std::sin(a)};
            // Fills the shared GroundList, which the loop below goes through; the next sphere's
            // call replaces it.
            ListGroundForCollision(&s);
            const int n = GroundList.count;
            // Adding up the results, and using the sum after the loop, keeps the sweeps from being
            // dropped.
            for (int k = 0; k < n; ++k) hits += SweepSphereAgainstGround(&s, GroundList.entries[k].object);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["cached_triangles"] = GroundTrianglesInUse();
    CameraView = nullptr;
    ClearPlayerSlotTables();
    ResetLandState();
}
BENCHMARK(BM_GroundPass)->Unit(benchmark::kMicrosecond);

// A logic pass of eight players running in a group on the same ground (the
// cache follows players 0 and 1, so the group keeps near them): the move and
// collide of each, its local speed and per-frame reset, then the end-of-pass
// cache update.
void BM_PlayerPass(benchmark::State& state) {
    static Matrix stack[64];
    kvInitMatrixStack(stack, 64, 0);
    static RollingLand stage(kStage);
    TaskWork camera{};
    StartLogicPasses(&stage.table, &camera);
    for (int s = 0; s < kPlayerSlotCount; ++s) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, NullFunction);
        // The slot number goes in the low byte and again, modulo 8, in the next one: slot 5 gives
        // 0x505.
        t->work->objectWord = static_cast<uint32_t>(s | ((s % 8) << 8));
        // Two rows of four, 12 units apart: slot 5 stands at x 12, z 12. They start 30 units up
        // and have to come down to the ground first.
        t->work->position = {12.0f * (s % 4), 30.0f, 12.0f * (s / 4)};
        InitPlayerSlot(s, t);
        GatedAnalogTable[s] = {static_cast<uint32_t>(s * 8192), 1.0f};
    }
    // The loop updates the cache only at the end of a pass, so the first pass needs it filled
    // here.
    UpdateGroundCollisionCache();
    uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int s = 0; s < kPlayerSlotCount; ++s) {
            TaskWork* tw = PlayerTaskWorks[s];
            MotionWork* m = PlayerMotionWorks[s];
            PlayerWork* pw = PlayerWorks[s];
            PlayerMotionWork* mw = PlayerMotion(m);
            // The heading turns by 64 a pass and differs by 512 between neighbours, so each player
            // is 8 passes ahead of the one before. The steady turning keeps the group together.
            const int32_t a = static_cast<int32_t>(frame * 64) + s * 512;
            mw->velocity.x = 2.5f * kvCos(a);
            mw->velocity.z = 2.5f * kvSin(a);
            // On the ground a small downward speed keeps the player pressed against it. In the air
            // gravity is taken off, and fmax stops the fall at the cap: with a cap of 3, a speed
            // of -2.95 less 0.1 becomes -3.
            mw->velocity.y = (tw->flags & kPlayerOnGround)
                                 ? -1.0f
                                 : std::fmax(mw->velocity.y - pw->physics[PhysParam::Gravity],
                                             -pw->physics[PhysParam::VerticalSpeedCap]);
            PlayerGroundContact(tw, m, pw);
            UpdatePlayerLocalSpeed(tw, m, pw);
            ResetPlayerAction(tw, m, pw);
        }
        UpdateGroundCollisionCache();
    }
    int grounded = 0;
    // Read before the slot tables are cleared. The count shows whether the players were really on
    // the ground at the end of the run.
    for (TaskWork* tw : PlayerTaskWorks) grounded += (tw->flags & kPlayerOnGround) != 0;
    state.counters["grounded"] = grounded;
    CameraView = nullptr;
    // The slots let go of the works before the threads are killed and the heap is set up afresh,
    // so no slot is left pointing at old memory.
    ClearPlayerSlotTables();
    ResetLandState();
    ResetGroundCollisionCache();
    KillAllThreads();
    InitGameHeap();
}
BENCHMARK(BM_PlayerPass)->Unit(benchmark::kMicrosecond);

} // namespace

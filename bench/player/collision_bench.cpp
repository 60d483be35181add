// One collision check pass over 256 objects of mixed kinds scattered over a
// stage-sized patch around two players, registered the way their execs do.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// The other fields stay zero. What a, b and c measure depends on the shape; a sphere here passes
// only a.
CollisionEntry entry(uint8_t shape, float a, float b, float c, uint8_t push) {
    CollisionEntry e{};
    e.shape = shape;
    e.a = a;
    e.b = b;
    e.c = c;
    e.push = push;
    return e;
}

// Rebuilds the global heap, task and player state, then keeps each work with its starting position
// so that a pass can be repeated from the same layout.
struct Scene {
    std::vector<TaskWork*> works;
    std::vector<Vec3> start;

    Scene() {
        InitGameHeap();
        InitTaskSystem();
        ClearPlayerSlotTables();
        ResetCollisionQueryState();
        CurrentLevel = 1;
        uint32_t seed = 7;
        // Gives a number from -range / 2 to range / 2, so 600 scatters over -300 to 300. It uses
        // 16 middle bits of a fixed-seed sequence, so the layout is the same in each run.
        auto next = [&](float range) {
            seed = seed * 1103515245u + 12345u;
            return (static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f - 0.5f) * range;
        };
        struct Kind {
            uint8_t kind;
            int count;
            CollisionEntry e;
        };
        // The counts add up to 256. The players come first, which makes works[0] player 0.
        const Kind kinds[] = {
            {0, 2, entry(kShapeBody, 5, 5, 3, 0x00)},
            {1, 14, entry(kShapeSphere, 6, 0, 0, 0x00)},
            {2, 30, entry(kShapeSphere, 8, 0, 0, 0x02)},
            {3, 60, entry(kShapeUprightCylinder, 6, 8, 0, 0x06)},
            {4, 70, entry(kShapeBox, 10, 10, 10, 0x77)},
            {5, 20, entry(kShapeUprightCylinder, 10, 10, 0, 0x77)},
            {7, 50, entry(kShapeSphere, 6, 0, 0, 0x00)},
            {8, 10, entry(kShapeWall, 40, 30, 0, 0x77)},
        };
        for (const Kind& k : kinds) {
            for (int i = 0; i < k.count; ++i) {
                // Made without a function, since the benchmark registers the works itself and
                // never runs the tasks.
                Task* t = CreateTask(kTaskWork, 2, nullptr);
                t->work->position = {next(600), next(40), next(600)};
                t->work->rotation.y = static_cast<int32_t>(next(65536));
                InitCollision(t, &k.e, 1, k.kind);
                // The players' scattered position is replaced by one within 10 units of the
                // centre. The history is recorded after that, so that it starts from the final
                // place.
                if (k.kind == 0) {
                    t->work->objectWord = static_cast<uint32_t>(i);
                    t->work->position = {next(20), 0, next(20)};
                    PlayerTaskWorks[i] = t->work;
                    RecordPlayerHistory(i);
                }
                works.push_back(t->work);
                start.push_back(t->work->position);
            }
        }
    }
};

void BM_CollisionCheckPass256(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        state.PauseTiming();
        // A check may push objects apart, and later passes would then measure a looser crowd.
        // Putting them back is not timed.
        for (size_t i = 0; i < scene.works.size(); ++i) scene.works[i]->position = scene.start[i];
        state.ResumeTiming();
        // Registration is renewed for each pass and has to come before the checks that use it.
        // Both are timed.
        for (TaskWork* w : scene.works) RegisterCollision(w);
        RunCollisionChecks();
    }
    benchmark::DoNotOptimize(scene.works[0]->collision->flags);
}
BENCHMARK(BM_CollisionCheckPass256)->Unit(benchmark::kMicrosecond);

} // namespace

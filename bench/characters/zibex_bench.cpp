// Zibex's whole logic pass on a course of rolling ground: his frame, action
// step, movement, motion and display into the recording device, then the
// collision check and the ground cache update that close a game pass. The
// pad runs him in circles on the course and jumps every second; the lowest
// height he reached is reported (the ground lies within 6 of 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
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

namespace {

constexpr int kPieces = 6;        // per side
constexpr int kQuads = 8;         // per piece side: 128 triangles a piece
constexpr float kPieceSize = 160.0f;

struct Course {
    std::deque<std::vector<Vec3>> points;
    std::deque<std::vector<int16_t>> polygons;
    std::deque<ModelMesh> meshes;
    std::deque<Model> models;
    std::deque<ObjectNode> nodes;
    std::vector<LandEntry> entries;
    LandTable table{};

    Course() {
        const float q = kPieceSize / kQuads;
        for (int px = 0; px < kPieces; ++px) {
            for (int pz = 0; pz < kPieces; ++pz) {
                const float ox = (px - kPieces / 2) * kPieceSize, oz = (pz - kPieces / 2) * kPieceSize;
                std::vector<Vec3> pts;
                for (int i = 0; i <= kQuads; ++i) {
                    for (int k = 0; k <= kQuads; ++k) {
                        const float x = ox + i * q, z = oz + k * q;
                        pts.push_back({i * q, 6.0f * std::sin(x * 0.02f) * std::cos(z * 0.017f), k * q});
                    }
                }
                std::vector<int16_t> polys;
                const int row = kQuads + 1;
                for (int i = 0; i < kQuads; ++i) {
                    for (int k = 0; k < kQuads; ++k) {
                        const int v = i * row + k;
                        polys.insert(polys.end(), {static_cast<int16_t>(v), static_cast<int16_t>(v + 1),
                                                   static_cast<int16_t>(v + row), static_cast<int16_t>(v + row + 1)});
                    }
                }
                points.push_back(std::move(pts));
                polygons.push_back(std::move(polys));
                ModelMesh mesh{};
                mesh.typeMaterial = static_cast<uint16_t>(kMeshQuads << 14);
                mesh.polygonCount = kQuads * kQuads;
                mesh.polygons = polygons.back().data();
                meshes.push_back(mesh);
                Model m{};
                m.points = points.back().data();
                m.vertexCount = static_cast<uint32_t>(points.back().size());
                m.meshes = &meshes.back();
                m.meshCount = 1;
                m.center = {kPieceSize / 2, 0, kPieceSize / 2};
                m.radius = kPieceSize * 0.75f;
                models.push_back(m);
                nodes.push_back(ObjectNode{0, &models.back(), {ox, 0, oz}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
                entries.push_back(LandEntry{ox + kPieceSize / 2, 0, oz + kPieceSize / 2, kPieceSize * 0.75f, 0, 0,
                                            &nodes.back(), 0, kLandSolid | kLandDrawable});
            }
        }
        table.entryCount = static_cast<int16_t>(entries.size());
        table.entries = entries.data();
    }
};

void BM_ZibexLogicPass(benchmark::State& state) {
    static Matrix stack[64];
    static Course course;
    host::gfx::RecordingDevice dev;
    dev.setCopyDrawData(false);
    kvSetDevice(&dev);
    kvInitMatrixStack(stack, 64, 0);
    InitGameHeap();
    ResetThreadList();
    InitTaskSystem();
    ResetLandState();
    ResetGroundCollisionCache();
    ResetGroundGatherRadius();
    ResetGravityVector();
    ClearPlayerSlotTables();
    ResetCollisionLists();
    LandManager.current = &course.table;
    LandManager.collisionSwitch = 1;
    TaskWork camera{};
    CameraView = &camera;
    ButtonRoleMasks[ButtonRole::Jump] = 0x0004;
    ButtonRoleMasks[ButtonRole::Attack] = 0x0402;

    Task* t = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, ZibexMain);
    t->work->position = {0.0f, 10.0f, 0.0f};
    PlayerTasks[0] = t;
    PlayerTaskWorks[0] = t->work;
    PlayerMotionWorks[0] = t->motionWork;

    uint32_t pass = 0;
    float lowest = 0.0f;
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
        ++pass;
    }
    state.counters["lowest_y"] = lowest;
    CameraView = nullptr;
    DestroyAllTasks();
    ClearPlayerSlotTables();
    ResetLandState();
    kvSetDevice(nullptr);
}
BENCHMARK(BM_ZibexLogicPass)->Unit(benchmark::kMicrosecond);

} // namespace

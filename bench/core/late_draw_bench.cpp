// Cost of a frame's deferred drawing: 2000 mixed entries (models, world
// sprites, 2D rectangles) queued and flushed into the recording device, and
// the bucket sort alone for 2000 entries at scattered depths.
#include <benchmark/benchmark.h>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"

namespace {

constexpr int kEntries = 2000;

Vec3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
int16_t triangle[3] = {0, 1, 2};
ModelMaterial material{0x80FFFFFF, 0, 0, 0, kMatAlphaBlend};
ModelMesh mesh{0, 1, triangle, nullptr, nullptr, nullptr, nullptr, nullptr};
Model model{points, nullptr, 3, &mesh, &material, 1, 1, {0, 0, 0}, 1.0f, 0};
const SpriteFrame frames[1] = {{4, 4, 2, 2, 0, 0, 255, 255, 0, 0}};

struct Setup {
    host::gfx::RecordingDevice device;
    Matrix stack[8];
    ManagedTexture texture;
    TexListEntry entry{"t", 0, &texture};
    TexList list{&entry, 1};
    Sprite sprite{{0, 0, 0}, 1.0f, 1.0f, 0, &list, frames};
    Setup() {
        device.setCopyDrawData(false);
        device.setKeepCalls(false); // the device keeps its state; the queue is measured
        kvSetDevice(&device);
        kvDevCreatePolyBuffers(nullptr, 4096);
        kvInitMatrixStack(stack, 8, 0);
        kvLoadIdentity(nullptr);
        LogicPassesLeft = 0;
        InitLateDraw();
        SetTexlist(&list);
    }
    ~Setup() {
        SetTexlist(nullptr);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
};

// Scattered view depths from 5 to 2000 units ahead, inside the view distance.
// (Entries beyond about 2050 units share the far buckets and sort linearly
// within them.)
float depthOf(uint32_t i) { return 5.0f + static_cast<float>((i * 2654435761u) % 1995u); }

void BM_QueueAndFlushMixed(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        ResetLateDraw();
        for (uint32_t i = 0; i < kEntries; ++i) {
            kvLoadIdentity(nullptr);
            kvTranslate(nullptr, 0, 0, depthOf(i));
            switch (i % 3) {
            case 0: LateDrawModel(&model, 0); break;
            case 1: LateDrawWorldSprite(&s.sprite, SpriteInModel{}, 0, 0x33, kLateLightSet0); break;
            default: LateDrawRect2D(10, 10, 50, 50, -depthOf(i), 0x80FFFFFF, 0); break;
            }
        }
        FlushLateDraw();
        s.device.clearCalls();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_QueueAndFlushMixed)->Unit(benchmark::kMicrosecond);

void BM_SortByDepth(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        ResetLateDraw();
        for (uint32_t i = 0; i < kEntries; ++i) {
            kvLoadIdentity(nullptr);
            kvTranslate(nullptr, 0, 0, depthOf(i) * 0.25f); // crowded buckets: sorting within them (5 to 500 ahead)
            LateDrawModel(&model, 0);
        }
        benchmark::DoNotOptimize(LateBucketFirst(kLateBucketCount - 2));
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SortByDepth)->Unit(benchmark::kMicrosecond);

} // namespace

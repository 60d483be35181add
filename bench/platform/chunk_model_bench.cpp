// Drawing of skinned chunk-format models into the recording device.
#include <benchmark/benchmark.h>

#include <vector>

#include "../../tests/platform/kv_chunk_fixtures.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/chunk_model.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/polygon_buffers.h"

namespace {

using namespace chunkfix;

// A multiple of kStripLength, since the strip count is a whole division and a remainder would
// leave vertices that no strip uses. Vertex numbers are 16 bits wide.
constexpr uint16_t kVertices = 2000;
constexpr uint16_t kStripLength = 100; // 20 strips

// A 2,000-vertex model skinned over two bones: every vertex takes part of
// its position from each, and the second bone's model holds the textured,
// lit strips.
struct SkinnedModel {
    VertexList first, last;
    PolygonList strips;
    ChunkModel rootModel{}, childModel{};
    ObjectNode child{}, root{};

    // The vertices form a flat grid 50 wide: vertex 123 lies at (23, 2, 0). Both lists get the
    // same positions and normals, only with different weights.
    SkinnedModel() {
        std::vector<uint32_t> a, b;
        for (uint16_t i = 0; i < kVertices; ++i) {
            const Vec3 p{float(i % 50), float(i / 50), 0};
            const uint16_t w = static_cast<uint16_t>(i % 256);
            // The two weights of a vertex add up to 255. Vertex 300 has 300 % 256 = 44 here and
            // 211 in the second list.
            auto one = weighted({{p, {0, 0, -1}, i, w}});
            a.insert(a.end(), one.begin(), one.end());
            one = weighted({{p, {0, 0, -1}, i, static_cast<uint16_t>(255 - w)}});
            b.insert(b.end(), one.begin(), one.end());
        }
        first.chunk(kChunkVertexWeighted, kChunkWeightFirst, 0, kVertices, a).end();
        last.chunk(kChunkVertexWeighted, kChunkWeightLast, 0, kVertices, b).end();
        std::vector<std::pair<int, std::vector<StripVertex>>> list;
        // Strip 3 runs over vertices 300 to 399. Its first texture coordinate counts along the
        // strip, 0 to 99, and its second is the strip number, so both stay below 255.
        for (uint16_t s = 0; s < kVertices / kStripLength; ++s) {
            std::vector<StripVertex> v;
            for (uint16_t i = 0; i < kStripLength; ++i)
                v.push_back({static_cast<uint16_t>(s * kStripLength + i), int16_t(i), int16_t(s)});
            list.emplace_back(kStripLength, std::move(v));
        }
        strips.material(17, 0, {0xFFFFFFFF}).strips(kChunkStripUv255, 0, list).end();
        // The root has vertices but an empty polygon list, so the strips hang on the child alone.
        rootModel = modelOf(first, PolygonList{});
        childModel = modelOf(last, strips);
        // The nodes keep the addresses of this object's own members, so it must stay where it was
        // built: a copy would still point into the source.
        child = ObjectNode{0, &childModel, {0, 1, 0}, {0, 0, 2000}, {1, 1, 1}, nullptr, nullptr};
        root = ObjectNode{0, &rootModel, {0, 0, 10}, {100, 200, 300}, {1, 1, 1}, &child, nullptr};
    }
};

void BM_DrawSkinnedChunkModel(benchmark::State& state) {
    host::gfx::RecordingDevice dev;
    dev.setCopyDrawData(false);
    Matrix stack[16];
    kvSetDevice(&dev);
    kvDevCreatePolyBuffers(nullptr, 64);
    kvInitMatrixStack(stack, 16, 0);
    kvResetChunkState();
    SkinnedModel model;
    for (auto _ : state) {
        kvDrawModelVertexColored(&model.root);
        // Dropped after each draw, or the recorded calls would pile up over the iterations.
        dev.clearCalls();
    }
    state.counters["vertices"] = benchmark::Counter(double(kVertices) * state.iterations(), benchmark::Counter::kIsRate);
    // The rate divides by the measured seconds: 6,000 models a second give 100 for each frame.
    state.counters["models_per_60Hz_frame"] =
        benchmark::Counter(state.iterations() / 60.0, benchmark::Counter::kIsRate);
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
}
BENCHMARK(BM_DrawSkinnedChunkModel);

} // namespace

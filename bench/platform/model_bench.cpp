// Object-tree walking and drawing, and motion evaluation.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/motion.h"
#include "platform/kv/object_walk.h"
#include "platform/kv/polygon_buffers.h"

namespace {

constexpr int kFanOut = 4, kDepth = 3; // 1 + 4 + 16 + 64 nodes
// Keys stand 4 apart, so the last of the 30 is at 29 * 4 = 116.
constexpr int kKeys = 30;

Vec3 gPoints[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
Vec3 gNormals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
// Two quads over the same four points, matching the count of 2 in gMesh.
int16_t gQuads[8] = {0, 1, 2, 3, 0, 1, 2, 3};
ModelMaterial gMaterial{0xFFFFFFFF, 0, 0, 0, 0};
ModelMesh gMesh{kMeshQuads << 14, 2, gQuads, nullptr, nullptr, nullptr, nullptr, nullptr};
Model gModel{gPoints, gNormals, 4, &gMesh, &gMaterial, 1, 1, {0, 0, 0}, 1, 0};

// All nodes sit in one vector and link to each other by address. It gets its full size before
// build runs, because growing it later would move the nodes and leave the links dangling.
struct Tree {
    std::vector<ObjectNode> nodes;
    Tree() {
        int total = 0;
        // Adds up the levels: 1, 5, 21, then 85 nodes.
        for (int d = 0, n = 1; d <= kDepth; ++d, n *= kFanOut) total += n;
        nodes.resize(total);
        int next = 1;
        build(0, 0, next);
    }
    // Numbers the nodes depth first. The counter is shared by the whole recursion, and a child
    // takes its number before its own subtree is built. The root is 0 and its first child 1, whose
    // subtree takes numbers up to 21, so the root's second child is 22.
    void build(int index, int depth, int& next) {
        ObjectNode& n = nodes[index];
        // Written before the children are built, since it clears both links. Nodes at the last
        // depth keep the null child.
        n = ObjectNode{0, &gModel, {1, 0, 0}, {100, 200, 300}, {1, 1, 1}, nullptr, nullptr};
        if (depth == kDepth) return;
        ObjectNode* previous = nullptr;
        for (int c = 0; c < kFanOut; ++c) {
            int child = next++;
            build(child, depth + 1, next);
            // Only the first child hangs on the parent; each later one hangs on the sibling before
            // it, and the last keeps a null sibling.
            if (previous)
                previous->sibling = &nodes[child];
            else
                nodes[index].child = &nodes[child];
            previous = &nodes[child];
        }
    }
};

// Every node shares the same three key lists, so memory grows by only six entries for each node.
// The entries and the motion point into the vectors, which must not grow or go away while the
// motion is in use.
struct Keys {
    std::vector<MotionKeyVector> positions, scales;
    std::vector<MotionKeyRotation> rotations;
    std::vector<MotionKeyEntry> records;
    Motion motion{};
    explicit Keys(size_t nodes) {
        for (int i = 0; i < kKeys; ++i) {
            uint32_t f = static_cast<uint32_t>(i * 4);
            positions.push_back({f, float(i), float(-i), 2.0f * i});
            scales.push_back({f, 1.0f, 1.0f + i * 0.01f, 1.0f});
            rotations.push_back({f, i * 500, i * -300, i * 1000});
        }
        // Six entries a node: the position, rotation and scale lists, then their three counts in
        // the same order. For 85 nodes that makes 510 entries.
        for (size_t n = 0; n < nodes; ++n) {
            MotionKeyEntry e[6];
            e[0].list = positions.data();
            e[1].list = rotations.data();
            e[2].list = scales.data();
            e[3].count = e[4].count = e[5].count = kKeys;
            records.insert(records.end(), e, e + 6);
        }
        // Built last, when records has stopped growing and its address is final. The length, 120,
        // lies past the last key at 116.
        motion = Motion{records.data(), kKeys * 4, kKeyPosition | kKeyAngles | kKeyScale, 3};
    }
};

// Installs its own recording device as the current one, so it must outlive the drawing, and two
// scenes must not overlap.
struct Scene {
    host::gfx::RecordingDevice dev;
    Matrix stack[32];
    Scene() {
        dev.setCopyDrawData(false);
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvInitMatrixStack(stack, 32, 0);
    }
    // The buffers go while the device is still set. The device member itself is destroyed only
    // after this body has run.
    ~Scene() {
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
};

void BM_DrawObjectTree(benchmark::State& state) {
    Scene scene;
    Tree tree;
    for (auto _ : state) {
        kvDrawObject(&tree.nodes[0]);
        scene.dev.clearCalls();
    }
    state.counters["nodes"] = benchmark::Counter(double(tree.nodes.size()) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawObjectTree)->UseRealTime();

void BM_WalkObjectTreeOnly(benchmark::State& state) {
    Scene scene;
    Tree tree;
    // The callback draws nothing, so the gap to BM_DrawObjectTree is the cost of the drawing. Its
    // DoNotOptimize keeps the visits from being dropped.
    for (auto _ : state) kvWalkObjectTree(&tree.nodes[0], [](void* m) { benchmark::DoNotOptimize(m); });
    state.counters["nodes"] = benchmark::Counter(double(tree.nodes.size()) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkObjectTreeOnly)->UseRealTime();

void BM_DrawAction(benchmark::State& state) {
    Scene scene;
    Tree tree;
    Keys keys(tree.nodes.size());
    Action action{&tree.nodes[0], &keys.motion};
    float frame = 0;
    for (auto _ : state) {
        kvDrawAction(&action, frame);
        // Half steps give eight frames for each pair of keys. Going back to 0 at 110 keeps the
        // frame below the last key at 116, so there is a key on either side.
        frame = frame >= 110 ? 0 : frame + 0.5f;
        scene.dev.clearCalls();
    }
    state.counters["nodes"] = benchmark::Counter(double(tree.nodes.size()) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawAction)->UseRealTime();

void BM_MotionEvaluation(benchmark::State& state) {
    Tree tree;
    Keys keys(tree.nodes.size());
    std::vector<Vec3> positions(tree.nodes.size()), scales(tree.nodes.size());
    // Three angles for each node, so 255 numbers for 85 nodes.
    std::vector<int32_t> rotations(3 * tree.nodes.size());
    MotionPoseArrays arrays{positions.data(), rotations.data(), scales.data()};
    float frame = 0;
    for (auto _ : state) {
        kvEvalMotionPose(&tree.nodes[0], &keys.motion, &arrays, frame);
        // The pose is read nowhere else, so this marks the result as used.
        benchmark::DoNotOptimize(positions.data());
        frame = frame >= 110 ? 0 : frame + 0.5f;
    }
    state.counters["node_evaluations"] = benchmark::Counter(double(tree.nodes.size()) * state.iterations(),
                                                            benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MotionEvaluation)->UseRealTime();

} // namespace

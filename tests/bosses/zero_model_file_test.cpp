// The robots' model files read into native records, their private-heap
// copies, and ZERO's loader: every image here is built by the test itself,
// chunk by chunk, with the offsets counted the way the files count them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bosses/robots/model_files/nb_model_file.h"
#include "bosses/robots/model_files/zero_model_file.h"
#include "core/load/files.h"
#include "platform/kv/library_heap.h"
#include "support/test_temp_folder.h"

namespace {

struct Bytes {
    std::vector<uint8_t> b;
    uint32_t size() const { return static_cast<uint32_t>(b.size()); }
    void u16(uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
    void u32(uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF); }
    void f32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void put32(uint32_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF; }
    uint32_t header(uint16_t type) { // returns where the size goes
        u16(type), u16(0);
        const uint32_t at = size();
        u32(0);
        return at;
    }
    void close(uint32_t sizeAt) {
        while (b.size() % 4) b.push_back(0);
        put32(sizeAt, size() - (sizeAt + 4));
    }
};

// A small file: a raw chunk (points, normals, polygons, material, key
// lists), an object chunk (one mesh, two models, three nodes), a motion
// chunk with a list (one motion over the three nodes). Node 0 has model A
// and child node 1 (model A too) whose sibling is node 2 (model B). The raw
// data lies before the chunks naming it, so their offsets wrap.
struct Fixture {
    Bytes f;
    uint32_t points, polys, material, keyList;
    uint32_t meshAt, modelA, modelB, node[3], motion, keyRecords;
    uint32_t objectsBase, motionBase;

    explicit Fixture(uint16_t firstIndex = 0, uint16_t vertexCount = 3) {
        f.b.assign(8, 0);
        const uint32_t raw = f.header(2);
        points = f.size();
        for (float v : {0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f}) f.f32(v);
        polys = f.size();
        f.u16(firstIndex), f.u16(1), f.u16(2), f.u16(0);
        material = f.size();
        f.u32(0xFFFF0000), f.u32(0), f.f32(8.0f), f.u32(0), f.u32(1u << 25);
        keyList = f.size();
        for (int k = 0; k < 2; ++k) f.u32(k * 9), f.u32(0), f.u32(1000 * k), f.u32(0);
        f.close(raw);
        // Objects.
        const uint32_t objects = f.header(1);
        objectsBase = f.size();
        auto rel = [&](uint32_t target, uint32_t base) { return target - base; };
        const uint32_t meshes = f.header(5);
        meshAt = f.size();
        f.u16(0), f.u16(1), f.u32(rel(polys, objectsBase)), f.u32(0), f.u32(0), f.u32(0), f.u32(0);
        f.close(meshes);
        const uint32_t models = f.header(6);
        modelA = f.size();
        modelB = modelA + 40;
        for (int m = 0; m < 2; ++m) {
            f.u32(rel(points, objectsBase)), f.u32(0), f.u32(vertexCount), f.u32(rel(meshAt, objectsBase));
            f.u32(rel(material, objectsBase)), f.u16(1), f.u16(1);
            for (float v : {1.0f, 1.0f, 0.0f, 3.0f + m}) f.f32(v);
        }
        f.close(models);
        const uint32_t nodes = f.header(7);
        for (int n = 0; n < 3; ++n) node[n] = f.size() + 52 * n;
        const uint32_t nodeModel[3] = {modelA, modelA, modelB};
        const uint32_t child[3] = {node[1], 0, 0}, sibling[3] = {0, node[2], 0};
        for (int n = 0; n < 3; ++n) {
            f.u32(0), f.u32(rel(nodeModel[n], objectsBase));
            f.f32(static_cast<float>(n)), f.f32(2.0f), f.f32(0.0f);
            f.u32(0), f.u32(0), f.u32(0), f.f32(1), f.f32(1), f.f32(1);
            f.u32(child[n] ? rel(child[n], objectsBase) : 0), f.u32(sibling[n] ? rel(sibling[n], objectsBase) : 0);
        }
        f.close(nodes);
        f.close(objects);
        // A motion chunk with a list: the motion's key table counts from 8
        // past the chunk base, everything else from the base.
        const uint32_t motions = f.header(4);
        motionBase = f.size();
        const uint32_t motionSub = f.header(4);
        motion = f.size();
        f.u32(0), f.u32(10), f.u16(kKeyAngles), f.u16(1);
        f.close(motionSub);
        const uint32_t keys = f.header(3);
        f.u32(0), f.u32(0); // an empty group: its header only
        f.u32(6), f.u32(0); // k = 0: a bare header too
        f.u32(6), f.u32(1);
        keyRecords = f.size();
        for (int n = 0; n < 3; ++n) f.u32(n == 1 ? rel(keyList, motionBase) : 0), f.u32(n == 1 ? 2 : 0);
        f.close(keys);
        const uint32_t list = f.header(2);
        f.u32(7), f.u32(rel(motion, motionBase));
        f.close(list);
        f.close(motions);
        f.put32(motion, rel(keyRecords, motionBase + 8));
        f.b.resize(f.b.size() + 8, 0);
    }
};

TEST(NbModelFile, ReadsTreesModelsAndMotionsAsNativeRecords) {
    Fixture fx;
    NbModelFile file;
    ASSERT_TRUE(OpenNbModelFile(file, fx.f.b.data(), fx.f.size())) << file.error;
    ObjectNode* root = NbObjectAt(file, fx.node[0]);
    ASSERT_NE(root, nullptr) << file.error;
    ASSERT_NE(root->child, nullptr);
    ASSERT_NE(root->child->sibling, nullptr);
    EXPECT_EQ(root->sibling, nullptr);
    EXPECT_EQ(root->child->position.x, 1.0f);
    EXPECT_EQ(root->child->sibling->position.x, 2.0f);
    // Nodes 0 and 1 share model A, node 2 has B: read once each.
    EXPECT_EQ(root->model, root->child->model);
    auto* a = static_cast<Model*>(root->model);
    auto* b = static_cast<Model*>(root->child->sibling->model);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->radius, 3.0f);
    EXPECT_EQ(b->radius, 4.0f);
    // Offsets reaching back before their chunk land on the raw data.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(a->points), fx.f.b.data() + fx.points);
    EXPECT_EQ(a->points[1].x, 4.0f);
    EXPECT_EQ(a->normals, nullptr); // 0 stays null
    ASSERT_EQ(a->meshCount, 1);
    EXPECT_EQ(a->meshes[0].polygons[1], 1);
    EXPECT_EQ(a->meshes[0].uvs, nullptr);
    EXPECT_EQ(a->materials[0].diffuse, 0xFFFF0000u);
    EXPECT_EQ(NbModelOffset(file, a), fx.modelA);
    // The motion: its key table found from 8 past the chunk base, behind
    // the empty group and the k = 0 group (8 bytes each).
    Motion* m = NbMotionAt(file, fx.motion);
    ASSERT_NE(m, nullptr) << file.error;
    EXPECT_EQ(m->frameCount, 10u);
    ASSERT_NE(m->keys, nullptr);
    EXPECT_EQ(m->keys[0].list, nullptr);
    EXPECT_EQ(m->keys[2].list, fx.f.b.data() + fx.keyList);
    EXPECT_EQ(m->keys[3].count, 2u);
    EXPECT_EQ(m->keys[4].list, nullptr);
    EXPECT_EQ(static_cast<const MotionKeyRotation*>(m->keys[2].list)[1].y, 1000);
    EXPECT_EQ(NbObjectAt(file, fx.node[0]), root);
}

// Each case spoils one word of the fixture; the file must be refused with a
// reason, never read past or followed.
TEST(NbModelFile, RefusesReferencesToTheWrongKindOfRecord) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> spoil;
        std::function<bool(NbModelFile&, const Fixture&)> read;
    };
    auto node0 = [](NbModelFile& f, const Fixture& fx) { return NbObjectAt(f, fx.node[0]) != nullptr; };
    const Case cases[] = {
        {"a node's child word names a mesh", [](Fixture& fx) { fx.f.put32(fx.node[0] + 44, fx.meshAt - fx.objectsBase); }, node0},
        {"a node's model word names a node", [](Fixture& fx) { fx.f.put32(fx.node[2] + 4, fx.node[0] - fx.objectsBase); }, node0},
        {"a model's mesh word names a model", [](Fixture& fx) { fx.f.put32(fx.modelB + 12, fx.modelA - fx.objectsBase); }, node0},
        {"a sibling leads back to the root", [](Fixture& fx) { fx.f.put32(fx.node[2] + 48, fx.node[0] - fx.objectsBase); }, node0},
        {"a polygon names a missing vertex", [](Fixture& fx) { fx.f.b[fx.polys] = 3; }, node0},
        {"a model's vertices run past the file", [](Fixture& fx) { fx.f.put32(fx.modelA + 8, 0x100000); }, node0},
        {"a key list runs past the file", [](Fixture& fx) { fx.f.put32(fx.keyRecords + 12, 0x8000); },
         [](NbModelFile& f, const Fixture& fx) { return NbMotionAt(f, fx.motion) != nullptr; }},
        {"a motion read from its chunk base", [](Fixture& fx) { fx.f.put32(fx.motion, fx.keyRecords - fx.motionBase); },
         [](NbModelFile& f, const Fixture& fx) { return NbMotionAt(f, fx.motion) != nullptr; }},
        {"an offset that is no record at all", [](Fixture&) {},
         [](NbModelFile& f, const Fixture& fx) { return NbObjectAt(f, fx.node[0] + 4) != nullptr; }},
    };
    for (const Case& c : cases) {
        Fixture fx;
        c.spoil(fx);
        NbModelFile file;
        const bool opened = OpenNbModelFile(file, fx.f.b.data(), fx.f.size());
        EXPECT_FALSE(opened && c.read(file, fx)) << c.what;
        EXPECT_FALSE(file.error.empty()) << c.what;
    }
    // The same images unspoilt are read.
    Fixture good;
    NbModelFile file;
    ASSERT_TRUE(OpenNbModelFile(file, good.f.b.data(), good.f.size()));
    EXPECT_NE(NbObjectAt(file, good.node[0]), nullptr);
    EXPECT_NE(NbMotionAt(file, good.motion), nullptr);
}

TEST(NbModelFile, TruncatedFilesAreRefusedUntouched) {
    Fixture fx;
    for (uint32_t cut : {fx.node[2] + 30, fx.motion + 6, fx.f.size() - 9, 12u}) {
        std::vector<uint8_t> image(fx.f.b.begin(), fx.f.b.begin() + cut);
        const std::vector<uint8_t> before = image;
        NbModelFile file;
        EXPECT_FALSE(OpenNbModelFile(file, image.data(), static_cast<uint32_t>(image.size()))) << cut;
        EXPECT_EQ(image, before) << cut;
        EXPECT_EQ(NbObjectAt(file, fx.node[0]), nullptr);
    }
}

TEST(NbModelCopies, NestedTreesOnceSharedModelsPerNodeAndTemplates) {
    Fixture fx;
    NbModelFile file;
    ASSERT_TRUE(OpenNbModelFile(file, fx.f.b.data(), fx.f.size()));
    NbModelCopies copies;
    ObjectNode templateNode{};
    const NbTemplateModel templates[] = {{fx.modelB, &templateNode}};
    // Node 1 is listed and also inside node 0's tree.
    const uint32_t roots[] = {fx.node[0], fx.node[1]};
    Model* fileA = NbModelAt(file, fx.modelA);
    CopyModelToPrivateHeap(file, copies, roots, templates);
    EXPECT_EQ(copies.copiesFlag, 1u);
    ObjectNode* root = NbObjectAt(file, fx.node[0]);
    // Three copies: A for node 0, A again for node 1, B for node 2.
    EXPECT_EQ(copies.table.size(), 3u);
    EXPECT_NE(root->model, fileA);
    EXPECT_NE(root->child->model, fileA);
    EXPECT_NE(root->model, root->child->model);
    EXPECT_EQ(templateNode.model, root->child->sibling->model);
    auto* copy = static_cast<Model*>(root->model);
    EXPECT_EQ(copy->points, fileA->points); // arrays stay in the file
    EXPECT_NE(copy->meshes, fileA->meshes);
    EXPECT_EQ(copy->meshes[0].polygons, fileA->meshes[0].polygons);
    EXPECT_EQ(copies.heap.liveCount, 6); // a model and its meshes each
    ReleaseModelCopies(file, copies, roots);
    EXPECT_EQ(copies.copiesFlag, 0u);
    EXPECT_EQ(copies.heap.heap, nullptr);
    EXPECT_EQ(copies.heap.liveCount, 0);
    ReleaseModelCopies(file, copies, roots); // harmless
    EXPECT_EQ(copies.copiesFlag, 0u);
}

TEST(NbModelCopies, MoreThan256ModelsAreAllRecorded) {
    // 300 nodes in a sibling chain, each with a model of its own.
    Bytes f;
    f.b.assign(8, 0);
    const uint32_t objects = f.header(1);
    const uint32_t base = f.size();
    const uint32_t models = f.header(6);
    const uint32_t firstModel = f.size();
    for (int m = 0; m < 300; ++m) for (int w = 0; w < 10; ++w) f.u32(0);
    f.close(models);
    const uint32_t nodes = f.header(7);
    const uint32_t firstNode = f.size();
    for (int n = 0; n < 300; ++n) {
        f.u32(0), f.u32(firstModel + 40 * n - base);
        for (int w = 0; w < 9; ++w) f.u32(0);
        f.u32(0), f.u32(n + 1 < 300 ? firstNode + 52 * (n + 1) - base : 0);
    }
    f.close(nodes);
    f.close(objects);
    f.b.resize(f.b.size() + 8, 0);
    NbModelFile file;
    ASSERT_TRUE(OpenNbModelFile(file, f.b.data(), f.size())) << file.error;
    NbModelCopies copies;
    const uint32_t roots[] = {firstNode, firstNode + 52 * 280};
    CopyModelToPrivateHeap(file, copies, roots, {});
    // The node listed second is already done: nothing is copied twice.
    EXPECT_EQ(copies.table.size(), 300u);
    EXPECT_EQ(copies.heap.liveCount, 300);
    ReleaseModelCopies(file, copies, roots);
    EXPECT_EQ(copies.heap.liveCount, 0);
}

class ZeroLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.enter();
        PendingStageRelease = nullptr;
        if (!kvHeapExists()) kvCreateHeap();
    }
    void TearDown() override {
        ReleaseStageFiles(0);
        UnloadZeroModelFile();
    }
    TempFolder folder_;
};

// Without a usable file there is no fight: nothing read, nothing copied,
// and the release stays harmless.
TEST_F(ZeroLoaderTest, AMissingOversizeOrBadFileIsRefused) {
    InstallZeroFightHooks();
    ASSERT_NE(ZeroModelBuffer, nullptr);
    EXPECT_EQ(PendingStageRelease, UnloadZeroModelFile);
    EXPECT_FALSE(LoadZeroModelFile());
    folder_.write("SYSTEM/zmech_GC.nb", std::string(kZeroModelBufferSize, '\0'));
    EXPECT_FALSE(LoadZeroModelFile());
    Fixture fx; // a good file, but without ZERO's records
    folder_.write("SYSTEM/zmech_GC.nb", std::string(fx.f.b.begin(), fx.f.b.end()));
    EXPECT_FALSE(LoadZeroModelFile());
    EXPECT_FALSE(ZeroModelLoaded);
    EXPECT_EQ(ZeroActionTable[0].object, nullptr);
    EXPECT_EQ(ZeroModelCopies.copiesFlag, 0u);
    ReleaseStageFiles(0);
    EXPECT_EQ(ZeroModelBuffer, nullptr);
    UnloadZeroModelFile();
}

} // namespace

/*
 * Checks how model meshes are expanded into vertex buffers, drawn from them and released, using a
 * recording device in place of a real one. Preparing a mesh hangs a record on its buffers pointer
 * and puts that record in one library-wide list, which the count, the draw and the release calls
 * then work from. The tests read the calls the device logged, the bytes in its buffers and its
 * count of live resources. The library state is global, so the fixture sets it up before each
 * test, and each test has to leave the list empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/system.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/draw_state.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

// Each point's x equals its index, so the x read back from a vertex buffer tells which corner was
// written there.
Vec3 gPoints[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
Vec3 gNormals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};

class KvMeshBuffers : public ::testing::Test {
protected:
    // The call log is cleared last, so that a test counts just the calls it causes and not the
    // creation of the polygon buffers.
    void SetUp() override {
        kvCreateHeap();
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        kvModelDraw = ModelDrawState{};
        kvSetDrawControl(0);
        dev.clearCalls();
    }
    // Tests release their prepared meshes before their models go out of scope.
    void TearDown() override {
        EXPECT_EQ(kvPreparedMeshCount(), 0u);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    RecordingDevice dev;
    Matrix stack[16];
    test_support::MatrixStackGuard stackGuard;
};

// Ten quads over the same four points; a Fixture can ask for at most 10, since each quad reads
// four indices.
int16_t gQuads[40] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3,
                      0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

// A model with one quad mesh and one kMeshNone mesh. The model points at the meshes and material
// inside the same object, so a copy would still refer to the original's.
struct Fixture {
    ModelMaterial material{0xFF446688, 0, 0, 0, 0};
    ModelMesh meshes[2];
    Model model;
    Fixture(uint16_t quads, bool normals) {
        // The mesh type sits in the top two bits of the 16-bit word; the low bits stay 0, and the
        // model has a single material.
        meshes[0] = {static_cast<uint16_t>(kMeshQuads << 14), quads, gQuads, nullptr, nullptr, nullptr, nullptr,
                     nullptr};
        meshes[1] = {static_cast<uint16_t>(kMeshNone << 14), 1, gQuads, nullptr, nullptr, nullptr, nullptr, nullptr};
        model = {gPoints, normals ? gNormals : nullptr, 4, meshes, &material, 2, 1, {0, 0, 0}, 0, 0};
    }
};

TEST_F(KvMeshBuffers, QuadMeshConvertsToATriangleList) {
    Fixture f(10, true);
    kvPrepareMeshBuffers(&f.model, &f.meshes[0]);
    const MeshBufferRecord* r = f.meshes[0].buffers;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->vertexFormat, 0x52u);
    EXPECT_EQ(r->stride, 28u);
    // Each quad becomes two triangles with no shared vertices: 10 quads x 6 = 60 vertices and 20
    // triangles, or 60 x 28 = 1680 bytes.
    EXPECT_EQ(r->vertexCount, 60u);
    EXPECT_EQ(r->primitiveCount, 20u);
    EXPECT_EQ(r->primitiveType, static_cast<uint32_t>(PrimitiveType::TriangleList));
    ASSERT_NE(r->vertexBuffer, nullptr);
    EXPECT_EQ(r->vertexBuffer->length(), 60u * 28);
    // Corner order 0, 1, 2, 1, 2, 3; the material's diffuse as colour.
    const auto& bytes = static_cast<MemoryVertexBuffer*>(r->vertexBuffer)->bytes();
    const float corners[6] = {0, 1, 2, 1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        float x;
        uint32_t color;
        // The position starts each 28-byte vertex and the colour is its last four bytes, at offset
        // 24, after the normal.
        std::memcpy(&x, bytes.data() + 28 * i, 4);
        std::memcpy(&color, bytes.data() + 28 * i + 24, 4);
        EXPECT_EQ(x, corners[i]);
        EXPECT_EQ(color, 0xFF446688u);
    }
    kvReleaseModelBuffers(&f.model);
}

TEST_F(KvMeshBuffers, PreparingTwiceConvertsOnceAndDrawsFromTheBuffer) {
    Fixture f(2, false);
    ObjectNode root{0, &f.model, {}, {}, {1, 1, 1}, nullptr, nullptr};
    kvPrepareObjectBuffers(&root);
    kvPrepareObjectBuffers(&root);
    EXPECT_EQ(dev.count(CallKind::CreateVertexBuffer), 1u);
    EXPECT_EQ(kvPreparedMeshCount(), 2u); // the type-2 mesh gets a record but no buffer
    EXPECT_EQ(f.meshes[1].buffers->vertexFormat, 0u);

    // Without this the stream check below could meet a call made before the draw.
    dev.clearCalls();
    kvDrawModel(&f.model);
    auto draws = dev.callsOf(CallKind::DrawPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    // Two quads give four triangles, and the kMeshNone mesh adds no draw of its own.
    EXPECT_EQ(draws[0].a[2], 4u);
    auto streams = dev.callsOf(CallKind::SetStreamSource);
    ASSERT_GE(streams.size(), 2u);
    EXPECT_EQ(streams[0].object, f.meshes[0].buffers->vertexBuffer);
    EXPECT_EQ(streams.back().object, nullptr); // unbound after the model
    kvReleaseObjectBuffers(&root);
}

// kNodeNoDraw skips the node's own model but still goes on to its children, while kNodeNoChildren
// prepares the node's model and stops there. So of the three models just the middle one gets a
// buffer.
TEST_F(KvMeshBuffers, NodeFlagsGateTheWalk) {
    Fixture hiddenModel(1, false), childModel(1, false), skippedModel(1, false);
    ObjectNode grandchild{0, &skippedModel.model, {}, {}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode child{kNodeNoChildren, &childModel.model, {}, {}, {1, 1, 1}, &grandchild, nullptr};
    ObjectNode root{kNodeNoDraw, &hiddenModel.model, {}, {}, {1, 1, 1}, &child, nullptr};
    kvPrepareObjectBuffers(&root);
    EXPECT_EQ(hiddenModel.meshes[0].buffers, nullptr);
    EXPECT_NE(childModel.meshes[0].buffers, nullptr);
    EXPECT_EQ(skippedModel.meshes[0].buffers, nullptr);
    kvReleaseObjectBuffers(&root);
    EXPECT_EQ(childModel.meshes[0].buffers, nullptr);
    EXPECT_EQ(kvPreparedMeshCount(), 0u);
    EXPECT_EQ(dev.liveResourceCount(), 9u); // the polygon buffers only
}

// An index buffer that notes its release, to show the order meshes go in.
class NotingIndexBuffer : public IndexBuffer {
public:
    NotingIndexBuffer(std::vector<char>& log, char name) : log_(log), name_(name) {}
    uint32_t length() const override { return 0; }
    Format format() const override { return Format::Index16; }
    void* lock(uint32_t, uint32_t, uint32_t) override { return nullptr; }
    void unlock() override {}
    // Logs the name and frees nothing, so the test can keep these objects on the stack.
    void release() override { log_.push_back(name_); }

private:
    std::vector<char>& log_;
    char name_;
};

TEST_F(KvMeshBuffers, ReleaseAllGoesOldestFirstAndFreesEveryBuffer) {
    Fixture a(1, false), b(1, true), c(1, false);
    kvPrepareMeshBuffers(&a.model, &a.meshes[0]);
    kvPrepareMeshBuffers(&b.model, &b.meshes[0]);
    kvPrepareMeshBuffers(&c.model, &c.meshes[0]);
    // New records go in at the head, so releasing oldest first means working from the far end of
    // the list.
    EXPECT_EQ(kvMeshListHead()->mesh, &c.meshes[0]);
    std::vector<char> order;
    NotingIndexBuffer ia(order, 'a'), ib(order, 'b'), ic(order, 'c');
    // The records exist only once the meshes are prepared, so the index buffers are attached
    // afterwards.
    a.meshes[0].buffers->indexBuffer = &ia;
    b.meshes[0].buffers->indexBuffer = &ib;
    c.meshes[0].buffers->indexBuffer = &ic;
    size_t before = dev.liveResourceCount();
    kvReleaseAllMeshBuffers();
    EXPECT_EQ(order, (std::vector<char>{'a', 'b', 'c'}));
    // The three that go are the vertex buffers; the noting index buffers were not created by the
    // device and do not enter its count.
    EXPECT_EQ(dev.liveResourceCount(), before - 3);
    EXPECT_EQ(kvPreparedMeshCount(), 0u);
    for (Fixture* f : {&a, &b, &c}) EXPECT_EQ(f->meshes[0].buffers, nullptr);
    kvReleaseAllMeshBuffers(); // empty list: nothing
    EXPECT_EQ(kvPreparedMeshCount(), 0u);
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(KvMeshBuffers, ShutDownReleasesPreparedMeshesBeforeTheHeap) {
    Fixture f(1, false);
    kvPrepareMeshBuffers(&f.model, &f.meshes[0]);
    ASSERT_NE(f.meshes[0].buffers, nullptr);
    const size_t before = dev.liveResourceCount();
    kvFinalize();
    EXPECT_FALSE(kvHeapExists());
    // No record left pointing into the freed heap, no buffer left on the device.
    EXPECT_EQ(f.meshes[0].buffers, nullptr);
    // An empty list still has a head record, and its null mesh marks the end.
    EXPECT_EQ(kvMeshListHead()->mesh, nullptr);
    EXPECT_EQ(dev.liveResourceCount(), before - 1 - 9); // the mesh's, then the polygon buffers
    // A new heap starts with an empty list.
    kvCreateHeap();
    kvSetDevice(&dev);
    kvPrepareMeshBuffers(&f.model, &f.meshes[0]);
    EXPECT_EQ(kvPreparedMeshCount(), 1u);
    kvReleaseMeshBuffers(&f.meshes[0]);
}

// Preparing with no device still leaves a record, but one with a null vertexBuffer, and the draw
// then takes the polygon buffer path.
TEST_F(KvMeshBuffers, WithoutADeviceTheMeshIsExpandedAsUsual) {
    Fixture f(1, false);
    kvSetDevice(nullptr);
    kvPrepareMeshBuffers(&f.model, &f.meshes[0]);
    ASSERT_NE(f.meshes[0].buffers, nullptr);
    EXPECT_EQ(f.meshes[0].buffers->vertexBuffer, nullptr);
    // The device returns before the draw so that the draw is recorded; the mesh is not prepared
    // again.
    kvSetDevice(&dev);
    kvDrawModel(&f.model);
    auto draws = dev.callsOf(CallKind::DrawPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a[3], 0x42u); // from the polygon buffer of its row
    kvReleaseMeshBuffers(&f.meshes[0]);
}

} // namespace

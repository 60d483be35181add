/*
 * Checks the shared vertex buffers through a recording device: which byte range is locked, with
 * which flag, and which draws follow. An append locks space and notes a batch, an unlock ends the
 * write, and a later draw call turns the noted batches into device draws. The fixture creates the
 * buffers for each test and then clears the call log, so a test sees only the calls it causes
 * itself.
 */
#include <gtest/gtest.h>

#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/polygon_buffers.h"

using namespace host::gfx;

namespace {

class KvPolyBuff : public ::testing::Test {
protected:
    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
        dev.clearCalls();
    }
    // The buffers are released while the device is still registered; unregistering comes last,
    // before the device member is destroyed.
    void TearDown() override {
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    std::vector<RecordedCall> locks() const { return dev.callsOf(CallKind::LockVertexBuffer); }
    RecordingDevice dev;
};

TEST_F(KvPolyBuff, NineBuffersWithTheirLayouts) {
    struct Case {
        const char* name;
        uint32_t fvf, stride, capacity;
    } cases[] = {
        {"PolyBuff_QUAD", 0x144, 28, 8000},      {"PolyBuff_CS", 0x002, 12, 4000},
        {"PolyBuff_CS_N", 0x012, 24, 8000},      {"PolyBuff_CS_UVN", 0x102, 20, 12000},
        {"PolyBuff_CS_UVN_N", 0x112, 32, 24000}, {"PolyBuff_CS_D8", 0x042, 16, 4000},
        {"PolyBuff_CS_N_D8", 0x052, 28, 4000},   {"PolyBuff_CS_UVN_D8", 0x142, 24, 12000},
        {"PolyBuff_CS_UVN_N_D8", 0x152, 36, 32000},
    };
    // One index runs over both tables, so the cases must stand in the order of kvPolyBuffs and
    // have a row for every buffer.
    for (int i = 0; i < kvPolyBuffCount; ++i) {
        const PolyBuff& pb = kvPolyBuffs[i];
        EXPECT_STREQ(pb.name, cases[i].name);
        EXPECT_EQ(pb.vertexFormat, cases[i].fvf);
        EXPECT_EQ(pb.stride, cases[i].stride);
        EXPECT_EQ(fvfStride(cases[i].fvf), cases[i].stride);
        // The table counts vertices, the buffer counts bytes: 8000 x 28 = 224000 for the first
        // row.
        EXPECT_EQ(pb.capacity, cases[i].capacity * cases[i].stride);
        ASSERT_NE(pb.vertexBuffer, nullptr);
        EXPECT_EQ(pb.vertexBuffer->length(), pb.capacity);
    }
    EXPECT_NE(kvPrimVertexWork(), nullptr);
}

TEST_F(KvPolyBuff, StripAfterClearStartsOneStrideIn) {
    kvDevClear();
    PolyBuff* pb = &kvPolyBuffs[kvPolyBuffCS_D8];
    dev.clearCalls();
    kvPolyBuffBind(pb);
    void* p = kvPolyBuffAppendStrip(pb, 10, cull::CCW);
    ASSERT_NE(p, nullptr);
    kvPolyBuffUnlock(pb);
    auto l = locks();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].a[0], 16u);  // bytes 16..175
    EXPECT_EQ(l[0].a[1], 160u);
    EXPECT_EQ(l[0].a[2], lockflag::NoOverwrite);
    EXPECT_EQ(pb->batches[0].firstVertex, 1u);
    // A strip of n vertices holds n - 2 triangles, here 10 - 2.
    EXPECT_EQ(pb->batches[0].primitiveCount, 8u);
    kvPolyBuffDrawStrips(pb);
    auto draws = dev.callsOf(CallKind::DrawPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a[0], uint32_t(PrimitiveType::TriangleStrip));
    EXPECT_EQ(draws[0].a[1], 1u);
    EXPECT_EQ(draws[0].a[2], 8u);
    EXPECT_EQ(dev.getRenderState(RenderState::CullMode), cull::CCW);
    EXPECT_EQ(pb->batchCount, 0u);
}

TEST_F(KvPolyBuff, ListCountsAndExactFitRestarts) {
    PolyBuff* pb = &kvPolyBuffs[kvPolyBuffCS_D8]; // 4000 vertices
    kvPolyBuffAppendList(pb, 7, cull::None);
    kvPolyBuffUnlock(pb);
    // Seven vertices make two whole triangles; the seventh belongs to none.
    EXPECT_EQ(pb->batches[0].primitiveCount, 2u);
    kvPolyBuffDrawLists(pb);
    // Sets the free space to exactly what the next append needs, 3990 x 16 = 63840 bytes. Even so
    // the buffer restarts at offset 0.
    pb->free = 3990 * pb->stride;
    dev.clearCalls();
    kvPolyBuffAppendList(pb, 3990, cull::None);
    kvPolyBuffUnlock(pb);
    auto l = locks();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].a[0], 0u);
    EXPECT_EQ(l[0].a[2], lockflag::Discard);
    EXPECT_EQ(pb->batches[0].firstVertex, 0u);
}

TEST_F(KvPolyBuff, PendingBatchesAreDrawnBeforeAWrap) {
    PolyBuff* pb = &kvPolyBuffs[kvPolyBuffCS_N_D8]; // 4000 vertices
    kvPolyBuffBind(pb);
    kvPolyBuffAppendStrip(pb, 3000, cull::CW);
    kvPolyBuffUnlock(pb);
    dev.clearCalls();
    // Does not fit behind the first strip: the first strip is drawn while
    // its vertices are still in the buffer, then the buffer restarts.
    kvPolyBuffAppendStrip(pb, 1500, cull::CCW);
    kvPolyBuffUnlock(pb);
    ASSERT_GE(dev.calls().size(), 3u);
    EXPECT_EQ(dev.calls()[1].kind, CallKind::DrawPrimitive);
    // 3000 + 1500 vertices exceed 4000, so the pending strip of 3000 - 2 triangles goes out first.
    EXPECT_EQ(dev.calls()[1].a[2], 2998u);
    EXPECT_EQ(locks().back().a[2], lockflag::Discard);
    ASSERT_EQ(pb->batchCount, 1u);
    EXPECT_EQ(pb->batches[0].firstVertex, 0u);
    kvPolyBuffDrawStrips(pb);
    EXPECT_EQ(dev.count(CallKind::DrawPrimitive), 2u);
}

TEST_F(KvPolyBuff, ResetDiscardsAndReleaseFrees) {
    size_t live = dev.liveResourceCount();
    EXPECT_EQ(live, 9u);
    kvPolyBuffResetAll();
    auto l = locks();
    ASSERT_EQ(l.size(), 9u);
    for (const auto& c : l) {
        EXPECT_EQ(c.a[0], 0u);
        EXPECT_EQ(c.a[2], lockflag::Discard);
    }
    // TearDown releases again after this, so a second release must be harmless.
    kvDevReleasePolyBuffers();
    EXPECT_EQ(dev.liveResourceCount(), 0u);
    EXPECT_EQ(kvPrimVertexWork(), nullptr);
    kvPolyBuffResetAll(); // no buffers: skipped
    // The log was not cleared, so these are still the nine locks of the first reset.
    EXPECT_EQ(locks().size(), 9u);
}

} // namespace

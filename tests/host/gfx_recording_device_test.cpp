/*
 * Checks a device that turns each call into a log entry while still holding textures and state.
 * The tests make calls, then read the result back through calls(), the counters or the state
 * getters. Log and state are separate: dropping or not keeping entries leaves the state up to
 * date.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/gfx/recording_device.h"

using namespace host::gfx;

namespace {

TEST(GfxRecordingDevice, TextureLevelsKeepTheirBytes) {
    RecordingDevice dev;
    struct Case {
        Format format;
        uint32_t w, h, levels, expectLevels, lastPitch; // pitch of the smallest level, in bytes
    } cases[] = {{Format::A8R8G8B8, 8, 8, 0, 4, 4},  // 8, 4, 2, 1 texels wide
                 {Format::R5G6B5, 16, 4, 0, 5, 2},   // 16 .. 1 wide; height stops at 1
                 {Format::A4R4G4B4, 4, 4, 1, 1, 8},  // one level, 4 texels of 2 bytes
                 {Format::A1R5G5B5, 2, 2, 9, 2, 2}}; // chain capped at 2x2, 1x1
    for (const Case& c : cases) {
        Texture* t = dev.createTexture(c.w, c.h, c.levels, 0, c.format, pool::Managed);
        ASSERT_NE(t, nullptr);
        // Asking for 0 levels gives the full chain and asking for too many is cut to it: 8x8
        // halves through 4 and 2 to 1, so 4 levels, and the last pitch is 1 texel of 4 bytes.
        EXPECT_EQ(t->levelCount(), c.expectLevels);
        uint32_t last = c.expectLevels - 1;
        LockedRect r;
        ASSERT_TRUE(t->lock(last, &r));
        EXPECT_FALSE(t->lock(last, &r)); // already locked
        EXPECT_EQ(uint32_t(r.pitch), c.lastPitch);
        std::memset(r.bits, 0xAB, size_t(r.pitch) * t->levelHeight(last));
        EXPECT_TRUE(t->unlock(last));
        // The cast reaches the stored bytes without another lock, so the fill through r.bits is
        // checked by a second route.
        auto* mt = dynamic_cast<MemoryTexture*>(t);
        ASSERT_NE(mt, nullptr);
        for (uint8_t b : mt->levelBytes(last)) ASSERT_EQ(b, 0xAB);
        EXPECT_FALSE(t->lock(c.expectLevels, &r));
        t->release();
    }
    EXPECT_EQ(dev.createTexture(0, 4, 1, 0, Format::A8R8G8B8, pool::Managed), nullptr);
    EXPECT_EQ(dev.createTexture(4, 4, 1, 0, Format::D16, pool::Managed), nullptr);
    EXPECT_EQ(dev.liveResourceCount(), 0u);
    // Four textures from the table plus the two refused requests make 6: a create that returns
    // null is still logged.
    EXPECT_EQ(dev.count(CallKind::CreateTexture), 6u);
}

TEST(GfxRecordingDevice, LogsCallsWithTheirData) {
    RecordingDevice dev;
    Texture* t = dev.createTexture(4, 4, 1, 0, Format::A8R8G8B8, pool::Managed);
    dev.setTexture(0, t);
    dev.setRenderState(RenderState::ZFunc, cmp::Always);
    dev.setVertexShader(fvf::Xyz | fvf::Diffuse);
    struct V {
        float x, y, z;
        uint32_t c;
    } v[3] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}};
    dev.drawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(V));
    const auto& calls = dev.calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[1].kind, CallKind::SetTexture);
    EXPECT_EQ(calls[1].object, t);
    EXPECT_EQ(calls[2].toString(), "SetRenderState(23,8,0,0,0,0)");
    // The draw entry carries the vertex format set by the call before it, so it can be read
    // without searching back through the log.
    EXPECT_EQ(calls[4].a[3], 0x42u);
    ASSERT_EQ(calls[4].vertices.size(), sizeof v);
    EXPECT_EQ(std::memcmp(calls[4].vertices.data(), v, sizeof v), 0);
    t->release();
    // Texture 0 was still bound when its last reference went; the binding must read as null, not
    // as a dangling pointer.
    EXPECT_EQ(dev.getTexture(0), nullptr);
    EXPECT_TRUE(dev.beginScene());
    EXPECT_FALSE(dev.beginScene());
}

} // namespace

namespace {

// A long headless run keeps a bounded window of the latest calls, in order.
TEST(GfxRecordingDevice, LongRunKeepsABoundedWindowOfTheLatestCalls) {
    RecordingDevice dev;
    // More than twice the window, so entries must be dropped whatever size between one and two
    // windows the log has at the end.
    const uint32_t total = uint32_t(5 * RecordingDevice::kCallWindow + 123);
    for (uint32_t i = 0; i < total; ++i) dev.setRenderState(RenderState::AlphaRef, i);
    const auto& calls = dev.calls();
    ASSERT_GE(calls.size(), RecordingDevice::kCallWindow);
    EXPECT_LE(calls.size(), 2 * RecordingDevice::kCallWindow);
    EXPECT_EQ(dev.droppedCalls() + calls.size(), total);
    // The value set equals the call's number, which shows gaps and swaps. With 1000 calls and 300
    // kept, entry 0 must hold 700.
    for (size_t i = 0; i < calls.size(); ++i)
        ASSERT_EQ(calls[i].a[1], total - calls.size() + i) << "call " << i << " out of order";
    EXPECT_EQ(dev.getRenderState(RenderState::AlphaRef), total - 1);
}

} // namespace

TEST(GfxRecordingDevice, WithoutKeptCallsTheStateStillChanges) {
    host::gfx::RecordingDevice dev;
    dev.setKeepCalls(false);
    dev.setRenderState(host::gfx::RenderState::ZEnable, 0);
    dev.setRenderState(host::gfx::RenderState::CullMode, 1);
    EXPECT_TRUE(dev.calls().empty());
    EXPECT_EQ(dev.unkeptCalls(), 2u);
    EXPECT_EQ(dev.getRenderState(host::gfx::RenderState::CullMode), 1u);
    dev.setKeepCalls(true);
    dev.setRenderState(host::gfx::RenderState::ZEnable, 1);
    EXPECT_EQ(dev.calls().size(), 1u);
}

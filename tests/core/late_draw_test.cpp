#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/math/game_math.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

// What a callback entry saw of the drawing state when the flush ran it.
struct Seen {
    uint32_t argument;
    ColorF material;
    TexList* texlist;
    uint32_t drawControl;
    uint32_t srcBlend, destBlend, zFunc, zWrite;
};
std::vector<Seen> seen;
RecordingDevice* device;

void Record(uint32_t argument) {
    seen.push_back({argument, kvMaterialColor, DrawTexlist, kvDrawControl,
                    device->getRenderState(RenderState::SrcBlend), device->getRenderState(RenderState::DestBlend),
                    device->getRenderState(RenderState::ZFunc), device->getRenderState(RenderState::ZWriteEnable)});
}

int32_t bucketOf(const LateDrawEntry* target) {
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
            if (e == target) return b;
    return -1;
}

// The entry most recently linked: the one in no bucket before the call.
template <class Queue>
const LateDrawEntry* queued(Queue queue) {
    std::vector<const LateDrawEntry*> before;
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next) before.push_back(e);
    queue();
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
            if (std::find(before.begin(), before.end(), e) == before.end()) return e;
    return nullptr;
}

uint32_t firstVertexColour(const RecordedCall& c) {
    uint32_t colour = 0;
    if (c.vertices.size() >= 20) std::memcpy(&colour, c.vertices.data() + 16, 4);
    return colour;
}

class LateDraw : public ::testing::Test {
protected:
    void SetUp() override {
        device = &dev;
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 256);
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        kvModelDraw = ModelDrawState{};
        kvSetDrawControl(0);
        LogicPassesLeft = 0;
        ScreenScaleX = ScreenScaleY = 1.0f;
        SetLateDepthBias(0.0f);
        StageFogActive = 0;
        FogEmulationFlags = 0;
        SetTexlist(nullptr);
        InitLateDraw();
        seen.clear();
        dev.clearCalls();
    }
    void TearDown() override {
        LateSuspend = 0;
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    // The current matrix places things this far ahead of the camera.
    void at(float ahead) {
        kvLoadIdentity(nullptr);
        kvTranslate(nullptr, 0.0f, 0.0f, ahead);
    }
    size_t draws() const { return dev.count(CallKind::DrawPrimitiveUP) + dev.count(CallKind::DrawPrimitive); }

    RecordingDevice dev;
    Matrix stack[16];
    test_support::MatrixStackGuard stackGuard;
};

TEST_F(LateDraw, EntriesLandInTheirDepthBuckets) {
    struct Case {
        float depth;
        uint32_t flags;
        int32_t bucket;
        float stored;
    } cases[] = {
        {-100.0f, 0, 1956, -100.0f},
        {-100.0f, kLateZWrite, 1948, -100.0f},
        {5.0f, 0, 2046, 5.0f},            // behind the camera
        {-9000.0f, 0, 4, -9000.0f},
        {-19000.0f, 0, 3, -19000.0f},
        {-29000.0f, 0, 2, -29000.0f},
        {-39000.0f, 0, 1, -39000.0f},
        {-50000.0f, 0, 0, -50000.0f},
        {-2000.0f, 0, 56, -2000.0f},
    };
    for (const Case& c : cases) {
        at(-c.depth);
        const LateDrawEntry* m = queued([&] {
            static Model model{};
            LateDrawModel(&model, c.flags);
        });
        ASSERT_NE(m, nullptr) << c.depth;
        EXPECT_EQ(bucketOf(m), c.bucket) << c.depth;
        EXPECT_EQ(m->depth, c.stored) << c.depth;
    }
}

// While the fog emulation runs and the stage fog is off, an immediate draw
// (a model or a 2D rectangle) leaves an unfogged copy below everything else
// (bucket 0); fogged draws and draws without the emulation leave none, and
// the entries queued after a copy keep their own buckets.
TEST_F(LateDraw, FogEmulationCopiesAreForUnfoggedDrawsOnly) {
    static Model model{};
    const struct {
        uint32_t emulation;
        uint8_t fogOn;
        bool copied;
    } rows[] = {
        {kFogEmulationActive, 0, true},
        {kFogEmulationActive, 1, false},
        {kFogEmulationSetting, 0, false},
        {0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "emulation " << row.emulation << ", fog " << int{row.fogOn});
        InitLateDraw();
        FogEmulationFlags = row.emulation;
        StageFogActive = row.fogOn;
        SetLateDepthBias(0.0f);
        at(100.0f);
        const LateDrawEntry* modelCopy = queued([] { DrawModel(&model); });
        const LateDrawEntry* rectCopy = queued([] { DrawRect2D(10.0f, 10.0f, 50.0f, 30.0f, -100.0f, 0xFF204060); });
        EXPECT_EQ(modelCopy != nullptr, row.copied);
        EXPECT_EQ(rectCopy != nullptr, row.copied);
        if (modelCopy != nullptr) EXPECT_EQ(bucketOf(modelCopy), 0);
        if (rectCopy != nullptr) EXPECT_EQ(bucketOf(rectCopy), 0);
        EXPECT_EQ(FogEmulationFlags, row.emulation);
        EXPECT_EQ(LateDrawDepthBias, 0.0f);
        // What the frame queues next sorts by its own depth.
        FogEmulationFlags = 0;
        const LateDrawEntry* later = queued([] { LateDrawModel(&model, 0); });
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(bucketOf(later), 1956);
    }
    FogEmulationFlags = 0;
    StageFogActive = 0;
}

TEST_F(LateDraw, ScreenSpaceEntriesShiftOrSortAmongTheWorld) {
    const LateDrawEntry* top = queued([] { LateDrawRect2D(0, 0, 10, 10, 0.0f, 0xFFFFFFFF, 0); });
    EXPECT_EQ(bucketOf(top), kLateScreenBucket);
    EXPECT_EQ(top->depth, 12048.0f);
    const LateDrawEntry* among = queued([] { LateDrawRect2D(0, 0, 10, 10, -50.0f, 0xFFFFFFFF, 0); });
    EXPECT_EQ(bucketOf(among), 2006);
    EXPECT_EQ(among->depth, -50.0f);
    // A callback at the matrix's depth sorts like a 3D entry.
    at(100.0f);
    const LateDrawEntry* cb = queued([] { LateDrawCallback(Record, 1, kLateDepthFromMatrix, 0); });
    EXPECT_EQ(bucketOf(cb), 1956);

    // The shifted rectangle draws always on top at -1.0, the other at -50.0 with depth test.
    FlushLateDraw();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].zWrite, 1u); // callbacks draw with Z write and a strict test
    EXPECT_EQ(seen[0].zFunc, cmp::Less);
    EXPECT_EQ(dev.count(CallKind::DrawPrimitiveUP), 2u);
}

TEST_F(LateDraw, FlushRunsFarToNearAndEqualDepthsInQueuingOrder) {
    const float depths[] = {10.0f, 500.0f, 10.0f, 100.0f, 10.0f};
    for (uint32_t i = 0; i < 5; ++i) {
        at(depths[i]);
        LateDrawCallback(Record, i, kLateDepthFromMatrix, 0);
    }
    FlushLateDraw();
    ASSERT_EQ(seen.size(), 5u);
    const uint32_t order[] = {1, 3, 0, 2, 4};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[i].argument, order[i]) << i;
    EXPECT_EQ(LateSuspend, 1); // anything after the flush draws at once
}

TEST_F(LateDraw, EntriesDrawWithTheStateCapturedWhenQueued) {
    ManagedTexture tex;
    TexListEntry entry{"t", 0, &tex};
    TexList list{&entry, 1};
    SetTexlist(&list);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ColorF tint{0.0f, 0.5f, 0.25f, 0.125f};
    ApplyMaterialColor(&tint);
    kvSetDrawControl(0x20);
    at(100.0f);
    LateDrawCallback(Record, 1, kLateDepthFromMatrix, 0);
    LateDrawCallback(Record, 2, kLateDepthFromMatrix, kLateAltColor);

    // Everything changes before the flush.
    SetTexlist(nullptr);
    SetBlendMode(BlendSlot::Source, BlendFactor::DestAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::DestAlpha);
    ResetMaterial();
    kvSetDrawControl(0x4);
    FlushLateDraw();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].material.r, 0.5f);
    EXPECT_EQ(seen[0].material.b, 0.125f);
    EXPECT_EQ(seen[0].texlist, &list);
    EXPECT_EQ(seen[0].drawControl, 0x20u);
    EXPECT_EQ(seen[0].srcBlend, blend::SrcAlpha);
    EXPECT_EQ(seen[0].destBlend, blend::InvSrcAlpha);
    EXPECT_EQ(seen[1].material.r, 0.0f); // the alternate colour
    // Afterwards the library words are the ones before the flush.
    EXPECT_EQ(kvDrawControl, 0x4u);
    EXPECT_EQ(DrawTexlist, nullptr);
}

TEST_F(LateDraw, SuspendedQueueDrawsAtOnceAndFlushPaintsBlack) {
    SuspendLateDraw();
    LateDrawRect2D(10, 10, 20, 20, -5.0f, 0xFF00FF00, 0);
    ASSERT_EQ(dev.count(CallKind::DrawPrimitiveUP), 1u); // drawn at once
    EXPECT_EQ(firstVertexColour(dev.callsOf(CallKind::DrawPrimitiveUP)[0]), 0xFF00FF00u);
    at(100.0f);
    LateDrawCallback(Record, 7, kLateDepthFromMatrix, 0);
    EXPECT_EQ(seen.size(), 1u); // the callback too
    dev.clearCalls();
    FlushLateDraw();
    auto calls = dev.callsOf(CallKind::DrawPrimitiveUP);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(firstVertexColour(calls[0]), 0xFF000000u);
    EXPECT_EQ(LateSuspend, 1);

    // The lighter suspension draws at once but leaves the screen alone.
    ResetLateDraw();
    SuspendLateDrawAlt();
    dev.clearCalls();
    FlushLateDraw();
    EXPECT_EQ(draws(), 0u);
}

TEST_F(LateDraw, AFullBufferDrawsTheRestAtOnce) {
    while (late_alloca(4096)) {
    }
    while (late_alloca(32)) {
    }
    EXPECT_EQ(LateOverflowReported, 1);
    at(100.0f);
    LateDrawCallback(Record, 3, kLateDepthFromMatrix, 0);
    EXPECT_EQ(seen.size(), 1u);
    const float points[8] = {0, 0, 0, 10, 10, 0, 10, 10};
    const uint32_t colours[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    PolygonRecord rec{points, colours, nullptr, 4};
    LateDrawPolygon2D(&rec, 4, -10.0f, 0x2, 0);
    EXPECT_EQ(dev.count(CallKind::DrawPrimitiveUP), 1u);
    dev.clearCalls();
    FlushLateDraw();
    EXPECT_EQ(draws(), 0u); // nothing was left queued
    // The next frame queues again.
    ResetLateDraw();
    EXPECT_EQ(LateOverflowReported, 0);
    LateDrawCallback(Record, 4, kLateDepthFromMatrix, 0);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LateDraw, AReleasedQueueDrawsAtOnceUntilItIsMadeAgain) {
    // The program's end gives the buffer back to the library heap: whatever
    // draws after that must not write into it.
    at(100.0f);
    LateDrawCallback(Record, 5, kLateDepthFromMatrix, 0);
    EXPECT_TRUE(seen.empty());
    ReleaseLateDraw();
    EXPECT_EQ(late_alloca(32), nullptr);
    LateDrawCallback(Record, 6, kLateDepthFromMatrix, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].argument, 6u);
    FlushLateDraw(); // the entry queued before the release is gone with it
    EXPECT_EQ(seen.size(), 1u);
    InitLateDraw();
    LateDrawCallback(Record, 7, kLateDepthFromMatrix, 0);
    EXPECT_EQ(seen.size(), 1u);
    FlushLateDraw();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].argument, 7u);
}

TEST_F(LateDraw, QueuedListsCopyTheirArrays) {
    float points[8] = {0, 0, 0, 10, 10, 0, 10, 10};
    uint32_t colours[4] = {0xFF112233, 0xFF112233, 0xFF112233, 0xFF112233};
    PolygonRecord rec{points, colours, nullptr, 4};
    LateDrawPolygon2D(&rec, 4, -10.0f, 0x2, 0);
    colours[0] = 0xFFFFFFFF; // the caller reuses its arrays
    EXPECT_EQ(draws(), 0u);
    FlushLateDraw();
    auto calls = dev.callsOf(CallKind::DrawPrimitiveUP);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(firstVertexColour(calls[0]), 0xFF112233u);
}

// A list entry's copy holds exactly the points its draw reads: for 3D and
// 2D polygons their count (arrays of that size are all a caller owes).
TEST_F(LateDraw, PolygonCopiesHoldThePointsTheirDrawsRead) {
    auto colourAt = [](const RecordedCall& c, size_t stride, size_t colourOffset, size_t index) {
        uint32_t colour = 0;
        if (c.vertices.size() >= stride * (index + 1)) std::memcpy(&colour, c.vertices.data() + stride * index + colourOffset, 4);
        return colour;
    };
    std::vector<float> points3 = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    std::vector<uint32_t> colours3 = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    const PolygonRecord rec3{points3.data(), colours3.data(), nullptr, 4};
    at(100.0f);
    LateDrawPolygon3D(&rec3, 4, 0, 0);
    std::vector<float> points2 = {0, 0, 10, 0, 0, 10, 10, 10};
    std::vector<uint32_t> colours2 = {0xFF110000, 0xFF220000, 0xFF330000, 0xFF440000};
    const PolygonRecord rec2{points2.data(), colours2.data(), nullptr, 4};
    LateDrawPolygon2D(&rec2, 4, -10.0f, kPrimStrip, 0);
    for (uint32_t& c : colours3) c = 0; // the callers reuse their arrays
    for (uint32_t& c : colours2) c = 0;
    EXPECT_EQ(draws(), 0u);
    FlushLateDraw();
    const auto calls = dev.callsOf(CallKind::DrawPrimitiveUP);
    ASSERT_EQ(calls.size(), 2u); // the 3D polygon, then the screen strip (drawn last)
    ASSERT_EQ(calls[0].vertices.size(), 4u * 16u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(colourAt(calls[0], 16, 12, i), 0xFF000001u + static_cast<uint32_t>(i)) << i;
    ASSERT_EQ(calls[1].vertices.size(), 4u * 20u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(colourAt(calls[1], 20, 16, i), 0xFF000000u | 0x110000u * static_cast<uint32_t>(i + 1)) << i;
}

// The title logo: six pieces of the title sprite at the top centre, queued
// as screen sprites that sort after every ordinary one.
TEST_F(LateDraw, TheTitleLogoQueuesItsSixPieces) {
    DrawTitleLogo(); // no title list yet: nothing
    EXPECT_EQ(LateBucketFirst(kLateBucketCount - 1), nullptr);

    ManagedTexture texture {};
    TexListEntry entry {"title", 0, &texture};
    TexList list {&entry, 1};
    TitleTexlist = &list;
    DrawTitleLogo();
    EXPECT_EQ(DrawTexlist, &list);
    std::vector<uint32_t> frames;
    for (const LateDrawEntry* e = LateBucketFirst(kLateBucketCount - 1); e; e = e->next) {
        EXPECT_EQ(e->kind & kLateKindMask, kLateScreenSprite);
        EXPECT_EQ(e->depth, 22047.0f);
        frames.push_back(e->countOrFrame & 0x7FFF);
    }
    EXPECT_EQ(frames, (std::vector<uint32_t> {0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(TitleSprite.position.x, 320.0f);
    EXPECT_EQ(TitleSprite.position.y, 0.0f);
    EXPECT_EQ(TitleSprite.scaleX, 1.0f);
    TitleTexlist = nullptr;
    SetTexlist(nullptr);
}

TEST_F(LateDraw, NonFinalLogicPassQueuesNothing) {
    LogicPassesLeft = 2;
    LateDrawRect2D(0, 0, 10, 10, 0.0f, 0xFFFFFFFF, 0);
    LateDrawCallback(Record, 0, 0.0f, 0);
    LogicPassesLeft = 0;
    for (int32_t b = 0; b < kLateBucketCount; ++b) EXPECT_EQ(LateBucketFirst(b), nullptr);
    EXPECT_EQ(draws(), 0u);
}

TEST_F(LateDraw, DepthClampAndPresets) {
    SetDepthClamp(-5000.0f, 0.0f, -900.0f);
    EXPECT_EQ(DepthClamp[0], -5000.0f);
    EXPECT_EQ(DepthClamp[1], -1200.0f); // 0 or more keeps the default
    EXPECT_EQ(DepthClamp[2], -900.0f);
    ResetLateDraw();
    EXPECT_EQ(DepthClamp[0], -3000.0f);
    SetClampPreset(7);
    EXPECT_EQ(PresetClamp[0], -40000.0f);
    EXPECT_NE(PresetDepthHook, nullptr);
    SetClampPreset(4);
    EXPECT_EQ(PresetClamp[1], -1600.0f);
    EXPECT_EQ(PresetDepthHook, nullptr);
    EXPECT_EQ(PresetQueueFlags, kLateZWrite);
    EXPECT_EQ(PresetBiasOn, 1);
    SetClampPreset(0);
}

} // namespace

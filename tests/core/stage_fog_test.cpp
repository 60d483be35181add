/*
 * Checks stage fog on a recording device, both the device's own fog and its emulation by stacked
 * translucent layers. ApplyStageFog turns the current stage's range into a fog table and rebuilds
 * it only when the range changes, while FogOn and FogOff keep a switch of their own beside the
 * device state. For the emulation, layers go into the late draw queue and a flush draws them
 * between a begin and an end call that exchange the clip planes. The fog settings are globals, so
 * the fixture sets them before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/fog.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/registry.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

class StageFogTest : public ::testing::Test {
protected:
    void SetUp() override {
        CtrlFlags[0] = 0;
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 256);
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        kvModelDraw = ModelDrawState{};
        kvDevInitFog();
        LogicPassesLeft = 0;
        ScreenScaleX = ScreenScaleY = 1.0f;
        StageFogActive = 0;
        FogEmulationFlags = 0;
        FogLayerCount = 32;
        // Stored ranges are negative, so these positive values match none of them and the first
        // use has to build the table.
        FogTableRange[0] = FogTableRange[1] = 65535.0f;
        CurrentStageFog = StageFog{300.0f, 2000.0f, 0xFF406080, 1};
        InitLateDraw();
        dev.clearCalls();
    }
    void TearDown() override {
        LateSuspend = 0;
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    // Counts writes of the FogStart state, which building a fog table causes. This lets a test
    // tell a rebuild from a call that found the table already right.
    int fogStartSets() const {
        int n = 0;
        for (const RecordedCall& c : dev.callsOf(CallKind::SetRenderState))
            n += c.a[0] == static_cast<uint32_t>(RenderState::FogStart);
        return n;
    }
    RecordingDevice dev;
    Matrix stack[16];
    test_support::MatrixStackGuard stackGuard;
};

TEST_F(StageFogTest, StageRangeBuildsTheTableOnceWhateverItsSign) {
    float expected[kFogTableSize];
    // The reference table is built directly from the negative range. That also writes FogStart, so
    // the record is cleared before counting begins.
    kvBuildFogTable(expected, -300.0f, -2000.0f);
    dev.clearCalls();
    for (const float nearZ : {300.0f, -300.0f}) {
        CurrentStageFog.nearZ = nearZ;
        EXPECT_EQ(ApplyStageFog(), 1);
        EXPECT_EQ(FogTableRange[0], -300.0f);
        EXPECT_EQ(FogTableRange[1], -2000.0f);
        EXPECT_EQ(std::memcmp(StageFogTable, expected, sizeof expected), 0);
    }
    // Built by the first call only: once for the density word, once for the table.
    EXPECT_EQ(fogStartSets(), 2);
    // The stage colour 0xFF406080 reaches the device without its alpha byte.
    EXPECT_EQ(dev.getRenderState(RenderState::FogColor), 0x406080u);
}

TEST_F(StageFogTest, FogOnAndOff) {
    // Two things are checked separately throughout: the StageFogActive switch, which records that
    // fog is wanted, and the device state, which can stay off while the switch is on.
    FogOn();
    EXPECT_EQ(StageFogActive, 1);
    EXPECT_EQ(dev.getRenderState(RenderState::FogEnable), 1u);
    FogOff();
    EXPECT_EQ(StageFogActive, 0);
    EXPECT_EQ(dev.getRenderState(RenderState::FogEnable), 0u);

    // The emulation asked for in the settings keeps the device fog off.
    FogEmulationFlags = kFogEmulationSetting;
    FogOn();
    EXPECT_EQ(StageFogActive, 1);
    EXPECT_EQ(dev.getRenderState(RenderState::FogEnable), 0u);

    // A logic pass that is not the frame's last changes nothing.
    LogicPassesLeft = 1;
    FogOff();
    EXPECT_EQ(StageFogActive, 1);
    LogicPassesLeft = 0;
}

TEST_F(StageFogTest, NoFogModeResetsTheTableAndKeepsTheSwitch) {
    FogOn();
    ASSERT_EQ(dev.getRenderState(RenderState::FogEnable), 1u);
    // The low byte of 0x100 is 0, which means no fog even though the whole value is not zero.
    CurrentStageFog.mode = 0x100; // only the low byte counts
    FogOn();
    EXPECT_EQ(StageFogActive, 1);
    EXPECT_EQ(dev.getRenderState(RenderState::FogEnable), 0u);
    EXPECT_EQ(FogTableRange[0], -65535.0f);
    for (float v : StageFogTable) EXPECT_EQ(v, 0.0f);
    // Already reset: a second reset builds nothing.
    dev.clearCalls();
    ResetFogTable();
    EXPECT_EQ(fogStartSets(), 0);
}

TEST_F(StageFogTest, EmulationLayersLieBetweenNearAndFar) {
    // The 1900 units between near and far make 32 steps of 59.375. The layer after the farthest is
    // two steps nearer, -2000 + 118.75 = -1881.25, and the remaining 30 steps end exactly at -100.
    CurrentStageFog = StageFog{-100.0f, -2000.0f, 0x00123456, 1};
    DrawFogEmulationLayers(0);
    std::vector<float> depths;
    for (int32_t b = 0; b < kLateBucketCount; ++b)
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next)
            if ((e->kind & kLateKindMask) == kLateRect2D) depths.push_back(e->depth);
    ASSERT_EQ(depths.size(), 32u);
    // Depths are negative in front of the camera, so ascending order puts the farthest first.
    std::sort(depths.begin(), depths.end());
    EXPECT_EQ(depths[0], -2000.0f);
    EXPECT_EQ(depths[1], -1881.25f);
    EXPECT_EQ(depths[31], -100.0f);

    // Drawn farthest first, each layer 0x07F80000 thinner than the one behind.
    FlushLateDraw();
    std::vector<uint32_t> colours;
    for (const RecordedCall& c : dev.callsOf(CallKind::DrawPrimitiveUP)) {
        uint32_t colour = 0;
        ASSERT_GE(c.vertices.size(), 20u);
        std::memcpy(&colour, c.vertices.data() + 16, 4);
        colours.push_back(colour);
    }
    // Alpha keeps fractional bits below its top byte: 0xFF000000 - 0x07F80000 = 0xF7080000, so the
    // second layer shows F7, and after 31 steps 0x07F80000 is left, so the nearest shows 07. The
    // colour itself stays 123456.
    ASSERT_EQ(colours.size(), 32u);
    EXPECT_EQ(colours[0], 0xFF123456u);
    EXPECT_EQ(colours[1], 0xF7123456u);
    EXPECT_EQ(colours[31], 0x07123456u);
}

TEST_F(StageFogTest, FrameFlushSwitchesClipPairsOnlyWhileEmulating) {
    // Pair A is the normal clip range and pair B the one used during the emulated flush. Different
    // numbers in each make a switch visible.
    FogEmulationRangeA[0] = -2.0f, FogEmulationRangeA[1] = -3000.0f;
    FogEmulationRangeB[0] = -5.0f, FogEmulationRangeB[1] = -60000.0f;
    SetNearFarPlanes(-2.0f, -3000.0f);
    FogEmulationFlags = kFogEmulationSetting; // not armed by the level
    FogOn();
    // With only the setting present this must neither change the planes nor queue a layer.
    BeginFogEmulationFlush();
    EXPECT_EQ(FarPlane, -3000.0f);
    for (int32_t b = 0; b < kLateBucketCount; ++b) EXPECT_EQ(LateBucketFirst(b), nullptr) << b;

    FogEmulationFlags = kFogEmulationActive;
    BeginFogEmulationFlush();
    EXPECT_EQ(NearPlane, -5.0f);
    EXPECT_EQ(FarPlane, -60000.0f);
    // The flush belongs between begin and end: begin selects pair B, and end goes back to pair A.
    FlushLateDraw();
    EndFogEmulationFlush();
    EXPECT_EQ(NearPlane, -2.0f);
    EXPECT_EQ(FarPlane, -3000.0f);
    EXPECT_EQ(StageFogActive, 1); // the flush ends in the state it found
    // TearDown does not reset this flag, so it is cleared here for tests outside the fixture.
    FogEmulationFlags = 0;
}

} // namespace

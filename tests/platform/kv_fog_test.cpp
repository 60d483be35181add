#include <gtest/gtest.h>

#include "support/gl_test_window.h"

#include <SDL.h>

#include <bit>
#include <memory>
#include <vector>

#include "host/gfx/gl_device.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/fog.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/primitives.h"
#include "platform/kv/registry.h"

using namespace host::gfx;

namespace {

float stateFloat(const Device& d, RenderState s) { return std::bit_cast<float>(d.getRenderState(s)); }

int setCount(const RecordingDevice& d, RenderState s) {
    int n = 0;
    for (const RecordedCall& c : d.callsOf(CallKind::SetRenderState)) n += c.a[0] == static_cast<uint32_t>(s);
    return n;
}

class KvFog : public ::testing::Test {
protected:
    void SetUp() override {
        CtrlFlags[0] = 0;
        kvSetDevice(&dev);
        kvDevInitFog();
    }
    void TearDown() override { kvSetDevice(nullptr); }
    RecordingDevice dev;
};

TEST_F(KvFog, DensityWordsPlaceTheScale) {
    const struct {
        float nearZ, farZ;
        uint32_t word;
    } cases[] = {
        {-70000.0f, -80000.0f, 0x8010}, // beyond every reachable depth
        {-100.0f, -1000.0f, 0xFA09},    // 1000 = 0.9765625 x 2^10
        {-10.0f, -256.0f, 0x8008},      // 256 = 0.5 x 2^9
    };
    for (const auto& c : cases) EXPECT_EQ(kvFogDensityWord(c.nearZ, c.farZ), c.word) << c.farZ;
    // A word puts the scale's far end (entry 0) at the far distance it was
    // built from, each group of 16 halving it: not at half of it.
    kvDevSetFogDensity(0xFA09);
    EXPECT_FLOAT_EQ(kvFogDepth(0), 1000.0f);
    EXPECT_FLOAT_EQ(kvFogDepth(16), 500.0f);
    kvDevSetFogDensity(0x8008);
    EXPECT_FLOAT_EQ(kvFogDepth(0), 256.0f);
    EXPECT_FLOAT_EQ(kvFogDepth(127), 256.0f / 248.0f);
    // 0x8010 is 0.5 x 2^17: its far end lies past every depth the scale holds.
    kvDevSetFogDensity(0x8010);
    EXPECT_FLOAT_EQ(kvFogDepth(0), 65536.0f);
    EXPECT_FLOAT_EQ(kvFogDepth(16), 32768.0f);
}

TEST_F(KvFog, TablesForTheResetAndForAStageRange) {
    float table[kFogTableSize];
    kvBuildFogTable(table, -65535.0f, -65535.0f);
    for (int i = 0; i < kFogTableSize; ++i) EXPECT_EQ(table[i], 0.0f) << i;

    kvBuildFogTable(table, -100.0f, -1000.0f);
    EXPECT_EQ(table[0], 1.0f);
    for (int i = 1; i < kFogTableSize; ++i) EXPECT_LE(table[i], table[i - 1]) << i;
    // Entry 51 stands for depth 1000 / 9.875, still beyond 100; entry 52 for 100.
    EXPECT_GT(table[51], 0.0f);
    for (int i = 52; i < kFogTableSize; ++i) EXPECT_EQ(table[i], 0.0f) << i;
    EXPECT_NEAR(table[16], (500.0f - 100.0f) / 900.0f, 1e-6f); // depth 500 of 100..1000
}

TEST_F(KvFog, RampOfATableBecomesLinearFog) {
    kvDevSetFogDensity(0x8010);
    float table[kFogTableSize] = {};
    for (int i = 0; i < 10; ++i) table[i] = 1.0f;
    for (int i = 10; i <= 40; ++i) table[i] = 1.0f - (i - 9) / 32.0f;
    kvSetFogTable(table);
    const KvFogState& s = kvGetFogState();
    EXPECT_EQ(s.farIndex, 10);
    EXPECT_EQ(s.nearIndex, 41);
    // Depth 65536 / 1.625 at entry 10, 65536 / 6.25 at entry 41; the ramp
    // falls 0.96875 between them and is extrapolated to 0 and to 1.
    const float dF = 65536.0f / 1.625f, dN = 65536.0f / 6.25f, slope = (dF - dN) / 0.96875f;
    EXPECT_NEAR(s.start, dN, 0.01f);
    EXPECT_NEAR(s.end, dF + 0.03125f * slope, 0.05f);
    EXPECT_EQ(dev.getRenderState(RenderState::FogTableMode), fog::Linear);
    EXPECT_FLOAT_EQ(stateFloat(dev, RenderState::FogStart), s.start);
    EXPECT_FLOAT_EQ(stateFloat(dev, RenderState::FogEnd), s.end);

    // Tables that do not fall from near 1.0 go by their near value alone.
    const struct {
        float value;
        float start, end;
    } flat[] = {{0.0f, 65534.0f, 65535.0f}, {0.5f, 0.0f, 32767.0f}, {0.3f, 0.0f, 100.0f}, {0.7f, 0.0f, 100.0f}};
    for (const auto& f : flat) {
        float t[kFogTableSize];
        for (float& v : t) v = f.value;
        kvSetFogTable(t);
        EXPECT_EQ(s.farIndex, 0) << f.value;
        EXPECT_EQ(s.nearIndex, f.value == 0.0f ? 1 : 127) << f.value;
        EXPECT_EQ(s.start, f.start) << f.value;
        EXPECT_EQ(s.end, f.end) << f.value;
    }
}

TEST_F(KvFog, SwitchesAndColourSetTheDeviceOnlyOnChange) {
    dev.clearCalls();
    kvEnableFog();
    kvEnableFog();
    EXPECT_EQ(setCount(dev, RenderState::FogEnable), 1);
    EXPECT_EQ(dev.getRenderState(RenderState::FogEnable), 1u);
    kvSetFogColor(0x80FF0000);
    kvSetFogColor(0x00FF0000); // the alpha byte is no part of the colour
    EXPECT_EQ(setCount(dev, RenderState::FogColor), 1);
    EXPECT_EQ(dev.getRenderState(RenderState::FogColor), 0xFF0000u);
    kvDisableFog();
    kvDisableFog();
    EXPECT_EQ(setCount(dev, RenderState::FogEnable), 2);
    EXPECT_EQ(dev.getRenderState(RenderState::FogEnable), 0u);
}

TEST_F(KvFog, RegistryFlagKeepsTheDeviceFogOff) {
    CtrlFlags[0] = 0x20;
    kvDevInitFog();
    dev.clearCalls();
    kvEnableFog();
    kvSetFogColor(0x123456);
    float table[kFogTableSize];
    kvBuildFogTable(table, -100.0f, -1000.0f);
    kvSetFogTable(table);
    EXPECT_TRUE(dev.callsOf(CallKind::SetRenderState).empty());
    EXPECT_EQ(kvGetFogState().enabled, 1u); // the switch still keeps its state
    CtrlFlags[0] = 0;
}

// Red quads at three depths under blue fog built for 100..1000: each shows
// the linear fog of its depth.
TEST(KvFogPixels, LinearFogColourAtNearMiddleAndFar) {
    constexpr uint32_t kW = 128, kH = 96;
    SDL_Window* window = test_support::createGlTestWindow("fog pixels", kW, kH);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::unique_ptr<GlDevice> dev = GlDevice::create(window, kW, kH);
    ASSERT_NE(dev, nullptr) << "no OpenGL 3.3 core context";
    kvSetDevice(dev.get());
    CtrlFlags[0] = 0;
    kvDevCreatePolyBuffers(nullptr, 256);
    kvDevSetDefaultRenderStates();
    kvDevSetDefaultTextureStates();
    kvDevInitFog();
    Matrix stack[8];
    kvInitMatrixStack(stack, 8, 0);
    kvLoadIdentity(nullptr);
    kvDevSetProjection(1.5707964f, 1.0f, 1000.0f);
    dev->setRenderState(RenderState::Lighting, 0);
    dev->setRenderState(RenderState::ZEnable, 0);

    float table[kFogTableSize];
    kvBuildFogTable(table, -100.0f, -1000.0f);
    kvSetFogTable(table);
    kvSetFogColor(0x0000FF);
    kvEnableFog();
    // The stage asked for fog from 100 to 1000: no fog at 100, full at 1000.
    const KvFogState& s = kvGetFogState();
    ASSERT_NEAR(s.start, 100.0f, 0.05f);
    ASSERT_NEAR(s.end, 1000.0f, 0.5f);

    dev->beginScene();
    dev->clear(clearflag::Target, 0xFF000000, 1.0f, 0);
    const float depths[3] = {100.0f, 275.0f, 450.0f};
    for (int q = 0; q < 3; ++q) {
        // A quad a third of the screen wide, centred on screen column 24 + 40 q.
        const float d = depths[q], cx = (24.0f + 40.0f * q - 64.0f) / 64.0f * d, h = 0.25f * d, w = 0.2f * d;
        const StripVertex3D v[4] = {{cx - w, -h, d, 0, 0, 0xFFFF0000},
                                    {cx + w, -h, d, 0, 0, 0xFFFF0000},
                                    {cx - w, h, d, 0, 0, 0xFFFF0000},
                                    {cx + w, h, d, 0, 0, 0xFFFF0000}};
        kvDrawStrip3D(v, 4, 0);
    }
    dev->endScene();
    std::vector<uint32_t> image(kW * kH);
    ASSERT_TRUE(dev->readPixels(0, 0, kW, kH, image.data()));
    for (int q = 0; q < 3; ++q) {
        const float f = (s.end - depths[q]) / (s.end - s.start); // share of the quad's own colour
        const uint32_t p = image[48 * kW + 24 + 40 * q];
        EXPECT_NEAR(int((p >> 16) & 255), 255.0f * f, 3) << q;
        EXPECT_NEAR(int(p & 255), 255.0f * (1.0f - f), 3) << q;
    }

    kvDisableFog();
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
    dev.reset();
    SDL_DestroyWindow(window);
}

} // namespace

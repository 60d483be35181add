/*
 * Drives the library's device layer against a recording device and checks the calls and states
 * that reach it. One fixture installs the recorder directly, so tests can compare exact call
 * sequences for blending, culling, scenes, the background and the transforms. The other runs the
 * real set-up, mostly over scripted adapters whose create function hands back a recorder, and
 * checks the chosen formats, defaults and failures. The layer keeps its device and settings in
 * globals, so the fixtures reset them after a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/env.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/device_setup.h"
#include "platform/kv/display.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/timer.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

class KvDevice : public ::testing::Test {
protected:
    void SetUp() override {
        kvSetDevice(&dev);
        dev.clearCalls();
    }
    void TearDown() override { kvSetDevice(nullptr); }
    // State and value of the recorded render state calls in call order, so a test can catch
    // missing, extra or swapped calls.
    std::vector<std::pair<uint32_t, uint32_t>> renderStates() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto& c : dev.callsOf(CallKind::SetRenderState)) out.emplace_back(c.a[0], c.a[1]);
        return out;
    }
    RecordingDevice dev;
};

using RS = std::pair<uint32_t, uint32_t>;
constexpr uint32_t kSrc = uint32_t(RenderState::SrcBlend), kDst = uint32_t(RenderState::DestBlend);

TEST_F(KvDevice, BlendModes) {
    // A pair factor sets both blend states whichever slot is named, source first; a plain factor
    // such as DestAlpha sets its own slot.
    kvSetBlendMode(BlendSlot::Destination, BlendFactor::PairInvSrcAlpha);
    auto a = renderStates();
    dev.clearCalls();
    kvSetBlendMode(BlendSlot::Source, BlendFactor::PairInvSrcAlpha);
    EXPECT_EQ(a, renderStates());
    EXPECT_EQ(a, (std::vector<RS>{{kSrc, blend::InvSrcAlpha}, {kDst, blend::SrcAlpha}}));
    dev.clearCalls();
    kvSetBlendMode(BlendSlot::Destination, BlendFactor::PairSrcAlpha);
    kvSetBlendMode(BlendSlot::Source, BlendFactor::DestAlpha);
    kvSetBlendMode(BlendSlot::Destination, BlendFactor::Zero);
    kvSetBlendMode(BlendSlot::Destination, BlendFactorNumbered(12)); // out of the table: nothing
    EXPECT_EQ(renderStates(), (std::vector<RS>{{kSrc, blend::SrcAlpha},
                                               {kDst, blend::InvSrcAlpha},
                                               {kSrc, blend::DestAlpha},
                                               {kDst, blend::Zero}}));
}

TEST_F(KvDevice, SmallSetters) {
    kvSetZCompare(9);  // low 3 bits: 1, less
    kvSetZCompare(7);
    kvSetCullMode(1);  // nothing
    kvSetCullMode(0);
    kvSetCullMode(2);
    kvSetCullMode(3);
    kvSetZWrite(0);
    kvSetAlphaBlendEnable(1);
    constexpr uint32_t zf = uint32_t(RenderState::ZFunc), cm = uint32_t(RenderState::CullMode);
    // Eight setters but seven calls: cull mode 1 sends nothing, while 0, 2 and 3 give None, CCW
    // and CW.
    EXPECT_EQ(renderStates(), (std::vector<RS>{{zf, cmp::Less},
                                               {zf, cmp::Always},
                                               {cm, cull::None},
                                               {cm, cull::CCW},
                                               {cm, cull::CW},
                                               {uint32_t(RenderState::ZWriteEnable), 0},
                                               {uint32_t(RenderState::AlphaBlendEnable), 1}}));
}

TEST_F(KvDevice, AlphaModes) {
    // Mode 0 is opaque with alpha from the second argument, 1 blends with the first argument's
    // alpha, 2 blends with the product of both and sets the alpha reference to 16.
    struct Case {
        uint32_t mode, blendOn, op, ref;
    } cases[] = {{0, 0, top::SelectArg2, 0}, {1, 1, top::SelectArg1, 0}, {2, 1, top::Modulate, 16}};
    for (const Case& c : cases) {
        kvSetAlphaMode(c.mode);
        EXPECT_EQ(dev.getRenderState(RenderState::AlphaBlendEnable), c.blendOn);
        EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::AlphaOp), c.op);
        EXPECT_EQ(dev.getRenderState(RenderState::AlphaRef), c.ref);
    }
    dev.clearCalls();
    kvSetAlphaMode(3);
    EXPECT_TRUE(dev.calls().empty());
    kvSetPrimitiveAlpha(1);
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::AlphaOp), top::Modulate);
    kvSet2DStates();
    EXPECT_EQ(dev.getRenderState(RenderState::Lighting), 0u);
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::MinFilter), texf::Point);
    kvResetTextureFilter();
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::MinFilter), texf::Linear);
}

TEST_F(KvDevice, EnvironmentTransform) {
    kvDevEnableEnvTransform();
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::TexCoordIndex), tci::CameraSpaceNormal);
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::TextureTransformFlags), ttff::Count2);
    Mat4 m = dev.getTransform(TransformType::Texture0);
    // The normal's x runs from -1 to 1; scaled by -0.5 and moved by 0.5 it becomes a texture
    // coordinate, so -1 gives 1 and 1 gives 0.
    EXPECT_EQ(m.m[0], -0.5f);
    EXPECT_EQ(m.m[12], 0.5f);
    kvDevDisableEnvTransform();
    EXPECT_EQ(dev.getTransform(TransformType::Texture0), Mat4::identity());
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::TexCoordIndex), 0u);
}

TEST_F(KvDevice, SceneBracketRunsOnce) {
    kvDevBeginScene();
    // The library remembers that a scene is open, so a repeated begin or end does not reach the
    // device.
    kvDevBeginScene();
    EXPECT_EQ(dev.count(CallKind::BeginScene), 1u);
    EXPECT_TRUE(kvDevInScene());
    // Begin scene leaves the standard alpha blend factors.
    EXPECT_EQ(dev.getRenderState(RenderState::SrcBlend), blend::SrcAlpha);
    EXPECT_EQ(dev.getRenderState(RenderState::DestBlend), blend::InvSrcAlpha);
    kvDevEndScene();
    kvDevEndScene();
    EXPECT_EQ(dev.count(CallKind::EndScene), 1u);
}

// The background fan unbinds the texture through the texture manager: a
// texture bound in the last frame must reach the device again after it.
TEST_F(KvDevice, BackgroundPolygonGoesThroughTheTextureManager) {
    kvDevCreatePolyBuffers(nullptr, 16);
    // Starts with no remembered binding, so the bind below cannot be taken for a repeat.
    kvResetTextureBinding();
    Texture* image = dev.createTexture(4, 4, 1, 0, Format::A8R8G8B8, pool::Managed);
    ManagedTexture t;
    t.globalIndex = 7;
    t.deviceTexture = image;
    kvBindTexture(&t);
    ASSERT_EQ(dev.getTexture(0), image);
    kvSetClearColor(0xFF102030, 0xFF405060, 0xFF708090);
    kvSetAlphaMode(2); // modulated alpha left over from the last frame
    dev.clearCalls();

    kvDevBeginScene();
    auto fans = dev.callsOf(CallKind::DrawPrimitiveUP);
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0].a[0], uint32_t(PrimitiveType::TriangleFan));
    EXPECT_EQ(fans[0].a[1], 2u);
    // Mirrors the bytes of a drawn vertex: four floats and a colour, 20 bytes, so four vertices
    // fill 80. The size is checked before the copy, which could otherwise read past the recorded
    // data.
    struct V {
        float x, y, z, rhw;
        uint32_t c;
    } v[4];
    ASSERT_EQ(fans[0].vertices.size(), sizeof v);
    std::memcpy(v, fans[0].vertices.data(), sizeof v);
    // Pixel centres, as every 2D primitive.
    EXPECT_EQ(v[0].x, 0.5f);
    EXPECT_EQ(v[2].x, BackgroundQuad.corners[2].x + 0.5f);
    EXPECT_EQ(v[2].y, BackgroundQuad.corners[2].y + 0.5f);
    EXPECT_EQ(v[1].c, 0xFF405060u);
    EXPECT_EQ(v[3].c, 0xFF708090u);
    EXPECT_EQ(dev.getTexture(0), nullptr);
    EXPECT_EQ(kvGetBoundTextureIndex(), -1);
    // Opaque: blending off and the alpha taken from the vertex colour.
    EXPECT_EQ(dev.getRenderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::AlphaOp), top::SelectArg2);

    kvBindTexture(&t);
    EXPECT_EQ(dev.getTexture(0), image);
    kvDevEndScene();
    // Unbinds before the release, so the manager does not go on holding a texture that is gone.
    // The clear colour is global and goes back to zero for later tests.
    kvUnbindTexture();
    image->release();
    kvSetClearColor(0, 0, 0);
    kvDevReleasePolyBuffers();
}

TEST_F(KvDevice, ProjectionAndWorld) {
    Matrix stack[4];
    test_support::MatrixStackGuard stackGuard;
    kvInitMatrixStack(stack, 4, 0);
    ViewRecord rec;
    kvInitCameraRecord(&rec);
    rec.position = {0, 0, 10};
    kvApplyCameraRecord(&rec);
    Mat4 p = dev.getTransform(TransformType::Projection);
    // 640x480, about 60 degrees across: y scale = 1 / tan(fovy / 2).
    float ys = 1.0f / (std::tan(10922 * kvAngleToRadians / 2) / (640.0f / 480.0f));
    // With half the angle near 30 degrees, tan is 0.577; over 4/3 it is 0.433, so ys is about
    // 2.309 and m[0] about 1.732. The minus on m[5] turns y over.
    EXPECT_NEAR(p.m[0], ys / (640.0f / 480.0f), 1e-4f);
    EXPECT_NEAR(p.m[5], -ys, 1e-4f);
    // This is far / (far - near) with near 1 and far 60000; m[11] = 1 puts the view depth into w
    // for the divide.
    EXPECT_NEAR(p.m[10], 60000.0f / 59999.0f, 1e-6f);
    EXPECT_EQ(p.m[11], 1.0f);
    EXPECT_EQ(dev.getTransform(TransformType::View), kvToDeviceMatrix(stack[0]));

    // The device's world x view equals the library's current matrix.
    kvPushMatrixDup();
    // A null matrix means the current one, here the copy just pushed, so the camera matrix below
    // it stays whole.
    kvTranslate(nullptr, 3, 4, 5);
    kvRotateY(nullptr, 3000);
    // The stack holds world and view already multiplied, so the update has to take the view out
    // again before the world matrix can go to the device.
    kvDevUpdateWorldMatrices();
    kvDevSetWorldTransform();
    Matrix wv;
    kvMatrixProduct(&wv, &kvDevWorldMatrix, &kvDevViewMatrix);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(wv.m[i], kvMatrixStack.current->m[i], 1e-4f);
    EXPECT_EQ(dev.getTransform(TransformType::World), kvToDeviceMatrix(kvDevWorldMatrix));
    kvDevResetWorldTransform();
    EXPECT_EQ(dev.getTransform(TransformType::World), Mat4::identity());
}

// Set-up against scripted adapters.
struct FakeAdapter {
    std::vector<Format> modeFormats;
    std::vector<Format> acceptedDepths;
    std::vector<Format>* triedDisplay;
    Adapter make() const {
        Adapter a;
        for (Format f : modeFormats) a.modes.push_back({640, 480, 60, f});
        a.modes.push_back({800, 600, 60, Format::A8R8G8B8}); // another size: ignored
        a.hasDeviceType = [](DeviceType t) { return t == DeviceType::Hal; };
        // The pointer is copied to a local so that the lambda holds it rather than this; the
        // vector it points to must outlive the calls.
        auto tried = triedDisplay;
        a.checkDeviceType = [tried](DeviceType, Format f, bool) {
            tried->push_back(f);
            return true;
        };
        auto depths = acceptedDepths;
        a.checkDepthFormat = [depths](DeviceType, Format, Format d) {
            for (Format x : depths)
                if (x == d) return true;
            return false;
        };
        // Gives back a recorder the size of the back buffer, so the set-up runs through with no
        // graphics hardware.
        a.create = [](DeviceType, uint32_t, const PresentParameters& pp) -> std::unique_ptr<Device> {
            return std::make_unique<RecordingDevice>(pp.backBufferWidth, pp.backBufferHeight);
        };
        return a;
    }
};

class KvDeviceCreation : public ::testing::Test {
protected:
    // The adapter wish and the set-up record are globals; without this reset a full-screen or
    // second-adapter wish would leak into the next test.
    void TearDown() override {
        kvReleaseDeviceResources();
        kvDevSetAdapterWish(0);
        kvDeviceSetup = KvDeviceSetup{};
    }
};

TEST_F(KvDeviceCreation, FormatOrderDepthAndStencil) {
    std::vector<Format> tried;
    // R5G6B5 comes first in the mode list, yet X8R8G8B8 must be tried first: the order is the
    // library's, not the adapter's.
    FakeAdapter fa{{Format::R5G6B5, Format::X8R8G8B8}, {Format::D16}, &tried};
    std::vector<Adapter> list;
    list.push_back(fa.make());
    kvDevSetAdapters(std::move(list));
    kvDevSetAdapterWish(1); // no second adapter: falls back to 0
    kvSetFrameInterval(3);
    kvDevSetupDevice();
    EXPECT_EQ(kvFrameTimer.frameInterval, 1); // the set-up starts at 60 frames a second
    ASSERT_NE(kvGetDevice(), nullptr);
    EXPECT_EQ(kvDevAdapterOrdinal(), 0u);
    EXPECT_EQ(tried.front(), Format::X8R8G8B8);
    EXPECT_EQ(kvDevDisplayFormat(), Format::X8R8G8B8);
    EXPECT_EQ(kvDevDepthFormat(), Format::D16);
    EXPECT_EQ(kvDevBehaviour(), behaviour::HardwareVertexProcessing);
    EXPECT_EQ(kvDevPresentParameters().fullScreenPresentationInterval, 0u);
    auto* rec = dynamic_cast<RecordingDevice*>(kvGetDevice());
    ASSERT_NE(rec, nullptr);
    auto clears = rec->callsOf(CallKind::Clear);
    ASSERT_EQ(clears.size(), 1u);
    // D16 has no stencil bits, so the set-up clears just target and depth.
    EXPECT_EQ(clears[0].a[0], clearflag::Target | clearflag::ZBuffer);
    // Defaults.
    EXPECT_EQ(rec->getRenderState(RenderState::Ambient), 0xFF888888u);
    EXPECT_EQ(rec->getRenderState(RenderState::AlphaFunc), cmp::GreaterEqual);
    EXPECT_EQ(rec->getRenderState(RenderState::DiffuseMaterialSource), mcs::Material);
    EXPECT_EQ(rec->getTextureStageState(0, TextureStageState::ColorArg2), ta::Diffuse);
    EXPECT_TRUE(rec->getLightEnable(0));
    EXPECT_FALSE(rec->getLightEnable(1));
    EXPECT_EQ(rec->getLight(0).direction.x, 1.0f);
    EXPECT_EQ(rec->getLight(3).type, light::Point);
    EXPECT_FLOAT_EQ(rec->getLight(3).attenuation1, 0.05f);
}

TEST_F(KvDeviceCreation, DeepDepthWithStencilAndFullScreen) {
    std::vector<Format> tried;
    FakeAdapter fa{{Format::X8R8G8B8}, {Format::D16, Format::D24X4S4}, &tried};
    std::vector<Adapter> list;
    list.push_back(fa.make());
    kvDevSetAdapters(std::move(list));
    // Has to come before the set-up, which picks the depth format; D24X4S4 then wins although D16
    // is accepted too.
    kvSelectDeepDepthFormats();
    kvDeviceSetup.windowed = 0;
    kvDevSetupDevice();
    ASSERT_NE(kvGetDevice(), nullptr);
    EXPECT_EQ(kvDevDepthFormat(), Format::D24X4S4);
    EXPECT_EQ(kvDevPresentParameters().fullScreenPresentationInterval, kPresentIntervalImmediate);
    auto* rec = dynamic_cast<RecordingDevice*>(kvGetDevice());
    rec->clearCalls();
    kvDevClear();
    auto clears = rec->callsOf(CallKind::Clear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].a[0], clearflag::Target | clearflag::ZBuffer | clearflag::Stencil);
}

TEST_F(KvDeviceCreation, NoModeOfTheScreenSizeIsFatalAndLostDeviceToo) {
    // Static so that the hook's lambda can count without a capture; zeroed separately because a
    // static keeps its value when the test runs again.
    static int fatal = 0;
    fatal = 0;
    auto saved = kvDevFatalHook;
    kvDevFatalHook = [] { ++fatal; };
    std::vector<Format> tried;
    // With no formats listed, just the 800x600 mode is left, so no mode fits the screen and no
    // device is made.
    FakeAdapter fa{{}, {Format::D16}, &tried};
    std::vector<Adapter> list;
    list.push_back(fa.make());
    kvDevSetAdapters(std::move(list));
    kvDevSetupDevice();
    EXPECT_EQ(kvGetDevice(), nullptr);
    EXPECT_EQ(fatal, 1);

    RecordingDevice lost;
    lost.setDeviceLost(true);
    kvSetDevice(&lost);
    kvDevPresent();
    EXPECT_EQ(fatal, 2);
    // The device is a local, so the library must drop it before the test returns.
    kvSetDevice(nullptr);
    kvDevFatalHook = saved;
}

} // namespace

// A played run on the recording back end reads none of its calls back: its
// device keeps the drawing state and only counts the calls, with no copy of
// any draw's vertices; a run that reads them turns keeping on.
TEST_F(KvDeviceCreation, APlayedRunsRecordingDeviceCountsItsCallsAndKeepsNone) {
    // The switch is on just for the set-up call, so it does not carry over into later tests.
    host::env::setRecordingGraphicsForTest(true);
    kvInitDevice();
    host::env::setRecordingGraphicsForTest(false);
    auto* rec = dynamic_cast<RecordingDevice*>(kvGetDevice());
    ASSERT_NE(rec, nullptr);
    const uint64_t before = rec->unkeptCalls();
    EXPECT_GT(before, 0u) << "the set-up's own calls are counted";
    EXPECT_TRUE(rec->calls().empty());
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    rec->setVertexShader(fvf::Xyz);
    rec->drawPrimitiveUP(PrimitiveType::TriangleList, 1, triangle, 12);
    rec->setRenderState(RenderState::CullMode, 1);
    EXPECT_TRUE(rec->calls().empty());
    // Shader, draw and render state make three counted calls; the state itself is still kept and
    // read back next.
    EXPECT_EQ(rec->unkeptCalls(), before + 3);
    EXPECT_EQ(rec->getRenderState(RenderState::CullMode), 1u);
    rec->setKeepCalls(true);
    rec->drawPrimitiveUP(PrimitiveType::TriangleList, 1, triangle, 12);
    ASSERT_EQ(rec->calls().size(), 1u);
    EXPECT_EQ(rec->calls()[0].vertices.size(), sizeof triangle);
}

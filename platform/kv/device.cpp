/*
 * Owns the library's one graphics device and is the route by which drawing state, transforms and
 * frames reach it. Set-up runs from kvInitDevice through kvDevSetupDevice to kvDevEnumAdapters,
 * which tries format pairs until kvDevTryCreateDevice fills gDevice; a null gDevice means "not
 * created yet" throughout that search. A frame is then bracketed by begin scene, end scene,
 * present and clear, with InSceneFlag keeping begin and end paired. The transform code takes the
 * view from the matrix stack, so kvDevSetProjection has to run before world matrices are derived.
 */
#include "platform/kv/device.h"
#include "platform/kv/draw_count.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/env.h"
#include "host/gfx/gl_device.h"
#include "host/gfx/recording_device.h"
#include "host/gfx/timed_device.h"
#include "host/window/window.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/chunk_model.h"
#include "platform/kv/device_setup.h"
#include "platform/kv/display.h"
#include "platform/kv/fog.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/timer.h"
#include "platform/kv/window.h"

using namespace host::gfx;

uint32_t DeviceFlags = 0;
uint64_t kvDrawCallCount = 0;
uint64_t kvPresentedFrameCount = 0;
void (*kvModelDrawnHook)(const void* model) = nullptr;

namespace {

constexpr Matrix kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Does not own. It points either into gOwnedDevice or at a device installed through kvSetDevice,
// whose lifetime is the caller's business.
Device* gDevice = nullptr;
std::unique_ptr<Device> gOwnedDevice; // the device kvInitDevice made
std::vector<Adapter> gAdapters;
// Copied to gAdapter when the device is created, so a new wish has no effect on a device that
// already exists.
uint32_t gAdapterWish = 0;
uint32_t gAdapter = 0;
PresentParameters gPresent;
Format gDisplayFormat = Format::Unknown;
Format gDepthFormat = Format::Unknown;
DeviceType gDeviceType = DeviceType::Hal;
uint32_t gBehaviour = 0;
Caps gCaps;
Viewport gViewport;
bool InSceneFlag = false; // set between the frame's begin and end of scene

// Order is preference: kvDevEnumAdapters moves matching formats to the front in this sequence, and
// the depth lists below are tried from index 0.
const Format kDisplayFormats[4] = {Format::A8R8G8B8, Format::X8R8G8B8, Format::A1R5G5B5, Format::R5G6B5};
const Format kDepthNormal[5] = {Format::D16, Format::D15S1, Format::D32, Format::D24X8, Format::D24X4S4};
const Format kDepthDeep[5] = {Format::D32, Format::D24X8, Format::D24X4S4, Format::D16, Format::D15S1};
const Format* gDepthCandidates = kDepthNormal;

// Index 0 and 1 set both factors at once (see kvSetBlendMode).
const uint32_t kBlendFactors[12] = {0, 0, blend::DestAlpha, blend::DestColor, blend::InvDestAlpha,
                                    blend::InvDestColor, blend::InvSrcAlpha, blend::InvSrcColor,
                                    blend::SrcAlpha, blend::SrcColor, blend::One, blend::Zero};

void rs(RenderState s, uint32_t v) { gDevice->setRenderState(s, v); }
void tss(uint32_t stage, TextureStageState s, uint32_t v) { gDevice->setTextureStageState(stage, s, v); }
// Compares with the device's own state, not a cached copy, so it stays right when other code has
// set the state directly through rs.
void rsChanged(RenderState s, uint32_t v) {
    if (gDevice->getRenderState(s) != v) gDevice->setRenderState(s, v);
}
void tssChanged(uint32_t stage, TextureStageState s, uint32_t v) {
    if (gDevice->getTextureStageState(stage, s) != v) gDevice->setTextureStageState(stage, s, v);
}

void defaultFatal() { kvExitProgram("no usable graphics device"); }

void setTextureFilters(uint32_t filter) {
    tss(0, TextureStageState::MagFilter, filter);
    tss(0, TextureStageState::MinFilter, filter);
    tss(0, TextureStageState::MipFilter, filter);
}

// Colour and depth, and the stencil when the depth format has one.
void clearTargets() {
    uint32_t flags = clearflag::Target | clearflag::ZBuffer;
    // The flag is set by kvDevCreateWithFormats from the chosen depth format, so this is valid
    // only after creation.
    if (DeviceFlags & kvDevFlagStencil) flags |= clearflag::Stencil;
    gDevice->clear(flags, 0x00000000, 1.0f, 0);
}

// The background polygon under every frame: a 2D fan of the four screen
// corners at the near plane, untextured and opaque. It goes through the
// primitive drawer so the texture manager knows the texture was unbound.
void drawBackground() {
    float points[8];
    for (int i = 0; i < 4; ++i) {
        // Corners are read afresh at each draw, so the quad follows the size kvSetDisplayMode last
        // stored.
        points[2 * i] = BackgroundQuad.corners[i].x;
        points[2 * i + 1] = BackgroundQuad.corners[i].y;
    }
    PolygonRecord record{points, BackgroundQuad.colors, nullptr, 4};
    kvDrawFan2D(&record, 4, -1.0f, 0x22);
}

} // namespace

Matrix kvDevProjectionMatrix = kIdentity;
Matrix kvDevViewMatrix = kIdentity;
Matrix kvDevInverseViewMatrix = kIdentity;
Matrix kvDevWorldMatrix = kIdentity;
static Matrix kvDevInverseWeightBase = kIdentity;
Matrix kvDevWeightedOutputMatrix = kIdentity;
Matrix kvDevWeightedMatrix = kIdentity;
// Maps a normal to texture coordinates as u = 0.5 - 0.5x, v = 0.5 + 0.5y. A normal facing straight
// along z lands in the middle (0.5, 0.5); x = 1 gives u = 0 and x = -1 gives u = 1.
const Matrix kvDevEnvTextureMatrix = {{-0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}};
void (*kvDevFatalHook)() = defaultFatal;

Device* kvGetDevice() { return gDevice; }

// Installing a different device destroys the one kvInitDevice made; passing that same device back
// keeps it. Caps and viewport are read once here, so later changes to the device's viewport do not
// reach kvDevSetProjection. With null, the previous caps and viewport stay in place.
void kvSetDevice(Device* device) {
    if (gOwnedDevice && gOwnedDevice.get() != device) gOwnedDevice.reset();
    gDevice = device;
    InSceneFlag = false;
    if (device) {
        gCaps = device->caps();
        gViewport = device->getViewport();
    }
}

// release() gives up the pointer without running the destructor, where reset() would tear the
// device down.
void kvAbandonDevice() {
    (void)gOwnedDevice.release();
    gDevice = nullptr;
}

Mat4 kvToDeviceMatrix(const Matrix& m) {
    Mat4 out;
    // Element order is kept, with no transpose: both sides store the translation in elements 12 to
    // 14.
    std::memcpy(out.m.data(), m.m, sizeof m.m);
    return out;
}

// ---- Set-up ----------------------------------------------------------------

void kvDevSetAdapters(std::vector<Adapter> adapters) { gAdapters = std::move(adapters); }
void kvDevSetAdapterWish(uint32_t ordinal) { gAdapterWish = ordinal; }
uint32_t kvDevAdapterOrdinal() { return gAdapter; }
const PresentParameters& kvDevPresentParameters() { return gPresent; }
Format kvDevDisplayFormat() { return gDisplayFormat; }
Format kvDevDepthFormat() { return gDepthFormat; }
DeviceType kvDevDeviceType() { return gDeviceType; }
uint32_t kvDevBehaviour() { return gBehaviour; }

// Takes effect at the next enumeration, so call it before the device is set up.
void kvSelectDeepDepthFormats() { gDepthCandidates = kDepthDeep; }

// Describes the back end as a single made-up adapter, so that real runs and tests go through the
// same enumeration. With its answers the first pair tried is X8R8G8B8 with D16, or with D32 after
// kvSelectDeepDepthFormats.
void kvInitDevice() {
    const bool recording = host::env::recordingGraphics();
    uint32_t w = kvDeviceSetup.backBufferWidth, h = kvDeviceSetup.backBufferHeight;

    Adapter a;
    // Both modes carry the back-buffer size because kvDevEnumAdapters discards modes of another
    // size.
    for (Format f : {Format::X8R8G8B8, Format::R5G6B5}) a.modes.push_back({w, h, 60, f});
    a.hasDeviceType = [](DeviceType t) { return t == DeviceType::Hal; };
    a.checkDeviceType = [](DeviceType, Format, bool) { return true; };
    a.checkDepthFormat = [](DeviceType, Format, Format depth) {
        return depth == Format::D16 || depth == Format::D24X8 || depth == Format::D24S8 || depth == Format::D32;
    };
    // The flag is captured by value: the function object is stored in gAdapters and outlives this
    // call.
    a.create = [recording](DeviceType, uint32_t, const PresentParameters& pp) -> std::unique_ptr<Device> {
        std::unique_ptr<Device> device;
        if (recording) {
            // Nothing in a played run reads its calls back: the device keeps
            // the drawing state and counts the calls, and a run that reads
            // them turns keeping on.
            auto recorder = std::make_unique<RecordingDevice>(pp.backBufferWidth, pp.backBufferHeight);
            recorder->setKeepCalls(false);
            device = std::move(recorder);
        } else {
            device = GlDevice::create(hostMainWindowSdl(), pp.backBufferWidth, pp.backBufferHeight);
        }
        // A timed run counts what each frame spends in the device.
        if (device && host::env::frameTiming())
            device = std::make_unique<host::gfx::TimedDevice>(std::move(device));
        return device;
    };
    std::vector<Adapter> list;
    list.push_back(std::move(a));
    kvDevSetAdapters(std::move(list));
    kvDevSetupDevice();
}

// One attempt with the parameters already in gPresent. Failure changes nothing and is not
// reported; the caller sees it by gDevice still being null.
void kvDevTryCreateDevice(DeviceType type, uint32_t behaviourFlags) {
    if (gAdapter >= gAdapters.size() || !gAdapters[gAdapter].create) return;
    std::unique_ptr<Device> d = gAdapters[gAdapter].create(type, behaviourFlags, gPresent);
    if (!d) return;
    gOwnedDevice = std::move(d);
    gDevice = gOwnedDevice.get();
    gDeviceType = type;
    gBehaviour = behaviourFlags;
}

// Fills gPresent for one format pair and tries device types and vertex processing modes until one
// works. Returns 1 when a device exists afterwards and 0 otherwise; the chosen formats are
// recorded only on success, so a failed pair leaves no trace but gPresent.
int32_t kvDevCreateWithFormats(Format* display, Format* depth) {
    gPresent = PresentParameters{};
    gPresent.backBufferWidth = kvDeviceSetup.backBufferWidth;
    gPresent.backBufferHeight = kvDeviceSetup.backBufferHeight;
    gPresent.backBufferFormat = *display;
    gPresent.backBufferCount = 1;
    gPresent.swapEffect = kSwapEffectDiscard;
    gPresent.windowed = kvDeviceSetup.windowed;
    gPresent.enableAutoDepthStencil = 1;
    gPresent.autoDepthStencilFormat = *depth;
    if (!kvDeviceSetup.windowed) {
        gPresent.fullScreenRefreshRate = 0;
        gPresent.fullScreenPresentationInterval = kPresentIntervalImmediate;
    }
    // Needs gAdapter in range, which kvDevEnumAdapters has made sure of.
    const Adapter& a = gAdapters[gAdapter];
    // Hal is tried with hardware, mixed, then software processing before Ref gets its turn. The
    // gDevice tests stop further attempts after the first success.
    for (DeviceType type : {DeviceType::Hal, DeviceType::Ref}) {
        if (gDevice || !a.hasDeviceType || !a.hasDeviceType(type)) continue;
        for (uint32_t b : {behaviour::HardwareVertexProcessing, behaviour::MixedVertexProcessing,
                           behaviour::SoftwareVertexProcessing})
            if (!gDevice) kvDevTryCreateDevice(type, b);
    }
    if (!gDevice) return 0;
    gDisplayFormat = *display;
    gDepthFormat = *depth;
    // The bit is only ever added here; kvDevSetupDevice zeroes the flags before creation so that a
    // stencil bit from an earlier device does not linger.
    if (formatHasStencil(*depth)) DeviceFlags |= kvDevFlagStencil;
    return 1;
}

// Walks device type, display format and depth format, in that nesting, and stops at the first
// combination that yields a device. It returns nothing: with no adapter, no mode of the right size
// or no working pair, gDevice just stays null. An adapter wish beyond the list falls back to
// adapter 0.
void kvDevEnumAdapters() {
    if (gAdapters.size() <= gAdapter) gAdapter = 0;
    if (gAdapters.empty()) return;
    const Adapter& a = gAdapters[gAdapter];

    // Distinct formats of the modes of the screen size, in the order met.
    std::vector<Format> formats;
    for (const DisplayMode& m : a.modes) {
        if (m.width != kvDeviceSetup.backBufferWidth || m.height != kvDeviceSetup.backBufferHeight) continue;
        bool seen = false;
        for (Format f : formats) seen |= f == m.format;
        if (!seen && formats.size() < 32) formats.push_back(m.format);
    }
    if (formats.empty()) return;

    // Preferred formats to the front, by swapping.
    size_t front = 0;
    // With modes met as R5G6B5, X8R8G8B8, the wish for X8R8G8B8 finds it at index 1 and swaps it
    // to 0; R5G6B5 then swaps with itself at 1. Formats outside the preference list end up behind
    // the preferred ones and are still tried.
    for (Format pref : kDisplayFormats)
        for (size_t i = front; i < formats.size(); ++i)
            if (formats[i] == pref) {
                std::swap(formats[i], formats[front++]);
                break;
            }

    // Type is the outer loop, so Hal is tried with the whole format list before Ref is considered.
    for (DeviceType type : {DeviceType::Hal, DeviceType::Ref})
        for (Format f : formats) {
            if (!a.checkDeviceType || !a.checkDeviceType(type, f, kvDeviceSetup.windowed != 0)) continue;
            for (int k = 0; k < 5; ++k) {
                Format depth = gDepthCandidates[k];
                if (!a.checkDepthFormat || !a.checkDepthFormat(type, f, depth)) continue;
                if (kvDevCreateWithFormats(&f, &depth)) return;
            }
        }
}

// The hook may return when a test has replaced it, so callers must check gDevice again afterwards.
void kvCreateDeviceOrExit() {
    gAdapter = gAdapterWish;
    kvDevEnumAdapters();
    if (!gDevice) kvDevFatalHook();
}

void kvDevDefaultDirectionalLight(Light* l) {
    *l = Light{};
    l->type = light::Directional;
    l->diffuse = {1, 1, 1, 1};
    l->direction = {1, 0, 0};
    l->falloff = 1.0f;
}

void kvDevDefaultPointLight(Light* l) {
    *l = Light{};
    l->type = light::Point;
    l->diffuse = {1, 1, 1, 1};
    l->position = {1, 0, 0};
    l->falloff = 1.0f;
    l->attenuation1 = 0.05f;
}

// Calls the device without a null check, as do the two default-state functions below, so a device
// must exist. Light 0 is a directional light and switched on; lights 1 to 4 are point lights,
// defined but switched off.
void kvDevSetDefaultLights() {
    rs(RenderState::Lighting, 1);
    rs(RenderState::Ambient, 0xFF888888u);
    for (uint32_t i = 0; i < 5; ++i) {
        Light l;
        if (i == 0) kvDevDefaultDirectionalLight(&l);
        else kvDevDefaultPointLight(&l);
        const Vector3& d = l.direction;
        // Compares the squared length, so 0.03 means a direction shorter than about 0.17. The
        // default direction has length 1 and passes.
        bool degenerate = l.type == light::Directional && d.x * d.x + d.y * d.y + d.z * d.z < 0.03f;
        if (!degenerate) gDevice->setLight(i, l);
        gDevice->lightEnable(i, i == 0);
    }
}

void kvDevSetDefaultRenderStates() {
    rs(RenderState::ZWriteEnable, 1);
    rs(RenderState::AlphaTestEnable, 1);
    rs(RenderState::AlphaRef, 0);
    // With the reference at 0, every alpha passes this test. It starts to reject pixels once
    // kvSetAlphaMode raises the reference.
    rs(RenderState::AlphaFunc, cmp::GreaterEqual);
    rs(RenderState::AlphaBlendEnable, 0);
    rs(RenderState::AmbientMaterialSource, mcs::Material);
    rs(RenderState::DiffuseMaterialSource, mcs::Material);
    rs(RenderState::SpecularMaterialSource, mcs::Material);
    rs(RenderState::EmissiveMaterialSource, mcs::Material);
    rs(RenderState::SpecularEnable, 0);
    rs(RenderState::ShadeMode, shade::Gouraud);
}

// Stage 0 multiplies texture by diffuse for both colour and alpha. The alpha setters below change
// only the operation and rely on these arguments staying texture first, diffuse second.
void kvDevSetDefaultTextureStates() {
    tss(0, TextureStageState::ColorOp, top::Modulate);
    tss(0, TextureStageState::ColorArg1, ta::Texture);
    tss(0, TextureStageState::ColorArg2, ta::Diffuse);
    tss(0, TextureStageState::AlphaOp, top::Modulate);
    tss(0, TextureStageState::AlphaArg1, ta::Texture);
    tss(0, TextureStageState::AlphaArg2, ta::Diffuse);
    setTextureFilters(texf::Linear);
}

// Rebuilds the device and puts it in a known state. With no adapters it calls the fatal hook and,
// should that return, leaves any existing device alone.
void kvDevSetupDevice() {
    kvSetFrameInterval(1);
    // Must come before creation, which adds the stencil bit that clearTargets reads further down.
    DeviceFlags = 0;
    kvPolyBuffMarkAbsent();
    if (gAdapters.empty()) {
        kvDevFatalHook();
        return;
    }
    gOwnedDevice.reset();
    // Creation is skipped while gDevice is set, so a leftover pointer would pass for a new device.
    gDevice = nullptr;
    kvCreateDeviceOrExit();
    if (!gDevice) return;
    gCaps = gDevice->caps();
    kvDevInitFog();
    kvInitPaletteBanks();
    kvDevSetDefaultLights();
    kvDevSetDefaultRenderStates();
    kvDevSetDefaultTextureStates();
    clearTargets();
    // Kept for the aspect ratio in kvDevSetProjection.
    gViewport = gDevice->getViewport();
    InSceneFlag = false;
    kvDevUseEnvFallbacks();
}

// The texture binding is reset and an open scene ended while the device is still there. The scene
// is closed directly, not through kvDevEndScene, so no debug text is drawn. A device installed by
// kvSetDevice is let go but not destroyed.
void kvReleaseDevice() {
    kvResetTextureBinding();
    if (gDevice && InSceneFlag) gDevice->endScene();
    InSceneFlag = false;
    gDevice = nullptr;
    gOwnedDevice.reset();
}

void kvReleaseDeviceResources() {
    // Buffers go first, while the device they were made for still exists.
    kvDevReleasePolyBuffers();
    kvReleaseDevice();
}

// ---- Frame -----------------------------------------------------------------

void kvDevRunFrameCallbacks() {
    kvRunFrameCallbackList();
    kvRunFrameCallbackList2();
}

void (*kvDevDebugTextHook)() = nullptr;

bool kvDevInScene() { return InSceneFlag; }

// A second call before kvDevEndScene does nothing. Blending returns to source alpha over inverse
// source alpha at each scene start, so factors left by the previous frame do not carry over.
void kvDevBeginScene() {
    if (!gDevice || InSceneFlag) return;
    InSceneFlag = true;
    gDevice->beginScene();
    kvSetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    kvSetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    if (kvPrimVertexWork()) {
        // The background must neither be rejected by depth nor write it, or it could hide the
        // scene drawn after it. The previous depth state is put back afterwards.
        uint32_t zwrite = gDevice->getRenderState(RenderState::ZWriteEnable);
        uint32_t zfunc = gDevice->getRenderState(RenderState::ZFunc);
        rs(RenderState::ZWriteEnable, 0);
        rs(RenderState::ZFunc, cmp::Always);
        drawBackground();
        rs(RenderState::ZWriteEnable, zwrite);
        rs(RenderState::ZFunc, zfunc);
    }
}

void kvDevEndScene() {
    if (!gDevice || !InSceneFlag) return;
    // Cleared before the debug hook runs, so kvDevInScene() is already false inside the hook
    // although the device's scene is still open.
    InSceneFlag = false;
    kvSetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    kvSetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    uint32_t zwrite = gDevice->getRenderState(RenderState::ZWriteEnable);
    uint32_t zfunc = gDevice->getRenderState(RenderState::ZFunc);
    // Depth testing is off in effect for the debug texts, so they appear on top of the finished
    // scene.
    rs(RenderState::ZWriteEnable, 0);
    rs(RenderState::ZFunc, cmp::Always);
    if (kvDevDebugTextHook) kvDevDebugTextHook();
    rs(RenderState::ZWriteEnable, zwrite);
    rs(RenderState::ZFunc, zfunc);
    gDevice->endScene();
}

void kvDevPresent() {
    if (!gDevice) return;
    // A failed present goes to the fatal hook and is not counted, so kvPresentedFrameCount covers
    // frames that were really shown.
    if (!gDevice->present()) {
        kvDevFatalHook();
        return;
    }
    ++kvPresentedFrameCount;
}

void kvDevWaitFrame() { kvWaitFrame(); }

void kvSetFramePeriod(int32_t period) { kvSetFrameInterval(period); }

// Also resets the polygon buffers, so it belongs between present and the next begin of scene, as
// in kvShowFrame, not in the middle of drawing.
void kvDevClear() {
    if (!gDevice) return;
    clearTargets();
    kvPolyBuffResetAll();
}

// ---- State setters ---------------------------------------------------------

void kvSetBlendMode(BlendSlot which, BlendFactor factor) {
    if (!gDevice) return;
    const uint32_t mode = BlendFactorNumber(factor);
    // Numbers 0 and 1 set both factors and ignore the slot: 1 is ordinary alpha blending, 0 the
    // same pair swapped.
    if (mode == 0) {
        rs(RenderState::SrcBlend, blend::InvSrcAlpha);
        rs(RenderState::DestBlend, blend::SrcAlpha);
    } else if (mode == 1) {
        rs(RenderState::SrcBlend, blend::SrcAlpha);
        rs(RenderState::DestBlend, blend::InvSrcAlpha);
    } else if (mode < 12) {
        // Numbers 2 to 11 set one slot from the table; 8, for example, gives SrcAlpha. Numbers
        // from 12 up change nothing.
        rs(which == BlendSlot::Source ? RenderState::SrcBlend : RenderState::DestBlend, kBlendFactors[mode]);
    }
}

void kvSetAlphaBlendEnable(uint32_t value) {
    if (gDevice) rs(RenderState::AlphaBlendEnable, value);
}

void kvSetZCompare(uint32_t index) {
    // The mask keeps the result within 1 to 8: index 0 gives 1, 7 gives 8, and 9 wraps round to 2.
    if (gDevice) rs(RenderState::ZFunc, (index & 7) + 1);
}

void kvSetZWrite(uint32_t value) {
    if (gDevice) rs(RenderState::ZWriteEnable, value);
}

// Mode 1 and modes above 3 leave the current culling as it is.
void kvSetCullMode(uint32_t mode) {
    if (!gDevice) return;
    if (mode == 0) rs(RenderState::CullMode, cull::None);
    else if (mode == 2) rs(RenderState::CullMode, cull::CCW);
    else if (mode == 3) rs(RenderState::CullMode, cull::CW);
}

void kvResetTextureFilter() {
    if (gDevice) setTextureFilters(texf::Linear);
}

// Takes colour from the vertices with lighting off. These states stay set after the draw, so lit
// drawing that follows has to set its own.
void kvSet3DPrimitiveStates() {
    if (!gDevice) return;
    rs(RenderState::CullMode, cull::None);
    rs(RenderState::Lighting, 0);
    rs(RenderState::DiffuseMaterialSource, mcs::Color1);
}

void kvSet2DStates() {
    if (!gDevice) return;
    kvSet3DPrimitiveStates();
    // Point sampling stays on until kvResetTextureFilter brings linear filtering back.
    setTextureFilters(texf::Point);
}

// Without the flag, alpha comes from the second argument alone, so the texture's alpha is ignored.
// The alpha reference is left as the last kvSetAlphaMode set it.
void kvSetPrimitiveAlpha(uint32_t flag) {
    if (!gDevice) return;
    rs(RenderState::AlphaBlendEnable, flag ? 1 : 0);
    tss(0, TextureStageState::AlphaOp, flag ? top::Modulate : top::SelectArg2);
}

// Mode 0 is unblended with diffuse alpha, mode 1 blends with texture alpha, and mode 2 blends with
// the product of the two. Larger modes are ignored.
void kvSetAlphaMode(uint32_t mode) {
    if (!gDevice || mode > 2) return;
    static const uint32_t ops[3] = {top::SelectArg2, top::SelectArg1, top::Modulate};
    // Set at every material change: only what changed goes over.
    rsChanged(RenderState::AlphaBlendEnable, mode != 0);
    tssChanged(0, TextureStageState::AlphaOp, ops[mode]);
    // With the GreaterEqual test from the defaults, a reference of 16 drops pixels of alpha 0 to
    // 15 in mode 2, so nearly clear pixels do not write depth.
    rsChanged(RenderState::AlphaRef, mode == 2 ? 16 : 0);
}

void kvDevChangeRenderState(RenderState state, uint32_t value) {
    if (gDevice) rsChanged(state, value);
}

void kvDevChangeStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    if (gDevice) tssChanged(stage, state, value);
}

void kvDevChangeMaterial(const Material& material) {
    if (!gDevice) return;
    // Bit for bit: a material that differs only in the sign of a zero is sent.
    const Material held = gDevice->getMaterial();
    if (std::memcmp(&held, &material, sizeof material) != 0) gDevice->setMaterial(material);
}

// Makes stage 0 derive its coordinates from the camera-space normal instead of the vertex data.
// Pair it with kvDevDisableEnvTransform, or later textured draws keep the generated coordinates.
void kvDevEnableEnvTransform() {
    if (!gDevice) return;
    tss(0, TextureStageState::TextureTransformFlags, ttff::Count2);
    gDevice->setTransform(TransformType::Texture0, kvToDeviceMatrix(kvDevEnvTextureMatrix));
    tss(0, TextureStageState::TexCoordIndex, tci::CameraSpaceNormal);
}

void kvDevDisableEnvTransform() {
    if (!gDevice) return;
    tss(0, TextureStageState::TextureTransformFlags, ttff::Disable);
    gDevice->setTransform(TransformType::Texture0, Mat4::identity());
    tss(0, TextureStageState::TexCoordIndex, 0);
}

// Answers from the caps stored at set-up, so it does not need a live device.
int32_t kvDevCanCubeMap() { return (gCaps.textureCaps & caps::TextureCubeMap) ? 1 : 0; }

// ---- Transforms ------------------------------------------------------------

void kvDevSetProjection(float fovRadians, float nearZ, float farZ) {
    (void)nearZ; // the near plane of the matrix is always 1
    // A viewport of height 0 would divide by zero, so 4:3 stands in for it.
    float aspect = gViewport.height ? float(gViewport.width) / float(gViewport.height) : 4.0f / 3.0f;
    // The angle passed in is horizontal and is converted to vertical here. For 90 degrees at 640
    // by 480, tan 45 is 1, divided by 4/3 gives 0.75, so ys is 1.333 and xs is 1.
    float fovY = 2.0f * std::atan(std::tan(fovRadians / 2.0f) / aspect);
    float ys = 1.0f / std::tan(fovY / 2.0f);
    float xs = ys / aspect;
    float zn = 1.0f, zf = farZ;
    Matrix p{};
    p.m[0] = xs;
    p.m[5] = -ys; // y flipped: view space has y down the screen
    // Together with elements 11 and 14 this maps depth 1 to 0 and depth farZ to 1 after the divide
    // by w, which equals z. farZ must therefore differ from 1.
    p.m[10] = zf / (zf - zn);
    p.m[11] = 1.0f;
    p.m[14] = -zn * zf / (zf - zn);
    kvDevProjectionMatrix = p;

    const Matrix* cur = kvMatrixStack.current ? kvMatrixStack.current : &kIdentity;
    // Whatever is on top of the matrix stack at this moment becomes the view, so the camera matrix
    // must be current when this is called.
    kvDevViewMatrix = *cur;
    kvDevInverseViewMatrix = *cur;
    kvInvertMatrix(&kvDevInverseViewMatrix);
    // The library's own matrices are already updated by now, so the code that reads them works
    // without a device too.
    if (!gDevice) return;
    gDevice->setTransform(TransformType::Projection, kvToDeviceMatrix(p));
    gDevice->setTransform(TransformType::View, kvToDeviceMatrix(*cur));
}

// The stack matrix includes the view; multiplying by the inverse view takes it out, as the device
// applies the view itself. If the stack has not changed since kvDevSetProjection, the world matrix
// comes out as identity.
void kvDevUpdateWorldMatrices() {
    const Matrix* cur = kvMatrixStack.current ? kvMatrixStack.current : &kIdentity;
    kvMatrixProduct(&kvDevWorldMatrix, cur, &kvDevInverseViewMatrix);
    kvMatrixProduct(&kvDevWeightedMatrix, cur, &kvDevInverseWeightBase);
}

// Stores the inverse of the base, against which kvDevWeightedMatrix expresses the current matrix.
// That matrix follows only at the next kvDevUpdateWorldMatrices, while the output matrix, the base
// without the view, is computed at once.
void kvDevSetWeightBase(const Matrix* m) {
    kvDevInverseWeightBase = *m;
    kvInvertMatrix(&kvDevInverseWeightBase);
    kvMatrixProduct(&kvDevWeightedOutputMatrix, m, &kvDevInverseViewMatrix);
}

// Sends the matrix as last computed, so call kvDevUpdateWorldMatrices after changing the stack.
void kvDevSetWorldTransform() {
    if (gDevice) gDevice->setTransform(TransformType::World, kvToDeviceMatrix(kvDevWorldMatrix));
}

// Leaves kvDevWorldMatrix untouched, so kvDevSetWorldTransform can restore it.
void kvDevResetWorldTransform() {
    if (gDevice) gDevice->setTransform(TransformType::World, Mat4::identity());
}

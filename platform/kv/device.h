#pragma once
// The library's device layer: the one device, the frame bracket and the
// state setters the whole program calls.
//
// kvInitDevice picks the back end from the host variable ZX_GFX: "recording"
// gives the headless recording device, anything else the OpenGL device on
// the main window.
#include <cstdint>
#include <vector>

#include "host/gfx/adapter.h"
#include "host/gfx/device.h"
#include "platform/kv/blend.h"
#include "platform/kv/math.h"

// The library's current device (null before kvInitDevice).
host::gfx::Device* kvGetDevice();
// Installs a device (tests install a recording device); does not take
// ownership.
void kvSetDevice(host::gfx::Device* device);
// Drops the device without releasing it, for a forked copy of the process
// that draws elsewhere: the renderer's threads and context stay with the
// parent, so the copy must not touch them, even to tear them down.
void kvAbandonDevice();

// Send a state or material only when it differs from what the device holds,
// for callers that reapply a whole set per model part where most of it repeats.
void kvDevChangeRenderState(host::gfx::RenderState state, uint32_t value);
void kvDevChangeStageState(uint32_t stage, host::gfx::TextureStageState state, uint32_t value);
void kvDevChangeMaterial(const host::gfx::Material& material);

// Bits of DeviceFlags.
constexpr uint32_t kvDevFlagStencil = 0x1;
constexpr uint32_t kvDevFlagDoubleSided = 0x8;
constexpr uint32_t kvDevFlagChunkColours = 0x100;
constexpr uint32_t kvDevFlagConstColourWritten = 0x200;
constexpr uint32_t kvDevFlagNoNormals = 0x800;
extern uint32_t DeviceFlags;

// Matrices of the device layer.
// Exported for tests.
extern Matrix kvDevProjectionMatrix;
extern Matrix kvDevViewMatrix;
extern Matrix kvDevInverseViewMatrix;

extern Matrix kvDevWorldMatrix;
extern Matrix kvDevWeightedOutputMatrix;
extern Matrix kvDevWeightedMatrix;
// Rows (-0.5, 0, 0, 0), (0, 0.5, 0, 0), (0, 0, 1, 0), (0.5, 0.5, 0, 1).
extern const Matrix kvDevEnvTextureMatrix;

// Set-up.
void kvInitDevice();
void kvDevSetupDevice();
void kvCreateDeviceOrExit();
void kvDevEnumAdapters();
int32_t kvDevCreateWithFormats(host::gfx::Format* display, host::gfx::Format* depth);
void kvDevTryCreateDevice(host::gfx::DeviceType type, uint32_t behaviourFlags);
void kvSelectDeepDepthFormats();
void kvDevSetDefaultRenderStates();
void kvDevSetDefaultTextureStates();
void kvDevSetDefaultLights();
void kvDevDefaultDirectionalLight(host::gfx::Light* l);
void kvDevDefaultPointLight(host::gfx::Light* l);
// Releases the polygon buffers and the device (library shut-down).
void kvReleaseDeviceResources();
// Ends a scene still open and lets the device go.
void kvReleaseDevice();

// The adapters kvDevEnumAdapters walks; kvInitDevice fills them from the
// chosen back end, tests install their own before kvDevSetupDevice.
void kvDevSetAdapters(std::vector<host::gfx::Adapter> adapters);
// Adapter ordinal wish (CtrlFlags word 0 bit 0x10) for the next set-up.
void kvDevSetAdapterWish(uint32_t ordinal);
uint32_t kvDevAdapterOrdinal();
const host::gfx::PresentParameters& kvDevPresentParameters();
host::gfx::Format kvDevDisplayFormat();
host::gfx::Format kvDevDepthFormat();
host::gfx::DeviceType kvDevDeviceType();
uint32_t kvDevBehaviour();
// Called where the library cannot go on (no device, device lost); ends the
// process unless a test replaced it.
extern void (*kvDevFatalHook)();

// Frame. The debug texts are drawn through a hook the debug-text module
// installs.
extern void (*kvDevDebugTextHook)();
void kvDevRunFrameCallbacks();
void kvDevBeginScene();
void kvDevEndScene();
void kvDevPresent();
void kvDevClear();
bool kvDevInScene();
// The frame wait after the scene bracket (the timer's kvWaitFrame).
void kvDevWaitFrame();
// The public entry of the frame period in sixtieths of a second (the timer's
// kvSetFrameInterval).
void kvSetFramePeriod(int32_t period);
// Colours of the background polygon: top-left, top-right, both bottom.

// State setters.
void kvSetBlendMode(BlendSlot which, BlendFactor mode);
void kvSetAlphaBlendEnable(uint32_t value);
void kvSetZCompare(uint32_t index);
void kvSetZWrite(uint32_t value);
void kvSetCullMode(uint32_t mode);
void kvResetTextureFilter();
void kvSet2DStates();
void kvSet3DPrimitiveStates();
void kvSetPrimitiveAlpha(uint32_t flag);
void kvSetAlphaMode(uint32_t mode);
void kvDevEnableEnvTransform();
void kvDevDisableEnvTransform();
int32_t kvDevCanCubeMap();

// Transforms.
void kvDevSetProjection(float fovRadians, float nearZ, float farZ);
void kvDevUpdateWorldMatrices();
void kvDevSetWeightBase(const Matrix* m);
void kvDevSetWorldTransform();
void kvDevResetWorldTransform();

// Conversions between the library's matrix and the device's.
host::gfx::Mat4 kvToDeviceMatrix(const Matrix& m);

#pragma once
// What the device layer learns before it creates its device: the display
// adapters, their modes and which format pairs they accept, and the
// parameters a device is created with.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/gfx/device.h"

namespace host::gfx {

enum class DeviceType : uint32_t { Hal = 1, Ref = 2 };

// Vertex processing behaviours (device numbering).
namespace behaviour {
constexpr uint32_t SoftwareVertexProcessing = 0x20, HardwareVertexProcessing = 0x40,
                   MixedVertexProcessing = 0x80;
}

struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    Format format = Format::Unknown;
};

struct PresentParameters {
    uint32_t backBufferWidth = 0, backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown;
    uint32_t backBufferCount = 0;
    uint32_t multiSampleType = 0;
    uint32_t swapEffect = 0; // 1 discard
    uint32_t windowed = 0;
    uint32_t enableAutoDepthStencil = 0;
    Format autoDepthStencilFormat = Format::Unknown;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t fullScreenPresentationInterval = 0;
};
constexpr uint32_t kSwapEffectDiscard = 1;
constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

// One display adapter as the back end reports it.
struct Adapter {
    std::vector<DisplayMode> modes;
    // Device types whose capabilities can be read.
    std::function<bool(DeviceType)> hasDeviceType;
    std::function<bool(DeviceType, Format display, bool windowed)> checkDeviceType;
    std::function<bool(DeviceType, Format display, Format depth)> checkDepthFormat;
    // Creates the device; null when this type and behaviour cannot be had.
    std::function<std::unique_ptr<Device>(DeviceType, uint32_t behaviourFlags, const PresentParameters&)> create;
};

// Format has a stencil part.
inline bool formatHasStencil(Format f) {
    return f == Format::D15S1 || f == Format::D24S8 || f == Format::D24X4S4;
}

} // namespace host::gfx

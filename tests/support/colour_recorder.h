#pragma once
// A recording device that the model drawers draw into while it lives, and
// whether any of its draw calls wrote a vertex of a given packed colour: how
// the stand-in tests tell which kind drew, by its own colour.
#include <algorithm>
#include <cstdint>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "support/matrix_stack_guard.h"

namespace test_support {

inline bool DrewColour(const host::gfx::RecordingDevice& dev, uint32_t colour) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                              static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
    for (const host::gfx::RecordedCall& call : dev.calls()) {
        if (call.kind != host::gfx::CallKind::DrawPrimitiveUP && call.kind != host::gfx::CallKind::DrawPrimitive)
            continue;
        if (std::search(call.vertices.begin(), call.vertices.end(), bytes, bytes + 4) != call.vertices.end())
            return true;
    }
    return false;
}

struct ColourRecorder {
    host::gfx::RecordingDevice dev;
    Matrix stack[32];
    MatrixStackGuard guard;
    ColourRecorder() {
        dev.setCopyDrawData(true);
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 256);
        kvInitMatrixStack(stack, 32, 0);
        kvLoadIdentity(nullptr);
        kvModelDraw = ModelDrawState{};
        LogicPassesLeft = 0;
    }
    ~ColourRecorder() {
        DrawTexlist = nullptr;
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    bool drew(uint32_t colour) const { return DrewColour(dev, colour); }
};

} // namespace test_support

// Fuzz target: chunk-format models through both chunk drawers into a
// recording device. The input is split into a vertex list (32-bit words) and
// a polygon list (16-bit words); every input must draw or be refused cleanly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/chunk_direct.h"
#include "platform/kv/chunk_model.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::gfx::RecordingDevice device;
    static Matrix stack[8];
    static bool ready = [] {
        device.setCopyDrawData(false);
        kvSetDevice(&device);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvInitMatrixStack(stack, 8, 0);
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    // First two bytes: vertex list length in words; the rest is the polygon list.
    const size_t vertexWords = std::min<size_t>((size_t{data[0]} | size_t{data[1]} << 8), (size - 2) / 4);
    std::vector<uint32_t> vertices(vertexWords);
    if (vertexWords) std::memcpy(vertices.data(), data + 2, vertexWords * 4);
    const size_t rest = size - 2 - vertexWords * 4;
    std::vector<uint16_t> polygons(rest / 2);
    if (!polygons.empty()) std::memcpy(polygons.data(), data + 2 + vertexWords * 4, polygons.size() * 2);

    ChunkModel model{vertices.empty() ? nullptr : vertices.data(),
                     polygons.empty() ? nullptr : polygons.data(),
                     {0, 0, 0},
                     1.0f,
                     static_cast<uint32_t>(vertices.size()),
                     static_cast<uint32_t>(polygons.size())};
    kvDevDrawChunkModelLists(&model);
    // The same model through the direct drawer, with a preset the input picks.
    kvDrawChunkModelSurface(&model, rest % kvChunkSurfacePresetCount);
    // Cached lists point into this input, which goes now.
    kvResetChunkState();
    device.clearCalls();
    return 0;
}

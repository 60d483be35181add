/*
 * Turns a display mode word into logical and pixel sizes, keeps the background quad and the vertex
 * work area, and completes frames outside the main loop. kvSetDisplayMode resets the quad and
 * drops the frame callbacks, so clear colours and callbacks must be set after it. The frame
 * functions pass straight on to the device layer.
 */
#include "platform/kv/display.h"

#include "platform/kv/callbacks.h"
#include "platform/kv/device.h"
#include "platform/kv/device_setup.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/timer.h"

KvDisplayConstants kvDisplay;
KvBackgroundQuad BackgroundQuad;
KvVertexWork kvVertexWork;

void kvSetDisplayMode(uint32_t mode, uint32_t, uint32_t interval) {
    kvSetFrameInterval(static_cast<int32_t>(interval));
    float width = (mode & 0x10) ? 640.0f : 320.0f;
    float height = (mode & 0x20) ? 480.0f : 240.0f;
    kvDisplay.pixelWidth = static_cast<float>(kvDeviceSetup.backBufferWidth);
    kvDisplay.pixelHeight = static_cast<float>(kvDeviceSetup.backBufferHeight);
    kvDisplay.halfPixelWidth = kvDisplay.pixelWidth * 0.5f;
    kvDisplay.halfPixelHeight = kvDisplay.pixelHeight * 0.5f;
    // Wide mode: 320 by 240 becomes 640 by 480, while 640 by 480 becomes 1280 by 480.
    if (mode & 0x10000) {
        width *= 2.0f;
        if (height == 240.0f) height = 480.0f;
    }
    kvDisplay.screenWidth = width;
    kvDisplay.screenHeight = height;

    kvSetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha); // source alpha
    kvSetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha); // inverse source alpha
    kvSetAttrMasks(0xFFFFFFFFu, 0);
    kvClearFrameCallbacks();

    // Forgets the work area without freeing it.
    kvVertexWork = KvVertexWork {};
    BackgroundQuad = KvBackgroundQuad {};
    BackgroundQuad.corners[1] = {kvDisplay.pixelWidth, 0};
    BackgroundQuad.corners[2] = {kvDisplay.pixelWidth, kvDisplay.pixelHeight};
    BackgroundQuad.corners[3] = {0, kvDisplay.pixelHeight};
}

void kvSetClearColor(uint32_t c0, uint32_t c1, uint32_t c2) {
    BackgroundQuad.colors[0] = c0;
    BackgroundQuad.colors[1] = c1;
    BackgroundQuad.colors[2] = c2;
    BackgroundQuad.colors[3] = c2;
}

// Sizes count four-byte words and negative ones count as 0. The old area is freed first, so on
// failure the area is empty.
void kvSetVertexWorkSizes(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    kvFreeVertexWork();
    uint64_t total = 0;
    for (int32_t n : {a, b, c, d, e}) total += n > 0 ? static_cast<uint64_t>(n) : 0;
    total *= 4;
    if (total > 0xFFFFFFFFull) return; // larger than the heap can address
    kvVertexWork.size = static_cast<uint32_t>(total);
    if (kvVertexWork.size != 0) {
        kvVertexWork.pointer = kvMalloc(kvVertexWork.size);
        if (kvVertexWork.pointer == nullptr) kvVertexWork.size = 0;
    }
}

void kvFreeVertexWork() {
    kvFree(kvVertexWork.pointer);
    kvVertexWork = KvVertexWork {};
}

// The next scene is already open when this returns.
void kvShowFrame() {
    kvRunFrameCallbacks();
    kvEndScene();
    kvPresent();
    kvClear();
    kvBeginScene();
    kvDevWaitFrame();
}

void kvEndScene() { kvDevEndScene(); }
void kvPresent() { kvDevPresent(); }
void kvClear() { kvDevClear(); }
void kvBeginScene() { kvDevBeginScene(); }

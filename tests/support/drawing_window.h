#pragma once
// The window and device the program's start-up makes, at the settings'
// windowed 640 x 480, with the drawing services' buffers: for the scripted
// runs that draw and save their frames.
#include <cstdint>

#include "platform/kv/device.h"
#include "platform/kv/device_setup.h"
#include "platform/kv/display.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/system.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv/window.h"

// names: the registry names (the window class takes the product's name).
inline bool OpenRunDrawingDevice(const char* const names[4]) {
    // The library's work areas start-up gives it: the vertex work the 2D
    // draws fill and the polygon buffers that models without prepared
    // buffers are expanded into.
    alignas(32) static uint8_t libraryWork[0x40000];
    kvSetRegistryNames(names);
    kvDeviceSetup.windowed = 1;
    kvDeviceSetup.backBufferWidth = 640;
    kvDeviceSetup.backBufferHeight = 480;
    kvCreateWindow(nullptr, SW_SHOWNORMAL);
    kvInitDevice();
    if (kvGetDevice() == nullptr) return false;
    kvSetWorkBuffer(libraryWork, static_cast<int32_t>(sizeof libraryWork));
    kvSetVertexWorkSizes(-32, 0, 0x160000, 0, 0x38000);
    kvInitPolygonBuffers(libraryWork, 24576);
    // The library heap the deferred draw queue lives in.
    kvCreateHeap();
    kvClear();
    kvBeginScene();
    return true;
}

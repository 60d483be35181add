/*
 * Brings the library up from the settings record and takes it down again. kvInit copies the
 * settings into library globals and then starts window, device, timer, heap, display, input and
 * file system in a fixed order, ending in the message pump; kvFinalize releases them. The names
 * live in static buffers that the getters point into, so those pointers stay valid but their text
 * changes with the next kvSetRegistryNames.
 */
#include "platform/kv/system.h"

#include <cstring>

#include "platform/kv/callbacks.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/device.h"
#include "platform/kv/device_setup.h"
#include "platform/kv/display.h"
#include "platform/kv/file_system.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/registry.h"
#include "platform/kv/timer.h"
#include "platform/kv/window.h"

namespace {

char studioName[64];
char productName[64];
char dataFolder[260];
char backupFolder[260];

// Names longer than their buffers are cut to fit.
void copyName(char* buffer, size_t size, const char* text) {
    if (text == nullptr) text = "";
    // strncpy writes no terminator when the text fills the room, so the next line sets one. A
    // studio name of 70 characters keeps its first 63.
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = '\0';
}

} // namespace

void kvSetRegistryNames(const char* const names[4]) {
    copyName(studioName, sizeof studioName, names[0]);
    copyName(productName, sizeof productName, names[1]);
    copyName(dataFolder, sizeof dataFolder, names[2]);
    copyName(backupFolder, sizeof backupFolder, names[3]);
}

const char* kvGetProductName() { return productName; }
const char* kvGetDataFolder() { return dataFolder; }
const char* kvGetStudioName() { return studioName; }

// ---- Start-up and take-down -------------------------------------------------

int32_t kvSetUpFileSystem(int32_t (*initFileSystem)()) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int32_t result = initFileSystem();
        if (result == 0) return 0;
        // Other failures are tried again with the library still up. If the eighth try ends here,
        // kvFinalize runs twice in a row, so it must bear being repeated.
        if (result == -23 || result == -33) kvFinalize();
    }
    kvFinalize();
    return -1;
}

namespace {

// The library file system's records, in static areas of their own.
alignas(32) FileSystemBlock fileSystemBlock;
alignas(32) DirectoryRecord directoryRecords[712];

// Gives kvFileSystemInit the argument-free form that kvSetUpFileSystem calls. 712 is the length of
// directoryRecords, and the two must change together.
int32_t initLibraryFileSystem() { return kvFileSystemInit(8, &fileSystemBlock, 712, directoryRecords); }

} // namespace

int32_t kvInit(const LibrarySettings* settings) {
    // Without settings nothing is started or changed.
    if (settings == nullptr) return 0;
    for (int i = 0; i < kvPolyBuffCount; ++i) kvPolyBuffCapacities[i] = settings->polyBuffCapacity[i];
    kvDeviceSetup.windowed = settings->windowed;
    kvDeviceSetup.backBufferWidth = settings->backBufferWidth;
    kvDeviceSetup.backBufferHeight = settings->backBufferHeight;
    if (settings->deepDepthFormats == 1) {
        kvSelectDeepDepthFormats();
    }
    const char* const names[4] = {settings->studioName, settings->productName, settings->dataFolder,
                                  settings->backupFolder};
    // The names must be in place before a registry read, which builds its path from them.
    kvSetRegistryNames(names);
    kvInitWindowEntry();
    // The wish for the second adapter has to be set before kvInitDevice. The test sees what
    // kvReadCtrlFlags last stored.
    if (kvTestCtrlFlag(0x10)) kvDevSetAdapterWish(1);
    kvInitDevice();
    kvResetTimer();
    kvCreateHeap();
    kvSetDisplayMode(settings->displayMode, settings->displayWord2, settings->frameInterval);
    kvInitJoystickPorts();
    kvRegisterIdleCallback();
    kvSetUpFileSystem(initLibraryFileSystem);
    return kvStartMessagePump();
}

void kvFinalize() {
    // File system, idle callback and joysticks are shut down while the heap and the device still
    // exist.
    kvFileSystemExit();
    kvUnregisterIdleCallback();
    kvReleaseJoysticks();
    kvFreeVertexWork();
    // Prepared meshes keep records in the heap and buffers on the device:
    // both go before the heap does.
    kvReleaseAllMeshBuffers();
    kvDestroyHeap();
    kvReleaseDeviceResources(); // polygon buffers, then the device
    kvCloseSystem();
}

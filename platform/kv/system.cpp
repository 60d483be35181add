#include "platform/kv/system.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "core/task.h"
#include "host/os/registry.h"
#include "host/os/system_info.h"
#include "platform/kv/device.h"
#include "platform/kv/device_setup.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/display.h"
#include "platform/kv/file_system.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/timer.h"
#include "platform/kv/window.h"

uint32_t CtrlFlags[4];
OsVersionRecord kvOsVersion;
uint32_t kvDrawControl;
uint32_t kvAttrAndMask = 0xFFFFFFFFu;
uint32_t kvAttrOrMask;
ColorF kvMaterialColor;
uint32_t kvStripVertexColor;
void* kvAuxWorkArea;
KvVertexWork kvVertexWork;

namespace {

constexpr int kFrameListSize = 32;
constexpr int kFrameTable2Size = 16;
constexpr int kExitTableSize = 32;

char studioName[64];
char productName[64];
char dataFolder[260];
char backupFolder[260];

// The private heap: every block it handed out, so destroying it frees them.
bool heapExists = false;
std::unordered_set<void*>& heapBlocks() {
    static std::unordered_set<void*> blocks;
    return blocks;
}

KvCallback frameList[kFrameListSize];
int32_t frameListCount = 0;
KvCallback frameEndHook = nullptr;
KvCallback frameTable2[kFrameTable2Size];
KvCallback exitTable[kExitTableSize];

// Names longer than their buffers are cut to fit.
void copyName(char* buffer, size_t size, const char* text) {
    if (text == nullptr) text = "";
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = '\0';
}

void* heapAllocate(size_t size, bool zero) {
    void* p = zero ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
    if (p != nullptr) heapBlocks().insert(p);
    return p;
}

} // namespace

// ---- Names ------------------------------------------------------------------

void kvSetRegistryNames(const char* const names[4]) {
    copyName(studioName, sizeof studioName, names[0]);
    copyName(productName, sizeof productName, names[1]);
    copyName(dataFolder, sizeof dataFolder, names[2]);
    copyName(backupFolder, sizeof backupFolder, names[3]);
}

const char* kvGetProductName() { return productName; }
const char* kvGetDataFolder() { return dataFolder; }
const char* kvGetStudioName() { return studioName; }

// ---- Heap -------------------------------------------------------------------

void kvCreateHeap() { heapExists = true; }

void* kvMalloc(uint32_t size) {
    if (!heapExists) kvCreateHeap();
    return heapAllocate(size, false);
}

void* kvCalloc(uint32_t count, uint32_t size) {
    if (!heapExists) return nullptr;
    const uint64_t total = static_cast<uint64_t>(count) * size;
    if (total > 0xFFFFFFFFull) return nullptr; // a wrapped product would under-allocate
    return heapAllocate(static_cast<size_t>(total), true);
}

void kvFree(void* p) {
    if (p == nullptr) return;
    // A block from elsewhere (or from a heap already destroyed) is left alone.
    if (heapBlocks().erase(p) != 0) std::free(p);
}

void kvDestroyHeap() {
    for (void* p : heapBlocks()) std::free(p);
    heapBlocks().clear();
    heapExists = false;
}

bool kvHeapExists() { return heapExists; }

// ---- Per-frame callbacks ----------------------------------------------------

void kvRegisterFrameCallback(KvCallback fn) {
    // Room for 32; the library itself registers at most six.
    if (frameListCount >= kFrameListSize) return;
    frameList[frameListCount++] = fn;
}

void kvUnregisterFrameCallback(KvCallback fn) {
    for (int32_t i = 0; i < frameListCount; ++i) {
        if (frameList[i] == fn) {
            frameList[i] = frameList[frameListCount - 1];
            frameList[--frameListCount] = nullptr;
            return;
        }
    }
}

void kvClearFrameCallbacks() {
    for (KvCallback& slot : frameList) slot = nullptr;
    frameListCount = 0;
}

KvCallback kvSetFrameEndHook(KvCallback fn) {
    frameEndHook = fn;
    return fn;
}

void kvRunFrameCallbackList() {
    for (int32_t i = 0; i < frameListCount; ++i) {
        if (frameList[i] != nullptr) frameList[i]();
    }
    if (frameEndHook != nullptr) frameEndHook();
}

void kvRegisterFrameCallback2(KvCallback fn) {
    for (KvCallback slot : frameTable2) {
        if (slot == fn) return;
    }
    for (KvCallback& slot : frameTable2) {
        if (slot == nullptr) {
            slot = fn;
            return;
        }
    }
}

void kvUnregisterFrameCallback2(KvCallback fn) {
    for (KvCallback& slot : frameTable2) {
        if (slot == fn) slot = nullptr;
    }
}

void kvClearFrameCallbacks2() {
    for (KvCallback& slot : frameTable2) slot = nullptr;
}

void kvRunFrameCallbackList2() {
    for (KvCallback slot : frameTable2) {
        if (slot != nullptr) slot();
    }
}

void kvRegisterIdleCallback() { kvRegisterFrameCallback(NullFunction); }
void kvUnregisterIdleCallback() { kvUnregisterFrameCallback(NullFunction); }

void kvRunFrameCallbacks() { kvDevRunFrameCallbacks(); }

int32_t kvFrameCallbackCount() { return frameListCount; }

// ---- Exit callbacks ---------------------------------------------------------

void kvClearExitCallbacks() {
    for (KvCallback& slot : exitTable) slot = nullptr;
}

int32_t kvRegisterExitCallback(KvCallback fn) {
    for (KvCallback& slot : exitTable) {
        if (slot == nullptr) {
            slot = fn;
            return 1;
        }
    }
    return 0;
}

int32_t kvAddExitCallback(KvCallback fn) { return kvRegisterExitCallback(fn); }

void kvRunExitCallbacks() {
    for (KvCallback slot : exitTable) {
        if (slot != nullptr) slot();
    }
}

// ---- Registry and system ----------------------------------------------------

namespace {

// Software\<studio>\<product> of the current user; the three handles are
// closed again by closeKeys.
bool openRegistryKeys(HKEY keys[3]) {
    keys[0] = keys[1] = keys[2] = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &keys[0]) != ERROR_SUCCESS) return false;
    if (RegOpenKeyExA(keys[0], studioName, 0, KEY_READ, &keys[1]) != ERROR_SUCCESS) return false;
    return RegOpenKeyExA(keys[1], productName, 0, KEY_READ, &keys[2]) == ERROR_SUCCESS;
}

void closeKeys(HKEY keys[3]) {
    for (int i = 2; i >= 0; --i) {
        if (keys[i] != nullptr) RegCloseKey(keys[i]);
    }
}

} // namespace

void kvReadRegistryValue(const char* name, void* out) {
    HKEY keys[3];
    DWORD size = 0;
    bool found = openRegistryKeys(keys) && RegQueryValueExA(keys[2], name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    closeKeys(keys);
    if (!found) return;
    // Every value the library reads is one 4-byte word: a longer value
    // would run past it, so it is refused like a missing one.
    if (size > 4) return;
    if (openRegistryKeys(keys)) RegQueryValueExA(keys[2], name, nullptr, nullptr, static_cast<uint8_t*>(out), &size);
    closeKeys(keys);
}

void kvReadCtrlFlags() {
    static const char* const names[4] = {"CTRLFLAG0", "CTRLFLAG1", "CTRLFLAG2", "CTRLFLAG3"};
    for (int i = 0; i < 4; ++i) {
        CtrlFlags[i] = 0;
        kvReadRegistryValue(names[i], &CtrlFlags[i]);
    }
}

int32_t kvTestCtrlFlag(uint32_t mask) { return (CtrlFlags[0] & mask) != 0 ? 1 : 0; }

void kvReadOsVersion() {
    OSVERSIONINFOA info {};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    kvOsVersion.size = 148;
    kvOsVersion.major = info.dwMajorVersion;
    kvOsVersion.minor = info.dwMinorVersion;
    kvOsVersion.build = info.dwBuildNumber;
    kvOsVersion.platformId = info.dwPlatformId;
    std::memcpy(kvOsVersion.service, info.szCSDVersion, sizeof kvOsVersion.service);
}

int32_t kvIsWindowsNT() { return kvOsVersion.platformId == 2 ? 1 : 0; }

int32_t kvIsWindows98First() {
    return (kvOsVersion.platformId != 2 && kvOsVersion.major == 4 && kvOsVersion.minor == 10 &&
            kvOsVersion.service[0] == ' ' && kvOsVersion.service[1] == '\0')
               ? 1
               : 0;
}

// ---- Display and frame ------------------------------------------------------

void kvSetDisplayMode(uint32_t mode, uint32_t, uint32_t interval) {
    kvSetFrameInterval(static_cast<int32_t>(interval));
    float width = (mode & 0x10) ? 640.0f : 320.0f;
    float height = (mode & 0x20) ? 480.0f : 240.0f;
    kvDisplay.pixelWidth = static_cast<float>(kvDeviceSetup.backBufferWidth);
    kvDisplay.pixelHeight = static_cast<float>(kvDeviceSetup.backBufferHeight);
    kvDisplay.halfPixelWidth = kvDisplay.pixelWidth * 0.5f;
    kvDisplay.halfPixelHeight = kvDisplay.pixelHeight * 0.5f;
    if (mode & 0x10000) {
        width *= 2.0f;
        if (height == 240.0f) height = 480.0f;
    }
    kvDisplay.screenWidth = width;
    kvDisplay.screenHeight = height;

    kvSetBlendMode(0, 8); // source alpha
    kvSetBlendMode(1, 6); // inverse source alpha
    kvSetAttrMasks(0xFFFFFFFFu, 0);
    kvClearFrameCallbacks();

    kvVertexWork = KvVertexWork {};
    kvBackgroundQuad = KvBackgroundQuad {};
    kvBackgroundQuad.corners[1] = {kvDisplay.pixelWidth, 0};
    kvBackgroundQuad.corners[2] = {kvDisplay.pixelWidth, kvDisplay.pixelHeight};
    kvBackgroundQuad.corners[3] = {0, kvDisplay.pixelHeight};
}

void kvSetClearColor(uint32_t c0, uint32_t c1, uint32_t c2) {
    kvBackgroundQuad.colors[0] = c0;
    kvBackgroundQuad.colors[1] = c1;
    kvBackgroundQuad.colors[2] = c2;
    kvBackgroundQuad.colors[3] = c2;
}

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

void kvShowFrame() {
    kvRunFrameCallbacks();
    kvEndScene();
    kvPresent();
    kvClear();
    kvBeginScene();
    kvWaitFrame();
}

void kvEndScene() { kvDevEndScene(); }
void kvPresent() { kvDevPresent(); }
void kvClear() { kvDevClear(); }
void kvBeginScene() { kvDevBeginScene(); }

// ---- State setters ----------------------------------------------------------

void kvSetDrawControl(uint32_t control) { kvDrawControl = control; }

void kvSetAttrMasks(uint32_t andMask, uint32_t orMask) {
    kvAttrAndMask = andMask;
    kvAttrOrMask = orMask;
}

void kvSetMaterialColor(const ColorF* color) {
    if (color != nullptr) kvMaterialColor = *color;
}

void kvSetStripVertexColor(uint32_t argb) { kvStripVertexColor = argb; }

void kvSetAuxWorkArea(void* area) { kvAuxWorkArea = area; }

void kvMakeTextureDesc(TextureDesc* desc, const void* image, uint32_t format, uint32_t width, uint32_t height) {
    if (desc == nullptr) return;
    desc->pixels = image;
    desc->formatWord = format << 16;
    desc->width = width;
    desc->height = height;
}

int32_t ReturnZero() { return 0; }

// ---- Start-up and take-down -------------------------------------------------

int32_t kvSetUpFileSystem(int32_t (*initFileSystem)()) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int32_t result = initFileSystem();
        if (result == 0) return 0;
        if (result == -23 || result == -33) kvFinalize();
    }
    kvFinalize();
    return -1;
}

namespace {

// The library file system's records, in static areas of their own.
alignas(32) FileSystemBlock fileSystemBlock;
alignas(32) DirectoryRecord directoryRecords[712];

int32_t initLibraryFileSystem() { return kvFileSystemInit(8, &fileSystemBlock, 712, directoryRecords); }

} // namespace

int32_t kvInit(const LibrarySettings* settings) {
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
    kvSetRegistryNames(names);
    kvInitWindowEntry();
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

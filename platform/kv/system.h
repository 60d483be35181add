#pragma once
// The library's system layer: set-up from the settings record and
// take-down, the library heap, the per-frame and exit callback tables, the
// registry flag words, the display mode and a few library-wide state words.
#include <cstdint>

#include "platform/kv/math.h"

struct TextureDesc;

// What the game hands to kvInit. Pointers are the game's own texts; the
// library copies them.
struct LibrarySettings {
    const char* studioName;   // first registry key under Software
    const char* productName;  // window class, window title, second registry key
    const char* dataFolder;   // base of library file names
    const char* backupFolder; // copied, never used
    uint32_t windowed;        // 1 windowed, 0 full screen
    uint32_t displayMode;     // passed to kvSetDisplayMode
    uint32_t displayWord2;    // passed to kvSetDisplayMode, not used there
    uint32_t frameInterval;   // 1/60 s units
    float projectionX;        // read by the game only
    float projectionY;
    uint32_t polyBuffCapacity[9]; // vertex capacities, in polygon-buffer order
    uint32_t deepDepthFormats;    // 1: try the deepest depth formats first
    uint32_t backBufferWidth;
    uint32_t backBufferHeight;
};

// Registry flag words CTRLFLAG0..3. Word 0 bit 0x10: second display
// adapter; bit 0x20: no device fog.
extern uint32_t CtrlFlags[4];

struct OsVersionRecord {
    uint32_t size;
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platformId;
    char service[128];
};
static_assert(sizeof(OsVersionRecord) == 148);
extern OsVersionRecord kvOsVersion;

// Library-wide drawing words that the drawing code reads.
extern uint32_t kvDrawControl;
extern uint32_t kvAttrAndMask;
extern uint32_t kvAttrOrMask;
extern ColorF kvMaterialColor;
extern uint32_t kvStripVertexColor;
extern void* kvAuxWorkArea;

// Vertex work area (allocated, never read by the library).
struct KvVertexWork {
    void* pointer = nullptr;
    uint32_t size = 0;
};
extern KvVertexWork kvVertexWork;

// Start-up and take-down.
int32_t kvInit(const LibrarySettings* settings);
void kvFinalize();
// File-system set-up with the retries of the start-up: a result of 0 ends
// it, -23 or -33 takes the library down before the next try, and after 8
// failures it is taken down once more. Returns 0 or -1.
int32_t kvSetUpFileSystem(int32_t (*initFileSystem)());
void kvSetRegistryNames(const char* const names[4]);
const char* kvGetProductName();
const char* kvGetDataFolder();
const char* kvGetStudioName();

// Library heap. A private heap: destroying it frees every block in it.
void kvCreateHeap();
void* kvMalloc(uint32_t size);
void* kvCalloc(uint32_t count, uint32_t size); // null when no heap exists
void kvFree(void* p);
void kvDestroyHeap();
bool kvHeapExists();

// First per-frame list (packed, 32 slots), its frame-end hook, and the
// second table (16 slots, no duplicates).
using KvCallback = void (*)();
void kvRegisterFrameCallback(KvCallback fn);
void kvUnregisterFrameCallback(KvCallback fn);
void kvClearFrameCallbacks();
KvCallback kvSetFrameEndHook(KvCallback fn);
void kvRunFrameCallbackList();
void kvRegisterFrameCallback2(KvCallback fn);
void kvUnregisterFrameCallback2(KvCallback fn);
void kvClearFrameCallbacks2();
void kvRunFrameCallbackList2();
void kvRegisterIdleCallback();
void kvUnregisterIdleCallback();
// The first list with the frame-end hook, then the second table.
void kvRunFrameCallbacks();
int32_t kvFrameCallbackCount();

// Exit callbacks: 32 slots, run in slot order by kvExit.
void kvClearExitCallbacks();
int32_t kvRegisterExitCallback(KvCallback fn); // 1 stored, 0 table full
int32_t kvAddExitCallback(KvCallback fn);
void kvRunExitCallbacks();

// Registry and system queries.
void kvReadRegistryValue(const char* name, void* out);
void kvReadCtrlFlags();
int32_t kvTestCtrlFlag(uint32_t mask);
void kvReadOsVersion();
int32_t kvIsWindowsNT();
int32_t kvIsWindows98First();

// Display and frame.
void kvSetDisplayMode(uint32_t mode, uint32_t word2, uint32_t interval);
void kvSetClearColor(uint32_t c0, uint32_t c1, uint32_t c2);
void kvSetVertexWorkSizes(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
void kvFreeVertexWork();
// Completes a frame outside the main loop.
void kvShowFrame();
// Public forms of the device's scene bracket.
void kvEndScene();
void kvPresent();
void kvClear();
void kvBeginScene();

// State setters.
void kvSetDrawControl(uint32_t control);
void kvSetAttrMasks(uint32_t andMask, uint32_t orMask);
void kvSetMaterialColor(const ColorF* color);
void kvSetStripVertexColor(uint32_t argb);
void kvSetAuxWorkArea(void* area);

// Fills a texture descriptor: image, format in the upper 16 bits, size.
void kvMakeTextureDesc(TextureDesc* desc, const void* image, uint32_t format, uint32_t width, uint32_t height);

int32_t ReturnZero();

#pragma once
// The library's system layer: set-up from the settings record and
// take-down, and the names it was set up with. The heap, callback tables,
// registry words, display and drawing words have headers of their own.
#include <cstdint>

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

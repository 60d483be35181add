#pragma once
// Managed textures shared by global index and counted by references, texture
// lists, palette banks and texture binding.
#include <cstdint>

namespace host::gfx {
class Texture;
}

// Attribute bits of a list entry that the loader reads.
constexpr uint32_t kTexAttrFromMemory = 0x40000000;  // name points at in-memory data
constexpr uint32_t kTexAttrGlobalIndex = 0x00800000; // texture word holds the global index
constexpr int32_t kNoGlobalIndex = static_cast<int32_t>(0xFFFFFFEF); // -17

constexpr uint32_t kManagedTextureCount = 2048;
constexpr uint32_t kPaletteBankCount = 128;
constexpr uint32_t kPaletteColourCount = 2048;

// The library's class of a texture, from its formats; the records keep it
// in a u32 word.
enum PixelClass : uint32_t {
    kPixelClassArgb1555 = 0,
    kPixelClassRgb565 = 0x08000000,
    kPixelClassArgb4444 = 0x10000000,
    kPixelClassYuv422 = 0x18000000,
    kPixelClassBump = 0x20000000,
    kPixelClassPalette4 = 0x28000000,
    kPixelClassPalette8 = 0x30000000,
    kPixelClassArgb8888 = 0x38000000,
};

struct ManagedTexture {
    int32_t globalIndex = -1;
    int32_t paletteBank = -1;
    const uint8_t* image = nullptr; // while loading: the texture's chunk data
    uint32_t formatWord = 0;        // high half: pixel format | data format << 8
    uint32_t pixelClass = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0;
    host::gfx::Texture* deviceTexture = nullptr;
    const uint8_t* pixels = nullptr; // while loading: the pixel data
    uint8_t* indexBuffer = nullptr;  // palettised: one index per texel, row order
    uint16_t referenceCount = 0;
    uint16_t paletteStamp = 0xFFFF;
};

struct TexListEntry {
    // Texture file name without extension; with kTexAttrFromMemory a
    // PvrMemoryImage (or, with kTexAttrGlobalIndex too, a TextureDesc).
    const void* name = nullptr;
    uint32_t attributes = 0;
    // Null until loaded; before loading, an entry with kTexAttrGlobalIndex
    // keeps its global index in this word (see kvEntryGlobalIndex).
    ManagedTexture* texture = nullptr;
};

struct TexList {
    TexListEntry* entries = nullptr;
    uint32_t count = 0;
};

// Pairs a pack name with the list that receives it; a null list ends a table.
struct TexPackTableEntry {
    const char* packName; // null: the list loads from its own names
    TexList* list;
};

struct PaletteBank {
    int32_t bankNumber = -1;
    uint32_t slot = 0;
    uint8_t* colours = nullptr; // 16 colours of red, green, blue, alpha
    uint32_t stamp = 0;
};

// texture_manager.cpp
// Texture table and lists.
void kvInitTextureManager(ManagedTexture* table, uint32_t count);
int32_t kvSetTexlist(TexList* list);
TexList* kvGetCurrentTexlist();
int32_t kvSelectTexture(uint32_t n);
uint32_t kvDevSelectTexture(uint32_t n);
int32_t kvBindTextureById(int32_t globalIndex);
int32_t kvSetTextureById(int32_t globalIndex);

// texture_formats.cpp
int32_t kvUpdateTexture(int32_t globalIndex, const void* pixels);

// texture_manager.cpp
void kvSetTextureKey(uint32_t n, int32_t bank);
int32_t kvReleaseTexlist(TexList* list);
void kvReleaseTextureReferences();
void kvResetTextureCache();
void kvSetWorkBuffer(void* address, int32_t size);
void* kvGetWorkBuffer(int32_t* size);

// Records of the installed table (for the loader and for tests).
ManagedTexture* kvGetTextureTable(uint32_t* count);
// The record holding a global index, else the first free one, else null.
ManagedTexture* kvFindTextureRecord(int32_t globalIndex);
// Whether p is a record of the installed table.
bool kvIsManagedTexture(const ManagedTexture* p);
void kvReleaseTextureImage(ManagedTexture* t);

// List entries.
void kvMakeTexlistEntry(TexListEntry* entry, const void* pointer, uint32_t globalId, uint32_t attributes);
void kvBuildTexlistFromNames(TexList* list, TexListEntry* entries, char (*names)[28], int32_t n);
int32_t kvEntryGlobalIndex(const TexListEntry* entry);
// Whether every entry of the list holds a loaded texture.
bool kvIsTexlistLoaded(const TexList* list);

// Binding.
uint32_t kvBindTexture(ManagedTexture* t);
void kvUnbindTexture();
void kvSetDeviceTexture(uint32_t stage);
void kvResetTextureBinding();
void kvBindTextureToStage(uint32_t stage, ManagedTexture* t);
void kvBindListTextureToStage(uint32_t stage, uint32_t n);
void kvSetTextureAddressMode(uint32_t attributes);
int32_t kvEnableEnvTexCoords();
int32_t kvDisableEnvTexCoords();
int32_t kvGetBoundTextureIndex();

// Palettes.
void kvSetPaletteFormat(uint32_t format);
// Both return false when no palette bank record is left (the caller ends
// the program or refuses the load).
bool kvLoadPaletteEntries(uint32_t start, uint32_t count, const void* data);
bool kvStoreTexturePalette(uint32_t bank, uint32_t count, uint32_t format, const void* data);
void kvInitPaletteBanks();
bool kvRefreshPaletteTexture(ManagedTexture* t);
const PaletteBank* kvGetPaletteBank(int32_t bankNumber);
const uint8_t* kvGetPaletteColours(); // the 2048-colour store

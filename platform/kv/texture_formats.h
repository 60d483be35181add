#pragma once
// Texture packs (.pvm), single textures (.pvr), palettes (.pvp) and raw
// pixels in memory, converted into managed device textures.
#include <cstddef>
#include <cstdint>

#include "host/gfx/device.h"
#include "platform/kv/texture_manager.h"

// Raw pixels already in memory; its fields are those of ManagedTexture from
// the image pointer to the index buffer.
struct TextureDesc {
    const void* pixels = nullptr;
    uint32_t formatWord = 0; // format in the high half
    uint32_t pixelClass = 0; // recomputed on load
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0; // bytes at pixels
    host::gfx::Texture* deviceTexture = nullptr;
    uint8_t* indexBuffer = nullptr;
};

// A texture image held in memory, named by a list entry with the memory
// attribute: the image and its length.
struct PvrMemoryImage {
    const void* data = nullptr;
    uint32_t size = 0;
};

// What kvLoadPaletteFile fills; the colour buffer is the caller's.
struct PaletteFileRecord {
    void* colours = nullptr;
    uint32_t colourBufferSize = 0; // bytes the caller's buffer holds
    uint16_t format = 0;
    uint16_t word1 = 0;
    uint16_t word2 = 0;
    uint16_t colourDataSize = 0; // bytes
};

// Why the last texture was not loaded.
enum class KvTextureStatus {
    Ok,
    TableFull,   // no record left: the entry stays null
    BadImage,    // truncated, corrupt or inconsistent data: refused
    Unhandled,   // a format the library does not convert
    DeviceFailure,
};

void kvInitTextureFormats();
// Class of a format word (high half), or kPixelClassNone when it has none.
constexpr uint32_t kPixelClassNone = 0xFFFFFFFF;
uint32_t kvPixelClassOf(uint32_t formatWord);
host::gfx::Format kvDeviceFormatOfClass(uint32_t pixelClass);

int32_t kvLoadTexlist(TexList* list);
int32_t kvLoadPvmFile(const char* name, TexList* list);
// Pack parsing into a list whose entry array has room for list->count
// entries: the list's count becomes the pack's count (capped at that room).
// 1 when every texture was read, -1 otherwise (textures read so far stay
// loaded); a header that disagrees with the file is refused whole.
int32_t kvParsePvmImage(const void* image, size_t size, TexList* list);
int32_t kvGetPvmGlobalIndex(const void* pvmhChunk, size_t chunkBytes, uint16_t k);
ManagedTexture* kvLoadPvrImage(const void* image, size_t size, int32_t globalIndex);
ManagedTexture* kvLoadTextureDesc(const TextureDesc* desc, int32_t globalIndex);
// Fills the record's device texture from its pixels (n bytes).
bool kvConvertPvrImage(ManagedTexture* t, const void* pixels, size_t n);
void kvAddDefaultExtension(char* out, size_t outSize, const char* name, const char* ext);
void kvLoadPaletteFile(const char* name, PaletteFileRecord* record);
// The same from a palette file's image of size bytes already in memory.
void kvReadPaletteImage(const uint8_t* image, uint32_t size, PaletteFileRecord* record);
// Palette entry conversion into red, green, blue, alpha bytes; the source
// bytes each entry uses.
uint32_t kvConvertPaletteEntry(uint32_t format, const uint8_t* src, uint8_t* rgba);

// The outcome of the last load, and whether any load since the last call
// to kvClearTextureStatus met a format the library does not handle.
KvTextureStatus kvGetTextureStatus();
bool kvTextureFormatUnhandled();
void kvClearTextureStatus();

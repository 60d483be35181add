/*
 * Turns texture images from files, packs and memory into device textures held in reference-counted
 * records. A load fills a header from the image's chunks or a descriptor, checkTexture decides
 * whether a converter exists and how many bytes it will read, and installTexture takes the record
 * for the global index and converts into it. Conversion locks each device level and lets a
 * converter from pvr_decode write there; palettised images also keep their indices in memory. The
 * outcome of the latest load stays in a shared status. kvInitTextureFormats should run once the
 * device exists, because it reads the device's mipmap capability.
 */
#include "platform/kv/texture_formats.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/kv/device.h"
#include "platform/kv/file_system.h"
#include "platform/kv/pvr_decode.h"

using host::gfx::Format;

namespace {

constexpr uint32_t kTagPvmh = kvMakeTag('P', 'V', 'M', 'H');
constexpr uint32_t kTagPvrt = kvMakeTag('P', 'V', 'R', 'T');
constexpr uint32_t kTagGbix = kvMakeTag('G', 'B', 'I', 'X');
constexpr size_t kNameSize = 260;

// A row with Format::Unknown, such as the YUV one, makes checkTexture refuse the class, so its
// texel size of 0 is not used.
struct ClassInfo {
    uint32_t pixelClass;
    Format format;
    uint32_t bytesPerTexel;
};

// Device format and texel size by class (index = class / 0x08000000).
ClassInfo g_classes[8] = {
    {kPixelClassArgb1555, Format::A1R5G5B5, 2}, {kPixelClassRgb565, Format::R5G6B5, 2},
    {kPixelClassArgb4444, Format::A4R4G4B4, 2}, {kPixelClassYuv422, Format::Unknown, 0},
    {kPixelClassBump, Format::R5G6B5, 2},       {kPixelClassPalette4, Format::A4R4G4B4, 2},
    {kPixelClassPalette8, Format::A4R4G4B4, 2}, {kPixelClassArgb8888, Format::A8R8G8B8, 4},
};

// When this is false, mipmapped images are refused rather than loaded with one level: isMipmapped
// then answers false, and singleConverter has no entry for their data formats.
bool g_canMipmap = true;
KvTextureStatus g_status = KvTextureStatus::Ok;
// Stays set through later successful loads until kvClearTextureStatus, while g_status holds just
// the latest result.
bool g_unhandledSeen = false;

void setStatus(KvTextureStatus s) {
    g_status = s;
    if (s == KvTextureStatus::Unhandled) g_unhandledSeen = true;
}

// A format word carries the pixel format in bits 16 to 23 and the data format in bits 24 to 31:
// 0x01020000 is data format 1 with pixel format 2.
uint32_t pixelFormatOf(uint32_t formatWord) {
    return (formatWord >> 16) & 0xFF;
}
uint32_t dataFormatOf(uint32_t formatWord) {
    return (formatWord >> 24) & 0xFF;
}

bool isMipmapped(uint32_t df) {
    switch (df) {
    // 0x06, 0x08 and 0x0F count as mipmapped but have no entry in mipConverter, so checkTexture
    // refuses them.
    case 0x02: case 0x04: case 0x06: case 0x08: case 0x0F: case 0x11: case 0x12:
        return g_canMipmap;
    default:
        return false;
    }
}

// A null result means that the combination is refused. kvConvertPixels calls the result unchecked,
// so checkTexture must have passed the same class and data format first.
KvConverter singleConverter(uint32_t pixelClass, uint32_t df) {
    if (pixelClass == kPixelClassBump) {
        switch (df) {
        case 0x01: return kvDecodeBumpMap;
        case 0x03: case 0x09: case 0x10: return kvSkipConverter;
        default: return nullptr;
        }
    }
    switch (df) {
    case 0x01: return kvDetwiddle;
    case 0x03: return kvDecodeVq;
    // convertImage decodes the indices into a buffer of its own, so nothing is read from the image
    // here.
    case 0x05: case 0x07: return kvClearConverter;
    case 0x09: return kvCopyRectangle;
    case 0x10: return kvDecodeSmallVq;
    default: return nullptr;
    }
}

KvMipConverter mipConverter(uint32_t pixelClass, uint32_t df) {
    // Bump maps have no mipmapped form here, so those images end as Unhandled.
    if (pixelClass == kPixelClassBump) return nullptr;
    switch (df) {
    case 0x02: return kvDetwiddleMipLevel;
    case 0x04: return kvDecodeVqMipLevel;
    case 0x11: return kvDecodeSmallVqMipLevel;
    case 0x12: return kvDetwiddleMipLevelAlt;
    default: return nullptr;
    }
}

bool isPalettised(uint32_t pixelClass) {
    return pixelClass == kPixelClassPalette4 || pixelClass == kPixelClassPalette8;
}

// Bytes of pixel data a texture needs, or the status that refuses it.
KvTextureStatus checkTexture(uint32_t formatWord, uint32_t w, uint32_t h, uint64_t* needed) {
    const uint32_t cls = kvPixelClassOf(formatWord);
    const uint32_t df = dataFormatOf(formatWord);
    if (cls == kPixelClassNone || kvDeviceFormatOfClass(cls) == Format::Unknown) return KvTextureStatus::Unhandled;
    const bool mip = isMipmapped(df);
    // The lookup must match the choice convertImage makes later, which also goes by isMipmapped.
    if (mip ? mipConverter(cls, df) == nullptr : singleConverter(cls, df) == nullptr) {
        return KvTextureStatus::Unhandled;
    }
    if (df == 0x10 || df == 0x11) {
        // Tested here so that an unsupported width is reported as Unhandled; kvPvrPixelDataSize
        // would answer 0, which becomes BadImage.
        if (kvSmallVqCodebookSize(w, df == 0x11) == 0) return KvTextureStatus::Unhandled;
    }
    uint32_t s = g_classes[cls / 0x08000000u].bytesPerTexel;
    // The table gives the texel size of the device texture, while a palettised image holds
    // indices.
    if (isPalettised(cls)) s = 1;
    if (cls == kPixelClassBump && df != 0x01) {
        // Drawn flat: nothing is read, but the size must still make a texture.
        *needed = 0;
        return (w && h && w <= 1024 && h <= 1024) ? KvTextureStatus::Ok : KvTextureStatus::BadImage;
    }
    *needed = kvPvrPixelDataSize(df, w, h, cls == kPixelClassBump ? 2 : s);
    return *needed ? KvTextureStatus::Ok : KvTextureStatus::BadImage;
}

host::gfx::Texture* createTexture(uint32_t w, uint32_t h, uint32_t levels, Format f) {
    host::gfx::Device* d = kvGetDevice();
    // Without a device the result is null, which the callers report as DeviceFailure.
    return d ? d->createTexture(w, h, levels, 0, f, host::gfx::pool::Managed) : nullptr;
}

// One level: create when missing, lock, convert, unlock.
KvTextureStatus kvConvertPixels(Format f, ManagedTexture* t, const uint8_t* pixels, uint32_t cls, uint32_t df,
                                uint32_t s) {
    // A texture already in the record is written over, so f counts just when one has to be
    // created. This is the path kvUpdateTexture takes for a loaded texture.
    if (t->deviceTexture == nullptr) {
        t->deviceTexture = createTexture(t->width, t->height, 1, f);
        if (t->deviceTexture == nullptr) return KvTextureStatus::DeviceFailure;
    }
    host::gfx::LockedRect lr;
    // On failure the device texture stays in the record; installTexture sees it there and releases
    // it.
    if (!t->deviceTexture->lock(0, &lr)) return KvTextureStatus::DeviceFailure;
    singleConverter(cls, df)(KvSurface{static_cast<uint8_t*>(lr.bits), lr.pitch}, pixels, t->width, t->height, s);
    t->deviceTexture->unlock(0);
    return KvTextureStatus::Ok;
}

KvTextureStatus kvConvertMipLevels(Format f, ManagedTexture* t, const uint8_t* pixels, uint32_t cls,
                                   uint32_t df, uint32_t s) {
    if (t->deviceTexture == nullptr) {
        // A level count of 0 asks for the whole chain; its length is tested below before a level
        // is locked.
        t->deviceTexture = createTexture(t->width, t->height, 0, f);
        if (t->deviceTexture == nullptr) return KvTextureStatus::DeviceFailure;
    }
    const uint32_t levels = kvLog2(t->width) + 1;
    // The chain has to reach down to 1x1: a width of 64 needs 6 + 1 = 7 levels.
    if (t->deviceTexture->levelCount() < levels) return KvTextureStatus::DeviceFailure;
    const KvMipConverter conv = mipConverter(cls, df);
    for (uint32_t i = 1; i <= levels; ++i) {
        host::gfx::LockedRect lr;
        if (!t->deviceTexture->lock(i - 1, &lr)) return KvTextureStatus::DeviceFailure;
        // Device levels run from the largest down, image levels from 1x1 up. For a width of 64, i
        // = 1 pairs device level 0 with k = 6, and i = 7 pairs device level 6 with k = 0.
        conv(KvSurface{static_cast<uint8_t*>(lr.bits), lr.pitch}, pixels, t->width, s, levels - i);
        t->deviceTexture->unlock(i - 1);
    }
    return KvTextureStatus::Ok;
}

// Writes the image into the record's device texture and sets its size. The format word and
// dimensions must have passed checkTexture, and pixels must hold the bytes it asked for, because
// nothing is tested again here.
KvTextureStatus convertImage(ManagedTexture* t, const uint8_t* pixels) {
    const uint32_t cls = t->pixelClass;
    const uint32_t df = dataFormatOf(t->formatWord);
    if (isPalettised(cls)) {
        const size_t texels = size_t{t->width} * t->height;
        auto* indices = static_cast<uint8_t*>(std::malloc(texels));
        // Nothing in the record has changed yet, so its former index buffer survives a failed
        // allocation.
        if (indices == nullptr) return KvTextureStatus::DeviceFailure;
        // The index buffer poses as a surface whose pitch is the width, so the rows lie packed at
        // one byte per texel.
        const KvSurface out{indices, static_cast<int32_t>(t->width)};
        if (cls == kPixelClassPalette4) {
            kvDetwiddlePalette4(out, pixels, t->width, t->height, 1);
        } else {
            kvDetwiddle(out, pixels, t->width, t->height, 1);
        }
        // The record owns this buffer. The old one is freed once the new indices are complete; on
        // a first load it is null, which free accepts.
        std::free(t->indexBuffer);
        t->indexBuffer = indices;
        t->paletteStamp = 0xFFFF; // recoloured at the next bind
        KvTextureStatus st = kvConvertPixels(Format::A8R8G8B8, t, pixels, cls, df, 4);
        // The 16-bit format is tried just when no texture could be created. After a failed lock a
        // texture exists, and a second attempt would use that same one.
        if (st != KvTextureStatus::Ok && t->deviceTexture == nullptr) {
            st = kvConvertPixels(Format::A4R4G4B4, t, pixels, cls, df, 2);
        }
        // Counts one byte per index, whichever device format was taken.
        t->size = t->width * t->height;
        return st;
    }
    const ClassInfo& ci = g_classes[cls / 0x08000000u];
    const KvTextureStatus st = isMipmapped(df)
                                   ? kvConvertMipLevels(ci.format, t, pixels, cls, df, ci.bytesPerTexel)
                                   : kvConvertPixels(ci.format, t, pixels, cls, df, ci.bytesPerTexel);
    // Counts the largest level alone: 64x64 at 2 bytes gives 8192, with or without mipmaps.
    t->size = t->width * t->height * ci.bytesPerTexel;
    return st;
}

// Takes the record for the header and converts into it when it is new.
ManagedTexture* installTexture(const ManagedTexture& header, const uint8_t* pixels) {
    ManagedTexture* t = kvFindTextureRecord(header.globalIndex);
    if (t == nullptr) {
        setStatus(KvTextureStatus::TableFull);
        return nullptr;
    }
    // A record already in use is shared: its count rises and the new pixels are ignored. Loading
    // another image under the same global index therefore does not replace the first;
    // kvUpdateTexture does that.
    if (t->referenceCount == 0) {
        *t = header;
        const KvTextureStatus st = convertImage(t, pixels);
        // Both pointers lead into the caller's image, which kvLoadTexlist and kvLoadPvmFile free
        // right after the load.
        t->image = nullptr;
        t->pixels = nullptr;
        if (st != KvTextureStatus::Ok && t->deviceTexture != nullptr) {
            // A level that could not be written: the texture is not kept.
            kvReleaseTextureImage(t);
            setStatus(st);
            return nullptr;
        }
        // A texture the device could not create stays, without pixels.
        setStatus(st);
    } else {
        setStatus(KvTextureStatus::Ok);
    }
    // Also reached when no device texture could be created, so a non-null result does not mean
    // success; kvGetTextureStatus tells the two apart.
    ++t->referenceCount;
    return t;
}

// Puts the low byte first whatever the host's byte order, and p needs no alignment.
uint16_t read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t read32(const uint8_t* p) {
    return kvChunkTag(p);
}

// The head of a single texture's "PVRT" chunk; the pixels follow at 16.
struct PvrTexture {
    uint16_t formats; // pixel format + 256 x data format
    uint16_t width, height;
};

// The format is at byte 8, width and height at 12 and 14; bytes 10 and 11 are passed over.
PvrTexture readPvrTexture(const uint8_t* chunk) { return {read16(chunk + 8), read16(chunk + 12), read16(chunk + 14)}; }

} // namespace

void kvInitTextureFormats() {
    // Palettised textures are reported as 32-bit from here on. convertImage names its formats
    // itself, so these rows serve the lookups through kvDeviceFormatOfClass and checkTexture.
    g_classes[5] = {kPixelClassPalette4, Format::A8R8G8B8, 4};
    g_classes[6] = {kPixelClassPalette8, Format::A8R8G8B8, 4};
    host::gfx::Device* d = kvGetDevice();
    // With no device yet, mipmaps are assumed to work.
    g_canMipmap = d == nullptr || (d->caps().textureCaps & host::gfx::caps::TextureMipMap) != 0;
}

uint32_t kvPixelClassOf(uint32_t formatWord) {
    const uint32_t df = dataFormatOf(formatWord);
    // Data formats 5 to 8 settle the class before the pixel format is looked at.
    if (df == 5 || df == 6) return kPixelClassPalette4;
    if (df == 7 || df == 8) return kPixelClassPalette8;
    switch (pixelFormatOf(formatWord)) {
    case 0: return kPixelClassArgb1555;
    case 1: return kPixelClassRgb565;
    case 2: return kPixelClassArgb4444;
    case 3: return kPixelClassYuv422;
    case 4: return kPixelClassBump;
    case 6: return kPixelClassArgb8888;
    default: return kPixelClassNone;
    }
}

Format kvDeviceFormatOfClass(uint32_t pixelClass) {
    // Classes are multiples of 0x08000000, so a value with lower bits set is not a class and must
    // not be turned into a table index.
    if (pixelClass == kPixelClassNone || (pixelClass & 0x07FFFFFF) != 0) return Format::Unknown;
    return g_classes[pixelClass / 0x08000000u].format;
}

KvTextureStatus kvGetTextureStatus() {
    return g_status;
}
bool kvTextureFormatUnhandled() {
    return g_unhandledSeen;
}
void kvClearTextureStatus() {
    g_status = KvTextureStatus::Ok;
    g_unhandledSeen = false;
}

// Fills a header from a "PVRT" chunk: the format word, the pixel class, the
// size and the pixel data as far as the image holds it (some writers count
// the chunk head in its size). The chunk holds its 16-byte head.
static void kvReadPvrtHeader(ManagedTexture* header, const uint8_t* pvrt, size_t pvrtBytes) {
    const PvrTexture texture = readPvrTexture(pvrt);
    // The shift puts the chunk's 16 bits where pixelFormatOf and dataFormatOf look: 0x0102 becomes
    // 0x01020000.
    header->formatWord = uint32_t{texture.formats} << 16;
    header->pixelClass = kvPixelClassOf(header->formatWord);
    header->width = texture.width;
    header->height = texture.height;
    // The chunk size counts from byte 8, so 8 of its bytes belong to the head. A size of 2056 with
    // 1040 bytes present gives min(2048, 1024) = 1024. The caller has made sure that neither
    // subtraction drops below zero.
    header->size = static_cast<uint32_t>(std::min<size_t>(kvChunkSize(pvrt) - 8, pvrtBytes - 16));
    header->pixels = pvrt + 16;
}

// Walks the image's chunks up to the first "PVRT": "GBIX" replaces the
// global index, "PVRT" fills the header; false when no whole "PVRT" is found.
static bool kvReadPvrChunks(ManagedTexture* header, size_t size) {
    ChunkIterator it;
    kvChunkIterInit(&it, header->image, size);
    while (const uint8_t* c = kvChunkIterNext(&it)) {
        const uint32_t tag = kvChunkTag(c);
        const size_t bytes = kvChunkBytes(&it, c);
        // A "GBIX" chunk too short for its index is passed over, and the index given by the caller
        // stands. One after the "PVRT" is not reached.
        if (tag == kTagGbix && bytes >= 12) {
            header->globalIndex = static_cast<int32_t>(read32(c + 8));
        } else if (tag == kTagPvrt) {
            // Guards the two subtractions in kvReadPvrtHeader, which would wrap around to huge
            // sizes.
            if (bytes < 16 || kvChunkSize(c) < 8) return false;
            kvReadPvrtHeader(header, c, bytes);
            return true;
        }
    }
    return false;
}

// Loads one image and counts a reference. globalIndex is used unless a "GBIX" chunk ahead of the
// pixels names another. The image is borrowed for the call and can be freed afterwards.
ManagedTexture* kvLoadPvrImage(const void* image, size_t size, int32_t globalIndex) {
    if (image == nullptr) {
        setStatus(KvTextureStatus::BadImage);
        return nullptr;
    }
    ManagedTexture header;
    header.globalIndex = globalIndex;
    header.image = static_cast<const uint8_t*>(image);
    if (!kvReadPvrChunks(&header, size)) {
        setStatus(KvTextureStatus::BadImage);
        return nullptr;
    }
    uint64_t needed = 0;
    const KvTextureStatus st = checkTexture(header.formatWord, header.width, header.height, &needed);
    // The converters do not know where the image ends, so one that holds less than they will read
    // is refused here, before a record is taken.
    if (st != KvTextureStatus::Ok || needed > header.size) {
        setStatus(st != KvTextureStatus::Ok ? st : KvTextureStatus::BadImage);
        return nullptr;
    }
    return installTexture(header, header.pixels);
}

ManagedTexture* kvLoadTextureDesc(const TextureDesc* desc, int32_t globalIndex) {
    if (desc == nullptr || desc->pixels == nullptr) {
        setStatus(KvTextureStatus::BadImage);
        return nullptr;
    }
    ManagedTexture header;
    header.globalIndex = globalIndex;
    header.formatWord = desc->formatWord;
    // The class is derived from the format word, as it is for a chunk image.
    header.pixelClass = kvPixelClassOf(desc->formatWord);
    header.width = desc->width;
    header.height = desc->height;
    header.size = desc->size;
    uint64_t needed = 0;
    const KvTextureStatus st = checkTexture(header.formatWord, header.width, header.height, &needed);
    // A descriptor that gives its size is held to it; one without trusts its maker.
    if (st != KvTextureStatus::Ok || (desc->size != 0 && needed > desc->size)) {
        setStatus(st != KvTextureStatus::Ok ? st : KvTextureStatus::BadImage);
        return nullptr;
    }
    return installTexture(header, static_cast<const uint8_t*>(desc->pixels));
}

// Converts new pixels into an existing record in place; n is the number of bytes at pixels. It
// leaves g_status and the reference count alone, and its result is the sole report.
bool kvConvertPvrImage(ManagedTexture* t, const void* pixels, size_t n) {
    if (t == nullptr || pixels == nullptr) return false;
    uint64_t needed = 0;
    if (checkTexture(t->formatWord, t->width, t->height, &needed) != KvTextureStatus::Ok || needed > n) return false;
    return convertImage(t, static_cast<const uint8_t*>(pixels)) == KvTextureStatus::Ok;
}

int32_t kvUpdateTexture(int32_t globalIndex, const void* pixels) {
    uint32_t count = 0;
    ManagedTexture* table = kvGetTextureTable(&count);
    for (uint32_t i = 0; i < count; ++i) {
        ManagedTexture* t = &table[i];
        // Records without references may still carry an old index, so they are passed over.
        if (t->globalIndex != globalIndex || t->referenceCount == 0) continue;
        uint64_t needed = 0;
        // The size comes from the record and not from the caller, who must supply at least that
        // many bytes: 8192 for a 64x64 twiddled texture of 2-byte texels.
        checkTexture(t->formatWord, t->width, t->height, &needed);
        // New pixels of the record's own format and size: the caller's buffer.
        kvConvertPvrImage(t, pixels, needed);
        // Says that a live record was found; the result of the conversion is not passed on.
        return 1;
    }
    return -1;
}

void kvAddDefaultExtension(char* out, size_t outSize, const char* name, const char* ext) {
    if (out == nullptr || outSize == 0) return;
    const size_t len = std::strlen(name);
    // An extension counts when the last four characters match ext in any letter case: "a.PVR"
    // stays as it is, while "a.tga" becomes "a.tga.pvr". ext must be a dot and three letters.
    const bool hasExt = len >= 4 && name[len - 4] == '.' && ::strcasecmp(name + len - 4, ext) == 0;
    // The short format ignores the extra argument. snprintf cuts a long path to fit and still
    // terminates it.
    std::snprintf(out, outSize, hasExt ? "%s" : "%s%s", name, ext);
}

// Loads each entry from its own source and stores the texture, or null where that failed. The
// result is 1 even then, so callers look at the entries; -1 means just a null list.
int32_t kvLoadTexlist(TexList* list) {
    if (list == nullptr) return -1;
    for (uint32_t i = 0; list->entries != nullptr && i < list->count; ++i) {
        TexListEntry& e = list->entries[i];
        int32_t index = kvEntryGlobalIndex(&e);
        // Reloading an entry that already points at its record keeps its index.
        if ((e.attributes & kTexAttrGlobalIndex) && kvIsManagedTexture(e.texture)) {
            // A record without references no longer stands for its index, so the entry loads as
            // one without an index.
            index = e.texture->referenceCount > 0 ? e.texture->globalIndex : kNoGlobalIndex;
        }
        ManagedTexture* t = nullptr;
        // The attributes decide what name points to: a file name without kTexAttrFromMemory, a
        // PvrMemoryImage with that bit alone, a TextureDesc with kTexAttrGlobalIndex as well.
        if ((e.attributes & kTexAttrFromMemory) == 0) {
            char path[kNameSize];
            kvAddDefaultExtension(path, sizeof path, e.name ? static_cast<const char*>(e.name) : "", ".pvr");
            uint32_t size = 0;
            if (e.name != nullptr) {
                if (void* image = kvReadWholeFile(path, &size)) {
                    t = kvLoadPvrImage(image, size, index);
                    // Can be freed at once, because installTexture keeps no pointer into it.
                    kvFreeWholeFile(image);
                }
            }
        } else if ((e.attributes & kTexAttrGlobalIndex) == 0) {
            const auto* mem = static_cast<const PvrMemoryImage*>(e.name);
            if (mem != nullptr) t = kvLoadPvrImage(mem->data, mem->size, index);
        } else {
            t = kvLoadTextureDesc(static_cast<const TextureDesc*>(e.name), index);
        }
        e.texture = t;
    }
    return 1;
}

namespace {

// The "PVMH" chunk of a texture pack: its flags, its count and the size of
// one entry (a texture number, then a name, a format word, a dimension word
// and a global index as the flags say).
struct PvmFile {
    uint16_t flags;
    uint16_t count;
    size_t entrySize;
};
constexpr uint16_t kPvmEntryName = 1, kPvmEntryFormat = 2, kPvmEntryDimensions = 4, kPvmEntryGlobalIndex = 8;

// The header of a "PVMH" chunk of at least 12 bytes.
PvmFile readPvmHeader(const uint8_t* chunk) {
    const uint16_t flags = read16(chunk + 8);
    // With the four known flags set, an entry takes 2 + 28 + 2 + 2 + 4 = 38 bytes; with the global
    // index alone, 6.
    const size_t entrySize = 2 + ((flags & kPvmEntryName) ? 28 : 0) + ((flags & kPvmEntryFormat) ? 2 : 0) +
                             ((flags & kPvmEntryDimensions) ? 2 : 0) + ((flags & kPvmEntryGlobalIndex) ? 4 : 0);
    return {flags, read16(chunk + 10), entrySize};
}

// The 16-byte header of a palette file; its colours follow it.
struct PvpPalette {
    uint16_t format;      // the pixel formats' codes; 6 takes 4 bytes a colour, the others 2
    uint16_t word1, word2; // handed to the caller's record
    uint16_t colourCount;
};
constexpr uint32_t kPvpHeaderSize = 16;

PvpPalette readPvpHeader(const uint8_t* p) { return {read16(p + 8), read16(p + 10), read16(p + 12), read16(p + 14)}; }

} // namespace

// Returns the global index of texture k, or -1 when the pack carries none, k is beyond its count
// or the entry runs past the chunk.
int32_t kvGetPvmGlobalIndex(const void* pvmhChunk, size_t chunkBytes, uint16_t k) {
    if (pvmhChunk == nullptr || chunkBytes < 12) return -1;
    const auto* p = static_cast<const uint8_t*>(pvmhChunk);
    const PvmFile pack = readPvmHeader(p);
    if ((pack.flags & kPvmEntryGlobalIndex) == 0 || k >= pack.count) return -1;
    // The index is the last word of texture k's entry.
    const size_t at = 8 + pack.entrySize * (size_t{k} + 1);
    // Entries start at byte 12, so the last word of entry k lies at 12 - 4 plus k + 1 entries.
    // With 38-byte entries, texture 1 covers bytes 50 to 87 and its index is at 84.
    if (at + 4 > chunkBytes) return -1;
    return static_cast<int32_t>(read32(p + at));
}

// Loads a pack's textures into the list in the order of their chunks. The "PVMH" chunk must come
// before the first "PVRT", and later ones are ignored. The result is 1 once as many images as the
// list takes have been met; an image that ends sooner gives -1, with the entries filled so far
// left in place.
int32_t kvParsePvmImage(const void* image, size_t size, TexList* list) {
    if (image == nullptr || list == nullptr) return -1;
    ChunkIterator it;
    kvChunkIterInit(&it, image, size);
    const uint8_t* header = nullptr;
    size_t headerBytes = 0;
    uint32_t count = 0;
    uint32_t k = 0;
    while (const uint8_t* c = kvChunkIterNext(&it)) {
        const uint32_t tag = kvChunkTag(c);
        if (tag == kTagPvmh && header == nullptr) {
            headerBytes = kvChunkBytes(&it, c);
            // readPvmHeader reads up to byte 12.
            if (headerBytes < 12) return -1;
            const PvmFile pack = readPvmHeader(c);
            const uint32_t packCount = pack.count;
            // The entry table must lie inside the header chunk.
            if (12 + pack.entrySize * packCount > headerBytes) return -1;
            // A list holds no more textures than its entry array has room for.
            count = std::min(packCount, list->count);
            if (list->entries == nullptr) count = 0;
            list->count = count;
            header = c;
            // An empty pack is a success; one with textures and no room for them is a failure.
            if (count == 0) return packCount == 0 ? 1 : -1;
        } else if (tag == kTagPvrt) {
            if (header == nullptr) return -1;
            const size_t chunkBytes = kvChunkBytes(&it, c);
            // The loader gets the "PVRT" chunk alone, so the index comes from the pack's table and
            // a "GBIX" between the chunks has no effect. A refused image leaves null but still
            // uses up its place, which keeps later textures in step with the table.
            list->entries[k].texture = kvLoadPvrImage(c, chunkBytes, kvGetPvmGlobalIndex(header, headerBytes, static_cast<uint16_t>(k)));
            if (++k == count) return 1;
        }
    }
    return -1;
}

int32_t kvLoadPvmFile(const char* name, TexList* list) {
    if (name == nullptr || list == nullptr) return -1;
    char path[kNameSize];
    kvAddDefaultExtension(path, sizeof path, name, ".pvm");
    uint32_t size = 0;
    void* image = kvReadWholeFile(path, &size);
    if (image == nullptr) return -1;
    // The textures are complete when this returns, so the file image can go at once.
    const int32_t r = kvParsePvmImage(image, size, list);
    kvFreeWholeFile(image);
    return r;
}

// Copies the colours into the caller's buffer, whose room is given by colourBufferSize. There is
// no result; a refused image changes nothing in the record.
void kvReadPaletteImage(const uint8_t* image, uint32_t size, PaletteFileRecord* record) {
    if (image == nullptr || record == nullptr || size < kPvpHeaderSize) return;
    const PvpPalette palette = readPvpHeader(image);
    // 256 colours take 1024 bytes when both bits of 6 are set in the format, and 512 otherwise.
    const uint32_t bytes = uint32_t{palette.colourCount} * ((palette.format & 6) == 6 ? 4u : 2u);
    // A palette that runs past its file or the caller's buffer leaves the record as it was.
    if (kPvpHeaderSize + uint64_t{bytes} <= size && bytes <= 0xFFFF && bytes <= record->colourBufferSize &&
        (record->colours != nullptr || bytes == 0)) {
        record->format = palette.format;
        record->word1 = palette.word1;
        record->word2 = palette.word2;
        // The field has 16 bits, hence the 0xFFFF limit above: 16384 colours of 4 bytes would be
        // stored as 0.
        record->colourDataSize = static_cast<uint16_t>(bytes);
        if (bytes) std::memcpy(record->colours, image + kPvpHeaderSize, bytes);
    }
}

void kvLoadPaletteFile(const char* name, PaletteFileRecord* record) {
    if (name == nullptr || record == nullptr) return;
    char path[kNameSize];
    kvAddDefaultExtension(path, sizeof path, name, ".pvp");
    uint32_t size = 0;
    auto* image = static_cast<const uint8_t*>(kvReadWholeFile(path, &size));
    if (image == nullptr) return;
    kvReadPaletteImage(image, size, record);
    kvFreeWholeFile(const_cast<uint8_t*>(image));
}

// Expands one colour to red, green, blue and alpha bytes and returns how many source bytes it
// took, so that a caller can step through a palette.
uint32_t kvConvertPaletteEntry(uint32_t format, const uint8_t* src, uint8_t* rgba) {
    const uint32_t v = read16(src);
    switch (format) {
    case 0:
        // Multiplying by 255 and shifting by 5 stops short of full brightness: 31 gives 247. The
        // 6-bit green of format 1 reaches 251.
        rgba[0] = static_cast<uint8_t>((((v >> 10) & 31) * 255) >> 5);
        rgba[1] = static_cast<uint8_t>((((v >> 5) & 31) * 255) >> 5);
        rgba[2] = static_cast<uint8_t>(((v & 31) * 255) >> 5);
        rgba[3] = (v & 0x8000) ? 255 : 0;
        return 2;
    case 1:
        rgba[0] = static_cast<uint8_t>((((v >> 11) & 31) * 255) >> 5);
        rgba[1] = static_cast<uint8_t>((((v >> 5) & 63) * 255) >> 6);
        rgba[2] = static_cast<uint8_t>(((v & 31) * 255) >> 5);
        rgba[3] = 255;
        return 2;
    case 2:
        // 17 maps 0 to 15 exactly onto 0 to 255.
        rgba[0] = static_cast<uint8_t>(((v >> 8) & 15) * 17);
        rgba[1] = static_cast<uint8_t>(((v >> 4) & 15) * 17);
        rgba[2] = static_cast<uint8_t>((v & 15) * 17);
        rgba[3] = static_cast<uint8_t>(((v >> 12) & 15) * 17);
        return 2;
    case 6:
        // The source holds blue first, so red and blue change places.
        rgba[0] = src[2];
        rgba[1] = src[1];
        rgba[2] = src[0];
        rgba[3] = src[3];
        return 4;
    default:
        // An unknown format leaves rgba as it was but still steps on by 2 bytes.
        return 2;
    }
}

/*
 * Unpacks PRS-compressed cartridge files into the shell's one shared buffer and answers questions
 * about cartridges by menu index. A load reads the whole file, decompresses it and returns the
 * buffer itself, so the next load overwrites the image and the caller must not free it. The index
 * questions compare file names from the table of the current language.
 */
#include "emulator/shell/cartridge_image.h"

#include <cstring>
#include <string>

#include "emulator/shell/shell.h"
#include "host/os/files.h"

uint8_t* CartridgeBuffer;

namespace {

struct PrsReader {
    const uint8_t* src;
    size_t length;
    size_t pos = 0;
    uint32_t control = 0;
    int bitsLeft = 0;
    bool failed = false;

    uint8_t Byte() {
        // Past the end the reader returns 0 and keeps failed set, so a caller can do several reads
        // and check once.
        if (pos >= length) {
            failed = true;
            return 0;
        }
        return src[pos++];
    }

    // Control bits come least significant first; a new control byte is read
    // from the stream exactly when its first bit is needed.
    uint32_t Bit() {
        if (bitsLeft == 0) {
            control = Byte();
            bitsLeft = 8;
        }
        uint32_t bit = control & 1;
        control >>= 1;
        --bitsLeft;
        return bit;
    }
};

}  // namespace

int32_t PrsDecompress(const uint8_t* src, size_t srcLength, uint8_t* dst, size_t dstCapacity) {
    if (!src || !dst) return -1;
    PrsReader in{src, srcLength};
    size_t out = 0;
    for (;;) {
        uint32_t bit = in.Bit();
        if (in.failed) return -1;
        // A 1 bit means one literal byte follows; a 0 bit starts a copy from earlier output.
        if (bit) {
            uint8_t v = in.Byte();
            if (in.failed || out >= dstCapacity) return -1;
            dst[out++] = v;
            continue;
        }
        size_t offset;
        size_t count;
        if (!in.Bit()) {
            // Short copy: two bits, high one first, give a count of 2 to 5, and one byte gives a
            // distance of 1 to 256. Byte 0xFF means distance 1.
            uint32_t n = in.Bit() << 1;
            n |= in.Bit();
            uint8_t b = in.Byte();
            offset = 256 - b;
            count = n + 2;
        } else {
            uint32_t lo = in.Byte();
            uint32_t hi = in.Byte();
            uint32_t w = lo | (hi << 8);
            // This check must come before the test for zero, since reads past the end return 0 and
            // would pass for the end marker.
            if (in.failed) return -1;
            if (w == 0) break;
            // The upper 13 bits give a distance of 1 to 8192 and the lower 3 a count of 3 to 9.
            // For 0xFFF9 that is distance 8192 - 8191 = 1 and count 1 + 2 = 3. Low bits of zero
            // take the count, 1 to 256, from one more byte.
            offset = 8192 - (w >> 3);
            if (w & 7) {
                count = (w & 7) + 2;
            } else {
                count = static_cast<size_t>(in.Byte()) + 1;
            }
        }
        // Since out never exceeds dstCapacity, the subtraction can't wrap.
        if (in.failed || offset > out || count > dstCapacity - out) return -1;
        // Byte by byte, so an overlapping copy repeats its pattern.
        for (size_t i = 0; i < count; ++i, ++out) dst[out] = dst[out - offset];
    }
    return static_cast<int32_t>(out);
}

uint8_t* HxLoadPrsPath(const char* path, uint32_t* size) {
    if (size) *size = 0;
    if (!path || !CartridgeBuffer) return nullptr;
    const host::os::FileData packed = host::os::readWholeFile(path);
    if (!packed.ok || packed.data.empty()) return nullptr;
    int32_t length = PrsDecompress(packed.data.data(), packed.data.size(), CartridgeBuffer, kCartridgeBufferSize);
    // A stream holding only the end marker unpacks to 0 bytes and also counts as a failure. A
    // stream that fails midway may already have overwritten part of the buffer.
    if (length <= 0) return nullptr;
    if (size) *size = static_cast<uint32_t>(length);
    return CartridgeBuffer;
}

uint8_t* HxLoadPrsFile(const char* name, uint32_t* size) {
    // Cleared here as well, because a refused name returns before HxLoadPrsPath is reached.
    if (size) *size = 0;
    // Names come from the cartridge tables; anything that could leave the data
    // folder is refused.
    if (!name || !*name || std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, ".."))
        return nullptr;
    std::string path = std::string("SYSTEM\\") + name;
    return HxLoadPrsPath(path.c_str(), size);
}

namespace {

// The Japanese set and the set of every other language differ in two titles.
constexpr const char* kCartridgeNamesJapanese[12] = {
    "hxcart00.prs", "hxcart01.prs", "hxcart02j.prs", "hxcart03.prs", "hxcart04.prs", "hxcart05.prs",
    "hxcart06.prs", "hxcart07j.prs", "hxcart08.prs", "hxcart09.prs", "hxcart10.prs", "hxcart11.prs",
};
constexpr const char* kCartridgeNamesOther[12] = {
    "hxcart00.prs", "hxcart01.prs", "hxcart02.prs", "hxcart03.prs", "hxcart04.prs", "hxcart05.prs",
    "hxcart06.prs", "hxcart07.prs", "hxcart08.prs", "hxcart09.prs", "hxcart10.prs", "hxcart11.prs",
};

// Cartridges are told apart by their file names, as the tables may repeat one.
bool SameName(int32_t index, int32_t other) {
    const char* a = CartridgeFileName(index);
    const char* b = CartridgeFileName(other);
    // An index outside the table has no name and matches nothing, so the questions below answer
    // false or 0 for it.
    return a && b && std::strcmp(a, b) == 0;
}

}  // namespace

const char* CartridgeFileName(int32_t index) {
    if (index < 0 || index >= 12) return nullptr;
    // Language 0 takes the Japanese set; the two sets differ at indices 2 and 7.
    return HxLanguage == 0 ? kCartridgeNamesJapanese[index] : kCartridgeNamesOther[index];
}

bool IsLinkCartridge(int32_t index) { return SameName(index, 1) || SameName(index, 6) || SameName(index, 8); }

bool IsExtraOverlayCartridge(int32_t index) { return SameName(index, 11); }

bool IsPersistenceCartridge(int32_t index) {
    return SameName(index, 4) || SameName(index, 11) || SameName(index, 5);
}

// Cartridge 11 also counts as a persistence cartridge but gets 0 here, as it has no values of its
// own.
int32_t IsPaletteFilterCartridge(int32_t index) {
    if (SameName(index, 4)) return 1;
    if (SameName(index, 5)) return 2;
    return 0;
}

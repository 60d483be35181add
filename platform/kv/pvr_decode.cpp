/*
 * Converts twiddled, VQ, palettised and plain row layouts into row-order surfaces, one level per
 * call. The twiddled converters find a source texel by interleaving coordinate bits through a
 * table built at compile time, and the VQ converters use the same index to pick a codebook entry
 * for each 2x2 block. Mipmap converters skip the smaller levels stored ahead of level k and decode
 * that level alone. kvPvrPixelDataSize sums the same offsets, so its sizes and the bytes the
 * converters read have to change together.
 */
#include "platform/kv/pvr_decode.h"

#include <cmath>
#include <cstring>

namespace {

// 1024 is 2^10, which matches the 10 bits SpreadTable spreads. It must stay a power of two, since
// kvTwiddleIndex uses kMaxSide - 1 as a mask.
constexpr uint32_t kMaxSide = 1024;
constexpr uint32_t kVqCodebookSize = 2048; // 256 entries of four 16-bit texels

// Bit spreading for the twiddle order: spread(0b101) = 0b10001.
struct SpreadTable {
    uint32_t bits[kMaxSide];
    constexpr SpreadTable() : bits() {
        for (uint32_t v = 0; v < kMaxSide; ++v) {
            uint32_t r = 0;
            for (uint32_t b = 0; b < 10; ++b) {
                r |= ((v >> b) & 1u) << (2 * b);
            }
            bits[v] = r;
        }
    }
};
constexpr SpreadTable kSpread;

// x takes the odd bits and y the even ones: twiddle(3, 1) is (5 << 1) | 1 = 11. Both coordinates
// must be below kMaxSide, as the table is read unchecked.
inline uint32_t twiddle(uint32_t x, uint32_t y) {
    return (kSpread.bits[x] << 1) | kSpread.bits[y];
}

inline void put16(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}

// Bytes of the levels 0 .. k-1 of a mipmapped twiddled image, smallest first.
uint64_t twiddledMipOffset(uint32_t s, uint32_t k) {
    uint64_t off = 0;
    for (uint32_t j = 0; j < k; ++j) {
        // Level j holds 4^j texels. For s = 2 and k = 3 the sum is 2 + 8 + 32 = 42 bytes.
        uint64_t bytes = (uint64_t{1} << (2 * j)) * s;
        off += bytes ? bytes : 1;
    }
    return off;
}

// Index bytes of the VQ levels 0 .. k-1: 1, 1, 4, 16, ...
uint64_t vqMipOffset(uint32_t k) {
    uint64_t off = 0;
    for (uint32_t j = 0; j < k; ++j) {
        // A level has one index per 2x2 block. The 1x1 level divides to 0 but still occupies a
        // byte, so k = 3 gives 1 + 1 + 4 = 6.
        uint64_t bytes = (uint64_t{1} << (2 * j)) / 4;
        off += bytes ? bytes : 1;
    }
    return off;
}

// Level k of a VQ image whose 2x2 blocks index `codebook` from `indices`.
// Codebooks hold a power-of-two count of entries; an index beyond a small
// codebook is kept inside it rather than read from the bytes that follow.
void decodeVqBlocks(KvSurface dst, const uint8_t* codebook, uint32_t codebookSize, const uint8_t* indices, uint32_t n) {
    // A side of 1 holds no whole block; decodeVqMip writes that level itself.
    if (n < 2) {
        return;
    }
    // An entry is 8 bytes, so a 128-byte codebook has 16 entries and mask 15: index 0x13 reads
    // entry 3.
    const uint32_t mask = codebookSize / 8 - 1;
    const uint32_t blocks = n / 2;
    for (uint32_t by = 0; by < blocks; ++by) {
        // The cast keeps the product signed; in 32-bit unsigned arithmetic a negative pitch would
        // turn into a huge offset.
        uint8_t* row0 = dst.bits + static_cast<int64_t>(2 * by) * dst.pitch;
        uint8_t* row1 = row0 + dst.pitch;
        for (uint32_t bx = 0; bx < blocks; ++bx) {
            const uint8_t* e = codebook + 8u * (indices[twiddle(bx, by)] & mask);
            // Entry texels 0..3 are the block in twiddle order.
            std::memcpy(row0 + 4 * bx, e + 0, 2);
            // y is the lower twiddle bit, so entry texel 1 lies below texel 0 and not to its
            // right.
            std::memcpy(row1 + 4 * bx, e + 2, 2);
            std::memcpy(row0 + 4 * bx + 2, e + 4, 2);
            std::memcpy(row1 + 4 * bx + 2, e + 6, 2);
        }
    }
}

void decodeVqMip(KvSurface dst, const uint8_t* src, uint32_t codebookSize, uint32_t k) {
    const uint8_t* indices = src + codebookSize + vqMipOffset(k);
    if (k == 0) {
        // The 1x1 level takes the last texel of its entry: index 3 reads bytes 30 and 31 of the
        // codebook.
        std::memcpy(dst.bits, src + 8u * (indices[0] & (codebookSize / 8 - 1)) + 6, 2);
        return;
    }
    decodeVqBlocks(dst, src, codebookSize, indices, 1u << k);
}

// The y part of the index is fixed for a row and computed once. The cases give memcpy a constant
// size for the usual texels; the default copies any other s the same way.
void detwiddleFrom(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t s) {
    for (uint32_t y = 0; y < n; ++y) {
        uint8_t* row = dst.bits + static_cast<int64_t>(y) * dst.pitch;
        const uint32_t ty = kSpread.bits[y];
        switch (s) {
        case 1:
            for (uint32_t x = 0; x < n; ++x) row[x] = src[(kSpread.bits[x] << 1) | ty];
            break;
        case 2:
            for (uint32_t x = 0; x < n; ++x) std::memcpy(row + 2 * x, src + 2 * ((kSpread.bits[x] << 1) | ty), 2);
            break;
        case 4:
            for (uint32_t x = 0; x < n; ++x) std::memcpy(row + 4 * x, src + 4 * ((kSpread.bits[x] << 1) | ty), 4);
            break;
        default:
            for (uint32_t x = 0; x < n; ++x) std::memcpy(row + s * x, src + s * ((kSpread.bits[x] << 1) | ty), s);
            break;
        }
    }
}

} // namespace

uint32_t kvTwiddleIndex(uint32_t x, uint32_t y) {
    // Coordinates wrap at 1024 here, so x = 1024 counts as 0 instead of reading past the table.
    return twiddle(x & (kMaxSide - 1), y & (kMaxSide - 1));
}

bool kvIsPowerOfTwo(uint32_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

uint32_t kvLog2(uint32_t n) {
    uint32_t k = 0;
    while (n > 1) {
        n >>= 1;
        ++k;
    }
    return k;
}

void kvDetwiddle(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t, uint32_t s) {
    detwiddleFrom(dst, src, n, s);
}

void kvDetwiddlePalette4(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t, uint32_t) {
    // Decoded by 2x2 blocks: the block's four nibbles are two bytes.
    for (uint32_t by = 0; by < n / 2; ++by) {
        uint8_t* row0 = dst.bits + static_cast<int64_t>(2 * by) * dst.pitch;
        uint8_t* row1 = row0 + dst.pitch;
        for (uint32_t bx = 0; bx < n / 2; ++bx) {
            // The block's first texel has an index divisible by 4, so t / 2 is an even byte
            // offset. Block (1, 0) gives t = 8 and bytes 4 and 5. The low nibble is the upper
            // texel, the high nibble the one below it, and each index gets a byte of its own.
            const uint32_t t = twiddle(2 * bx, 2 * by);
            const uint8_t b0 = src[t / 2];
            const uint8_t b1 = src[t / 2 + 1];
            row0[2 * bx] = b0 & 0x0F;
            row0[2 * bx + 1] = b1 & 0x0F;
            row1[2 * bx] = b0 >> 4;
            row1[2 * bx + 1] = b1 >> 4;
        }
    }
}

void kvDecodeVq(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t, uint32_t) {
    decodeVqBlocks(dst, src, kVqCodebookSize, src + kVqCodebookSize, n);
}

uint32_t kvSmallVqCodebookSize(uint32_t n, bool mipmapped) {
    if (mipmapped) {
        return n == 16 ? 128 : n == 32 ? 512 : 0;
    }
    return n == 16 ? 128 : n == 32 ? 256 : n == 64 ? 1024 : 0;
}

void kvDecodeSmallVq(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t, uint32_t) {
    const uint32_t cb = kvSmallVqCodebookSize(n, false);
    // A width without a codebook leaves the destination untouched.
    if (cb != 0) {
        decodeVqBlocks(dst, src, cb, src + cb, n);
    }
}

void kvCopyRectangle(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t h, uint32_t s) {
    // Source rows are packed without padding, while destination rows follow the pitch.
    const size_t rowBytes = static_cast<size_t>(w) * s;
    for (uint32_t y = 0; y < h; ++y) {
        std::memcpy(dst.bits + static_cast<int64_t>(y) * dst.pitch, src + rowBytes * y, rowBytes);
    }
}

void kvDecodeBumpMap(KvSurface dst, const uint8_t* src, uint32_t n, uint32_t, uint32_t) {
    // Elevation byte -> grey level, computed once.
    static const auto levels = [] {
        struct { uint16_t v[256]; } t{};
        for (int e = 0; e < 256; ++e) {
            // The byte covers a full turn: 255 comes out at about 6.283 radians.
            const float angle = static_cast<float>(e) * 1.4117647f * 0.017453292f;
            float v = 7.5f * (1.0f - std::sin(angle));
            if (v < 0.0f) v = 0.0f;
            if (v > 15.0f) v = 15.0f;
            // Multiplying by 0x1111 repeats the 4-bit level in each nibble. Byte 0 gives 7.5, cut
            // to 7, and so 0x7777; byte 64 is near the sine's peak and gives 0.
            t.v[e] = static_cast<uint16_t>(static_cast<uint16_t>(v) * 0x1111u);
        }
        return t;
    }();
    for (uint32_t y = 0; y < n; ++y) {
        uint8_t* row = dst.bits + static_cast<int64_t>(y) * dst.pitch;
        for (uint32_t x = 0; x < n; ++x) {
            // The elevation is the second byte of the texel; the first is not used.
            put16(row + 2 * x, levels.v[src[2 * twiddle(x, y) + 1]]);
        }
    }
}

void kvClearConverter(KvSurface dst, const uint8_t*, uint32_t w, uint32_t h, uint32_t s) {
    std::memset(dst.bits, 0, static_cast<size_t>(w) * h * s / 8);
}

void kvSkipConverter(KvSurface, const uint8_t*, uint32_t, uint32_t, uint32_t) {}

void kvDetwiddleMipLevel(KvSurface dst, const uint8_t* src, uint32_t, uint32_t s, uint32_t k) {
    // Two bytes precede the smallest level. With s = 2, level 3 starts at 2 + 42 = 44.
    detwiddleFrom(dst, src + 2 + twiddledMipOffset(s, k), 1u << k, s);
}

void kvDetwiddleMipLevelAlt(KvSurface dst, const uint8_t* src, uint32_t, uint32_t s, uint32_t k) {
    detwiddleFrom(dst, src + 6 + twiddledMipOffset(s, k), 1u << k, s);
}

void kvDecodeVqMipLevel(KvSurface dst, const uint8_t* src, uint32_t, uint32_t, uint32_t k) {
    decodeVqMip(dst, src, kVqCodebookSize, k);
}

void kvDecodeSmallVqMipLevel(KvSurface dst, const uint8_t* src, uint32_t w, uint32_t, uint32_t k) {
    // The codebook size follows the width of the whole image, not the side of level k.
    const uint32_t cb = kvSmallVqCodebookSize(w, true);
    if (cb != 0) {
        decodeVqMip(dst, src, cb, k);
    }
}

uint64_t kvPvrPixelDataSize(uint32_t dataFormat, uint32_t w, uint32_t h, uint32_t s) {
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || s == 0 || s > 4) {
        return 0;
    }
    const uint64_t n = w;
    const bool square = w == h && kvIsPowerOfTwo(w);
    // Computed before the shape is known, but used below just for power-of-two squares.
    const uint32_t k = kvLog2(w);
    switch (dataFormat) {
    case 0x01: // twiddled
        return square ? n * n * s : 0;
    case 0x02: // twiddled, mipmapped
        // The offset of the level after the largest is the length of the whole chain: 16x16 at 2
        // bytes needs 2 + 682 = 684.
        return square ? 2 + twiddledMipOffset(s, k + 1) : 0;
    case 0x12: // twiddled, mipmapped, 6 leading bytes
        return square ? 6 + twiddledMipOffset(s, k + 1) : 0;
    case 0x03: // VQ
        // One index per 2x2 block follows the codebook: a side of 256 needs 2048 + 16384 = 18432
        // bytes.
        return square ? kVqCodebookSize + (n / 2) * (n / 2) : 0;
    case 0x04: // VQ, mipmapped
        return square ? kVqCodebookSize + vqMipOffset(k + 1) : 0;
    case 0x05: // 4-bit palettised, decoded by 2x2 blocks
        return square && n >= 2 ? n * n / 2 : 0;
    case 0x07: // 8-bit palettised
        return square ? n * n : 0;
    case 0x09: // rectangle
        // The one layout here that need not be a power-of-two square.
        return n * h * s;
    case 0x10: {
        const uint32_t cb = kvSmallVqCodebookSize(w, false);
        return square && cb ? cb + (n / 2) * (n / 2) : 0;
    }
    case 0x11: {
        const uint32_t cb = kvSmallVqCodebookSize(w, true);
        return square && cb ? cb + vqMipOffset(k + 1) : 0;
    }
    default:
        return 0;
    }
}

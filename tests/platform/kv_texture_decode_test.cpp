// Texel converters against images built from the layout rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/kv/pvr_decode.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv_texture_fixtures.h"

using texfix::Bytes;

namespace {

// A deterministic byte pattern (no library generator needed here).
Bytes pattern(size_t n, uint32_t seed) {
    Bytes b(n);
    uint32_t s = seed;
    for (auto& v : b) {
        // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on every
        // platform. The byte is taken from bit 16 up because the low bits of such a generator
        // repeat after a short period.
        s = s * 1103515245u + 12345u;
        v = static_cast<uint8_t>(s >> 16);
    }
    return b;
}

// Destination with a padded pitch, so converters must advance by the pitch.
struct Dest {
    uint32_t rowBytes, rows, pitch;
    Bytes bits;
    // Each row gets 8 spare bytes, and everything starts as 0xCD, so a write past the row shows
    // up. The pitch must be declared before bits, whose size is computed from it.
    Dest(uint32_t rb, uint32_t r) : rowBytes(rb), rows(r), pitch(rb + 8), bits(size_t{pitch} * r, 0xCD) {}
    // Points into bits, so the Dest must outlive the surface.
    KvSurface surface() { return {bits.data(), static_cast<int32_t>(pitch)}; }
    Bytes packed() const {
        Bytes out;
        // Leaves the padding out, so the result compares directly with a tightly packed image.
        for (uint32_t y = 0; y < rows; ++y) out.insert(out.end(), &bits[y * pitch], &bits[y * pitch] + rowBytes);
        return out;
    }
    bool paddingUntouched() const {
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = rowBytes; x < pitch; ++x)
                if (bits[y * pitch + x] != 0xCD) return false;
        return true;
    }
};

uint16_t texel16(const Bytes& rows, uint32_t w, uint32_t x, uint32_t y) {
    // Low byte first; w is the row length in texels, not bytes.
    return static_cast<uint16_t>(rows[2 * (y * w + x)] | rows[2 * (y * w + x) + 1] << 8);
}

} // namespace

TEST(KvTextureDecode, TwoByTwoTwiddleGivesColumnsFirst) {
    // File order A, B, C, D -> rows (A, C) and (B, D).
    const uint16_t src[4] = {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD};
    uint16_t dst[4] = {};
    // The pitch is 4 bytes, two texels of 2. Consecutive texels run down a column first, so B
    // lands below A and C to its right.
    kvDetwiddle({reinterpret_cast<uint8_t*>(dst), 4}, reinterpret_cast<const uint8_t*>(src), 2, 2, 2);
    EXPECT_EQ(dst[0], 0xAAAA);
    EXPECT_EQ(dst[1], 0xCCCC);
    EXPECT_EQ(dst[2], 0xBBBB);
    EXPECT_EQ(dst[3], 0xDDDD);
}

TEST(KvTextureDecode, DetwiddleUndoesTheQuadrantOrderForEveryTexelSize) {
    for (uint32_t s : {1u, 2u, 4u}) {
        // Size 1 is included because a single texel has nothing to reorder and must still be
        // copied.
        for (uint32_t n : {1u, 4u, 16u, 64u}) {
            const Bytes rows = pattern(size_t{n} * n * s, n * 7 + s);
            Dest d(n * s, n);
            kvDetwiddle(d.surface(), texfix::twiddle(rows, n, s).data(), n, n, s);
            EXPECT_EQ(d.packed(), rows) << "n=" << n << " s=" << s;
            EXPECT_TRUE(d.paddingUntouched());
        }
    }
}

TEST(KvTextureDecode, FourBitIndicesTakeLowNibbleFirst) {
    // Texel t of the twiddle order is nibble (t & 1) of byte t / 2.
    const uint32_t n = 8;
    const Bytes idx = [&] {
        Bytes b(n * n);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>((i * 7 + 3) & 15);
        return b;
    }();
    const Bytes tw = texfix::twiddle(idx, n, 1);
    Bytes packed(tw.size() / 2);
    // An even texel fills the low nibble and an odd one the high nibble: texel 5 goes to the upper
    // half of byte 2. The bytes start as zero, so OR is enough.
    for (size_t t = 0; t < tw.size(); ++t) packed[t / 2] |= static_cast<uint8_t>(tw[t] << (4 * (t & 1)));
    Dest d(n, n);
    kvDetwiddlePalette4(d.surface(), packed.data(), n, n, 1);
    EXPECT_EQ(d.packed(), idx);

    // The named texels of a 4x4 image.
    Bytes src(8, 0);
    src[0] = 0xB0; // (0,1) high nibble of byte 0
    src[1] = 0x0A; // (1,0) low nibble of byte 1
    src[4] = 0x0C; // (2,0) low nibble of byte 4
    uint8_t out[16] = {};
    kvDetwiddlePalette4({out, 4}, src.data(), 4, 4, 1);
    // The lowest bit of the twiddle position belongs to y, the next to x, and so on in turn.
    // Position 1 is thus (0,1), position 2 is (1,0) and position 8, the low nibble of byte 4, is
    // (2,0).
    EXPECT_EQ(out[1], 0xA);
    EXPECT_EQ(out[4], 0xB);
    EXPECT_EQ(out[2], 0xC);
}

namespace {

// VQ image from row-order 16-bit texels: every distinct 2x2 block becomes a
// codebook entry (texels top-left, bottom-left, top-right, bottom-right), the
// block indices are stored twiddled over the n/2 square.
Bytes vqEncode(const Bytes& rows, uint32_t n, uint32_t codebookBytes) {
    Bytes codebook;
    Bytes blockIndex;
    const uint32_t b = n / 2;
    for (uint32_t by = 0; by < b; ++by) {
        for (uint32_t bx = 0; bx < b; ++bx) {
            Bytes e;
            // Goes down the left column, then down the right one, the same order as a twiddled 2x2
            // image.
            for (auto [dx, dy] : {std::pair{0u, 0u}, {0u, 1u}, {1u, 0u}, {1u, 1u}}) {
                texfix::put16(e, texel16(rows, n, 2 * bx + dx, 2 * by + dy));
            }
            // Looks for the block among the entries found so far, 8 bytes each; k ends as its
            // number, or as the number of a new entry.
            size_t k = 0;
            while (k * 8 < codebook.size() && !std::equal(e.begin(), e.end(), codebook.begin() + k * 8)) ++k;
            if (k * 8 == codebook.size()) texfix::append(codebook, e);
            // An index is one byte, so the image may have at most 256 different blocks.
            blockIndex.push_back(static_cast<uint8_t>(k));
        }
    }
    // Pads to the fixed codebook size with zeros. With more than codebookBytes / 8 different
    // blocks it would cut entries off, so callers must limit the image.
    codebook.resize(codebookBytes, 0);
    Bytes out = codebook;
    texfix::append(out, texfix::twiddle(blockIndex, b, 1));
    return out;
}

// Row-order image made of at most `entries` different 2x2 blocks.
Bytes blockyImage(uint32_t n, uint32_t entries) {
    Bytes rows(size_t{n} * n * 2);
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            // Texel (6, 2) lies in block column 3, row 1: 3 x 5 + 1 x 3 = 18, which is block 2
            // with 16 entries.
            const uint32_t block = ((x / 2) * 5 + (y / 2) * 3) % entries;
            // The four texels of a block differ, 0x10 for the right column and 0x2000 for the
            // lower row, so swapped texels inside an entry are noticed.
            const uint16_t v = static_cast<uint16_t>(block * 0x0101 + (x & 1) * 0x10 + (y & 1) * 0x2000);
            rows[2 * (y * n + x)] = static_cast<uint8_t>(v);
            rows[2 * (y * n + x) + 1] = static_cast<uint8_t>(v >> 8);
        }
    return rows;
}

} // namespace

TEST(KvTextureDecode, VqCodebookAndTwiddledBlockIndices) {
    const uint32_t n = 32;
    const Bytes rows = blockyImage(n, 200);
    const Bytes img = vqEncode(rows, n, 2048);
    // 2048 bytes of codebook and one index for each of the 16 x 16 blocks: 2304.
    ASSERT_EQ(img.size(), kvPvrPixelDataSize(3, n, n, 2));
    Dest d(n * 2, n);
    kvDecodeVq(d.surface(), img.data(), n, n, 2);
    EXPECT_EQ(d.packed(), rows);
    EXPECT_TRUE(d.paddingUntouched());
}

TEST(KvTextureDecode, SmallVqCodebookSizeFollowsTheWidth) {
    struct Case { uint32_t n, codebook; } cases[] = {{16, 128}, {32, 256}, {64, 1024}};
    for (auto c : cases) {
        // Eight bytes make an entry, so the image has no more different blocks than the codebook
        // can hold: 16, 32 and 128.
        const Bytes rows = blockyImage(c.n, c.codebook / 8);
        const Bytes img = vqEncode(rows, c.n, c.codebook);
        ASSERT_EQ(img.size(), kvPvrPixelDataSize(0x10, c.n, c.n, 2)) << c.n;
        Dest d(c.n * 2, c.n);
        kvDecodeSmallVq(d.surface(), img.data(), c.n, c.n, 2);
        EXPECT_EQ(d.packed(), rows) << c.n;
    }
    // Widths outside 16 to 64 have no small codebook here, and size 0 reports that.
    EXPECT_EQ(kvPvrPixelDataSize(0x10, 8, 8, 2), 0u);
    EXPECT_EQ(kvPvrPixelDataSize(0x10, 128, 128, 2), 0u);
    // The flag changes the table: width 32 gets 512 bytes instead of 256, and width 64 gets none.
    EXPECT_EQ(kvSmallVqCodebookSize(32, true), 512u);
    EXPECT_EQ(kvSmallVqCodebookSize(64, true), 0u);
}

TEST(KvTextureDecode, MipmapLevelsFollowTheirOffsets) {
    // 8x8 ARGB4444 twiddled with mipmaps: 2 leading bytes, then 1x1, 2x2, 4x4, 8x8.
    Bytes data(2, 0);
    std::vector<Bytes> levels;
    for (uint32_t k = 0; k <= 3; ++k) {
        const uint32_t n = 1u << k;
        levels.push_back(pattern(size_t{n} * n * 2, 40 + k));
        if (k == 3) {
            // The 8x8 level starts after 2 + 2 + 8 + 32 bytes; with its own 128 the data ends at
            // 172.
            EXPECT_EQ(data.size(), 44u);
        }
        texfix::append(data, texfix::twiddle(levels.back(), n, 2));
    }
    EXPECT_EQ(data.size(), kvPvrPixelDataSize(2, 8, 8, 2));
    for (uint32_t k = 0; k <= 3; ++k) {
        const uint32_t n = 1u << k;
        Dest d(n * 2, n);
        // Levels count up from the smallest: 0 is 1x1 and 3 the full 8x8. The width passed is that
        // of the largest level.
        kvDetwiddleMipLevel(d.surface(), data.data(), 8, 2, k);
        EXPECT_EQ(d.packed(), levels[k]) << k;
    }
    // The same with 6 leading bytes.
    Bytes alt(4, 0);
    // Four more bytes in front of the two already there make six, and every level moves back by
    // four.
    texfix::append(alt, data);
    Dest d(16, 8);
    kvDetwiddleMipLevelAlt(d.surface(), alt.data(), 8, 2, 3);
    EXPECT_EQ(d.packed(), levels[3]);
    EXPECT_EQ(alt.size(), kvPvrPixelDataSize(0x12, 8, 8, 2));
}

TEST(KvTextureDecode, VqMipmapIndicesFollowTheCodebook) {
    // 8x8: codebook, then index bytes 1 (1x1), 1 (2x2), 4 (4x4), 16 (8x8) from byte 2048.
    const Bytes rows8 = blockyImage(8, 16);
    const Bytes full8 = vqEncode(rows8, 8, 2048);
    Bytes data(full8.begin(), full8.begin() + 2048);
    data.push_back(5); // level 0: texel 3 of entry 5
    data.push_back(0); // level 1
    texfix::append(data, Bytes{0, 1, 2, 3}); // level 2
    EXPECT_EQ(data.size(), 2054u);
    // Only the indices are taken from the full image. All levels share the one codebook at the
    // start, so these 16 bytes bring the total to 2070.
    data.insert(data.end(), full8.begin() + 2048, full8.end());
    EXPECT_EQ(data.size(), kvPvrPixelDataSize(4, 8, 8, 2));

    Dest d8(16, 8);
    kvDecodeVqMipLevel(d8.surface(), data.data(), 8, 2, 3);
    EXPECT_EQ(d8.packed(), rows8);

    uint16_t one = 0;
    kvDecodeVqMipLevel({reinterpret_cast<uint8_t*>(&one), 2}, data.data(), 8, 2, 0);
    uint16_t want = 0;
    // Entry 5 starts at byte 40 and its last texel at 46. It is the sixth different block in row
    // order, block 8, so the texel is 0x0808 + 0x10 + 0x2000 = 0x2818.
    std::memcpy(&want, &data[5 * 8 + 6], 2);
    EXPECT_EQ(one, want);
}

TEST(KvTextureDecode, RectangleCopiesRowsAtThePitch) {
    // Neither square nor a power of two: this layout is stored row by row and has no such limits.
    const Bytes rows = pattern(6 * 3 * 2, 9);
    Dest d(12, 3);
    kvCopyRectangle(d.surface(), rows.data(), 6, 3, 2);
    EXPECT_EQ(d.packed(), rows);
    EXPECT_TRUE(d.paddingUntouched());
}

TEST(KvTextureDecode, BumpMapElevationGivesGreyNibbles) {
    // Second byte of each texel: elevation e x 360/255 degrees; v = 7.5 (1 - sin).
    struct Case { uint8_t e; uint16_t want; } cases[] = {
        {0, 0x7777}, {64, 0x0000}, {191, 0xEEEE} /* 14.99, truncated */, {128, 0x7777}, {32, 0x2222}};
    for (auto c : cases) {
        // The first byte is a filler that must not affect the result.
        const uint8_t src[8] = {0x55, c.e, 0x55, c.e, 0x55, c.e, 0x55, c.e};
        uint16_t out[4] = {};
        kvDecodeBumpMap({reinterpret_cast<uint8_t*>(out), 4}, src, 2, 2, 2);
        // One nibble is repeated four times. For 32 the angle is about 45.2 degrees, 7.5 x (1 -
        // 0.709) = 2.18, cut to 2, which gives 0x2222.
        for (uint16_t v : out) EXPECT_EQ(v, c.want) << int(c.e);
    }
}

TEST(KvTextureDecode, ClearConverterZeroesAnEighth) {
    Bytes level(64, 0xEE);
    // The source is null because this converter does not read it. The image is 4 x 4 x 4 = 64
    // bytes, of which only the first 8 are cleared.
    kvClearConverter({level.data(), 16}, nullptr, 4, 4, 4);
    for (size_t i = 0; i < level.size(); ++i) EXPECT_EQ(level[i], i < 8 ? 0 : 0xEE) << i;
}

TEST(KvTextureDecode, PixelDataSizeRefusesWhatCannotBeDecoded) {
    // A wanted size of 0 means refused. Format 5 needs half a byte per texel, 8 x 8 / 2 = 32, and
    // format 9 accepts any shape listed here, 3 x 5 x 4 = 60. In the sum for 0x11 the codebook
    // comes first, then the indices of the five levels from 1x1 to 16x16.
    struct Case { uint32_t df, w, h, s; uint64_t want; } cases[] = {
        {1, 8, 8, 2, 128},      {1, 8, 4, 2, 0},      {1, 6, 6, 2, 0},     {1, 0, 0, 2, 0},
        {1, 2048, 2048, 2, 0},  {3, 16, 16, 2, 2048 + 64}, {3, 16, 8, 2, 0}, {5, 8, 8, 1, 32},
        {5, 1, 1, 1, 0},        {7, 8, 8, 1, 64},     {9, 64, 32, 2, 4096}, {9, 3, 5, 4, 60},
        {0x0B, 8, 8, 2, 0},     {0x0D, 64, 32, 2, 0}, {6, 8, 8, 1, 0},     {0x0E, 8, 8, 2, 0},
        {0x11, 16, 16, 2, 128 + 1 + 1 + 4 + 16 + 64}, {0x42, 8, 8, 2, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(kvPvrPixelDataSize(c.df, c.w, c.h, c.s), c.want) << "df=" << c.df << " " << c.w << "x" << c.h;
    }
}

TEST(KvTextureDecode, PaletteEntriesConvertToRedGreenBlueAlpha) {
    // Source words are stored low byte first. The expected values agree with 31 x 255 / 32 = 247
    // for five bits, 63 x 255 / 64 = 251 for six, both cut, and 3 x 17 = 51 for four. Format 3 is
    // not converted: the output keeps its old bytes, yet two source bytes count as used.
    struct Case { uint32_t format; Bytes src; uint8_t want[4]; uint32_t used; } cases[] = {
        {0, {0xFF, 0xFF}, {247, 247, 247, 255}, 2},
        {0, {0x1F, 0x00}, {0, 0, 247, 0}, 2},
        {1, {0x00, 0xF8}, {247, 0, 0, 255}, 2},
        {1, {0xE0, 0x07}, {0, 251, 0, 255}, 2},
        {2, {0x21, 0xF3}, {51, 34, 17, 255}, 2},
        {6, {0x10, 0x20, 0x30, 0x40}, {0x30, 0x20, 0x10, 0x40}, 4},
        {3, {0x12, 0x34}, {9, 9, 9, 9}, 2},
    };
    for (auto& c : cases) {
        // Filled with 9 so that an entry left unwritten can be told from one set to zero.
        uint8_t rgba[4] = {9, 9, 9, 9};
        EXPECT_EQ(kvConvertPaletteEntry(c.format, c.src.data(), rgba), c.used);
        EXPECT_EQ(0, std::memcmp(rgba, c.want, 4)) << "format " << c.format << ": " << int(rgba[0]) << ","
                                                   << int(rgba[1]) << "," << int(rgba[2]) << "," << int(rgba[3]);
    }
}

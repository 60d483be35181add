/*
 * Draws picture lines into a 16-bit surface from borrowed VRAM, CRAM and register pointers.
 * RenderEvent drives it: scroll codes latch a register, while a line code evaluates sprites, draws
 * the background and then draws the sprites over it. That order matters, because the sprite step
 * reads both the sprite list and the bgPriority masks left by the background step. Eight pixels
 * share a 32-bit word, so opacity, overlap and priority become bitwise operations. Colours come
 * from a 32-entry palette, which UpdatePalette fills from CRAM.
 */
#include "emulator/core/renderer.h"

#include <array>
#include <cstring>
#include <new>

namespace {

// Eight pixels travel as one 32-bit value, leftmost pixel in the lowest nibble.
constexpr std::array<uint32_t, 256> MakeSpread(bool flipped) {
    std::array<uint32_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        uint32_t v = 0;
        for (int k = 0; k < 8; ++k) {
            // Bit 7 of a plane byte is the leftmost pixel, so 0x80 spreads to 0x00000001, or to
            // 0x10000000 when flipped.
            int bit = flipped ? k : 7 - k;
            if ((b >> bit) & 1) v |= 1u << (4 * k);
        }
        t[b] = v;
    }
    return t;
}

constexpr std::array<uint8_t, 256> MakeOpaque() {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(((b & 0x0F) ? 0x0F : 0) | ((b & 0xF0) ? 0xF0 : 0));
    return t;
}

constexpr auto HxPlaneSpread = MakeSpread(false);
constexpr auto HxPlaneSpreadFlipped = MakeSpread(true);
constexpr auto HxOpaqueMask = MakeOpaque();

inline uint32_t OpaqueMask(uint32_t p) {
    return HxOpaqueMask[p & 0xFF] | (HxOpaqueMask[(p >> 8) & 0xFF] << 8) | (HxOpaqueMask[(p >> 16) & 0xFF] << 16) |
           (static_cast<uint32_t>(HxOpaqueMask[p >> 24]) << 24);
}

inline uint32_t DecodeRow(const uint8_t* row, bool flipped) {
    const auto& t = flipped ? HxPlaneSpreadFlipped : HxPlaneSpread;
    // The four bytes are bit planes, lowest first: a pixel set in row[0] and row[2] gets colour 5.
    return t[row[0]] | (t[row[1]] << 1) | (t[row[2]] << 2) | (t[row[3]] << 3);
}

// A scrolled column takes its left pixels from the previous tile.
inline uint32_t Combine(uint32_t current, uint32_t previous, uint32_t fine) {
    // A shift by 32 is undefined, so zero is handled apart. With fine = 3, pixels 5 to 7 of the
    // previous tile become pixels 0 to 2.
    if (fine == 0) return current;
    return (current << (4 * fine)) | (previous >> (32 - 4 * fine));
}

}  // namespace

HxRenderer::~HxRenderer() = default;

void HxRenderer::SetSources(const uint8_t* vramIn, const uint8_t* cramIn, const uint8_t* regsIn) {
    vram = vramIn;
    cram = cramIn;
    regs = regsIn;
}

void HxRenderer::SetBlend(uint32_t flags, uint8_t hold, uint8_t thresholdIn) {
    blendFlags = flags;
    holdFrames = hold;
    threshold = thresholdIn;
}

uint32_t HxRenderer::RenderEvent(int code) {
    if (code >= 0x1000) {
        vLatch = regs ? regs[9] : 0;
        return 0;
    }
    if (code >= 0x500) {
        hLatch = regs ? regs[8] : 0;
        return 0;
    }
    std::memset(spriteMask, 0, sizeof spriteMask);
    if (code < 0) {
        DrawTileSheet();
        return 0;
    }
    EvaluateSprites(code);
    RenderBackgroundLine(code);
    return RenderSpriteLine(code);
}

HxRenderer16::HxRenderer16(uint32_t colourModeIn, uint32_t blendOnIn) { Setup(colourModeIn, blendOnIn); }

HxRenderer16::~HxRenderer16() { FreePaletteBuffer(); }

void HxRenderer16::Setup(uint32_t colourModeIn, uint32_t blendOnIn) {
    colourMode = colourModeIn;
    blendOn = blendOnIn;
    palette = nullptr;
    ownsPalette = 0;
    std::memset(holdCount, 0, sizeof holdCount);
    std::memset(prevColour, 0, sizeof prevColour);
    std::memset(shownColour, 0, sizeof shownColour);
}

// A caller's buffer of 32 colours is borrowed and must outlive its use here; with null, one is
// allocated and owned. outEnd is written for a borrowed buffer alone. If allocation fails the
// result is 0 and palette stays null, which makes the drawing methods return early.
int HxRenderer16::SetPaletteBuffer(uint16_t* buffer, uint16_t** outEnd) {
    FreePaletteBuffer();
    if (buffer) {
        palette = buffer;
        ownsPalette = 0;
        if (outEnd) *outEnd = buffer + 32;
    } else {
        palette = new (std::nothrow) uint16_t[32];
        if (!palette) return 0;
        ownsPalette = 1;
    }
    std::memset(palette, 0, 64);
    return 1;
}

void HxRenderer16::FreePaletteBuffer() {
    if (ownsPalette) delete[] palette;
    ownsPalette = 0;
    palette = nullptr;
}

void HxRenderer16::ClearPalette() {
    if (palette) std::memset(palette, 0, 64);
}

void HxRenderer16::SetSurface(uint16_t* pixels, uint32_t pitchBytesIn) {
    surface = pixels;
    pitchBytes = pitchBytesIn;
    pitchPixels = pitchBytesIn / 2;
}

// Red and green are the low and high nibbles of lo, blue the low nibble of hi. Each goes to the
// top of its 5- or 6-bit field. White (0xFF, 0x0F) gives 0x7BDE in mode 0 and 0xF79C otherwise,
// where blue loses its lowest bit.
uint16_t HxRenderer16::Convert(uint32_t mode, uint8_t lo, uint8_t hi) {
    uint32_t r = lo & 0x0F;
    uint32_t g = lo >> 4;
    uint32_t b = hi & 0x0F;
    if (mode == 0) return static_cast<uint16_t>((r << 11) | (g << 6) | (b << 1));
    return static_cast<uint16_t>((r << 12) | (g << 7) | ((b & 0x0E) << 1));
}

void HxRenderer16::UpdatePalette(int n) {
    if (!palette || !cram) return;
    if (blendOn) {
        // A blend step also runs the hold counters down, so it is tied to n = 0 and not repeated
        // for other lines.
        if (n == 0) BlendPalette();
        return;
    }
    for (int i = 0; i < 32; ++i) palette[i] = Convert(colourMode, cram[2 * i], cram[2 * i + 1]);
}

void HxRenderer16::BlendPalette() {
    for (int i = 0; i < 32; ++i) {
        uint8_t lo = cram[2 * i];
        uint8_t hi = cram[2 * i + 1];
        int now[3] = {lo & 0x0F, lo >> 4, hi & 0x0F};
        int old[3] = {prevColour[2 * i] & 0x0F, prevColour[2 * i] >> 4, prevColour[2 * i + 1] & 0x0F};
        int blended[3];
        bool small = true;
        for (int c = 0; c < 3; ++c) {
            int u = now[c];
            int o = old[c];
            int d = u >= o ? u - o : o - u;
            if (d >= threshold) small = false;
            // From 2 to 14 (d = 12), flag 2 gives 2 + 3 = 5, otherwise 14 - (6 - 1) = 9. From 14
            // to 2 they give 3 and 7.
            if (blendFlags & 2) blended[c] = u >= o ? o + (d >> 2) : u + (d >> 3);
            else blended[c] = u >= o ? u - ((d >> 1) - (d >> 3)) : u + ((d >> 1) - (d >> 3));
        }
        // With holdFrames = 5, a blended colour is shown for the step of the change and five quiet
        // steps after it; the sixth shows the CRAM colour.
        if (small) {
            if (holdCount[2 * i] != 0) {
                --holdCount[2 * i];
            } else {
                shownColour[2 * i] = lo;
                shownColour[2 * i + 1] = hi;
            }
        } else {
            shownColour[2 * i] = static_cast<uint8_t>(blended[0] | (blended[1] << 4));
            shownColour[2 * i + 1] = static_cast<uint8_t>(blended[2]);
            holdCount[2 * i] = holdFrames;
        }
        prevColour[2 * i] = lo;
        prevColour[2 * i + 1] = hi;
        palette[i] = Convert(1, shownColour[2 * i], shownColour[2 * i + 1]);
    }
}

void HxRenderer16::RenderBackgroundLine(int n) {
    if (!surface || !palette || !vram || !regs) return;
    uint16_t* out = Row(n);
    // RenderSpriteLine tests the same bit, so bgPriority left over from an earlier line is not
    // used while the display is off.
    if (!(regs[1] & 0x40)) {
        for (int x = 0; x < 256; ++x) out[x] = palette[0];
        return;
    }
    uint32_t nameBase = (regs[2] & 0x0E) * 0x400u;
    uint32_t h = hLatch & 0xFF;
    uint32_t fine = h & 7;
    // This is the column before the first visible one, since the loop advances before it fetches.
    // The picture starts 48 pixels into the map: h = 0 gives 6, then 5, and drawing begins at
    // column 6.
    uint32_t column = (((256 - h) >> 3) + 6) & 31;
    if (fine == 0) column = (column - 1) & 31;
    uint32_t row = vLatch + static_cast<uint32_t>(n) + 24;
    while (row >= 224) row -= 224;
    uint32_t tileRow = row >> 3;
    uint32_t fineY = row & 7;
    uint32_t entryAddress = nameBase + (tileRow * 32 + column) * 2;

    struct Fetched {
        uint32_t pixels, paletteMask, priorityMask;
    };
    // An entry is two bytes, low first: bits 0-8 tile, 9 horizontal flip, 10 vertical flip, 11
    // second palette half, 12 priority. The last two become per-pixel masks so that Combine can
    // scroll them with the pixels.
    auto fetch = [&](uint32_t a) {
        uint32_t e = vram[a & 0x3FFF] | (vram[(a + 1) & 0x3FFF] << 8);
        uint32_t tile = e & 0x1FF;
        uint32_t r = (e & 0x400) ? 7 - fineY : fineY;
        const uint8_t* bytes = vram + tile * 32 + 4 * r;
        return Fetched{DecodeRow(bytes, e & 0x200), (e & 0x800) ? 0x11111111u : 0u, (e & 0x1000) ? 0xFFFFFFFFu : 0u};
    };

    Fetched previous = fetch(entryAddress);
    for (int k = 0; k < 32; ++k) {
        ++column;
        entryAddress += 2;
        if (column == 32) {
            column = 0;
            entryAddress = nameBase + tileRow * 64;
        }
        Fetched current = fetch(entryAddress);
        uint32_t pixels = Combine(current.pixels, previous.pixels, fine);
        uint32_t paletteMask = Combine(current.paletteMask, previous.paletteMask, fine);
        uint32_t priorityMask = Combine(current.priorityMask, previous.priorityMask, fine);
        // Colour 0 is left out, so a priority tile hides sprites just where it has a visible
        // pixel.
        bgPriority[k] = OpaqueMask(pixels) & priorityMask;
        uint16_t* px = out + 8 * k;
        for (int j = 0; j < 8; ++j) {
            uint32_t index = ((pixels >> (4 * j)) & 0xF) + (((paletteMask >> (4 * j)) & 1) << 4);
            px[j] = palette[index];
        }
        previous = current;
    }
}

void HxRenderer16::EvaluateSprites(int n) {
    spriteCount = 0;
    if (!vram || !regs) return;
    int v = n + 23;
    uint32_t base = (regs[5] & 0x7E) * 0x80u;
    int height = (regs[1] & 0x02) ? 16 : 8;
    int shift = (regs[0] & 0x08) ? -8 : 0;
    for (int i = 0; i < 64; ++i) {
        int y = vram[base + i];
        if (y == 0xD0) break;
        if (y <= v && v < y + height) {
            int tile = vram[base + 129 + 2 * i];
            if (height == 16) tile &= ~1;
            spriteX[spriteCount] = static_cast<int16_t>(vram[base + 128 + 2 * i] + shift);
            spriteY[spriteCount] = static_cast<int16_t>(y);
            spriteTile[spriteCount] = static_cast<int16_t>(tile);
            ++spriteCount;
        }
    }
}

uint32_t HxRenderer16::RenderSpriteLine(int n) {
    if (!surface || !palette || !vram || !regs || !(regs[1] & 0x40)) return 0;
    uint16_t* out = Row(n);
    uint32_t collision = 0;
    uint32_t tileOffset = (regs[6] & 0x04) ? 256 : 0;
    for (int i = 0; i < spriteCount; ++i) {
        uint32_t r = static_cast<uint32_t>(n - spriteY[i] + 23) & 0xFFFF;
        uint32_t tileNumber = (r >> 3) + static_cast<uint32_t>(spriteTile[i]) + tileOffset;
        // Tile 512 (a tall sprite on the last tile pair) wraps to the start of
        // VRAM instead of reading past it.
        uint32_t address = ((tileNumber * 8 + (r & 7)) * 4) & 0x3FFF;
        uint32_t pixels = DecodeRow(vram + address, false);
        int x = spriteX[i];
        // Sprite x has the same 48-pixel offset as the map. With x = 53, column is 0 and s is 20:
        // three pixels land at 5 to 7 and the other five spill into column 1.
        int column = (x - 48) >> 3;
        uint32_t s = 4 * static_cast<uint32_t>(x & 7);
        for (int part = 0; part < 2; ++part) {
            int c = column + part;
            // An aligned sprite has no spill, and shifting by 32 - s would be undefined.
            if (part == 1 && s == 0) break;
            if (c < 0 || c > 31) continue;
            uint32_t colPixels = part == 0 ? (pixels << s) : (pixels >> (32 - s));
            uint32_t opaque = OpaqueMask(colPixels);
            if (opaque & spriteMask[c]) collision = 1;
            // Overlapping pixels stay with the earlier sprite. They are claimed before bgPriority
            // is applied, so sprites hidden by the background still count for collision.
            uint32_t fresh = opaque & ~spriteMask[c];
            spriteMask[c] |= fresh;
            uint32_t shown = fresh & ~bgPriority[c];
            for (int j = 0; j < 8; ++j) {
                if (!((shown >> (4 * j)) & 0xF)) continue;
                uint32_t value = (colPixels >> (4 * j)) & 0xF;
                if (value) out[8 * c + j] = palette[16 + value];
            }
        }
    }
    return collision;
}

// A debugging view: the 512 tiles as a 32 x 16 grid of 8 x 8 cells with the
// background palette, over the first 128 rows.
void HxRenderer16::DrawTileSheet() {
    // The surface must hold at least 256 x 128 pixels; the tiles read 512 * 32 bytes, 16 KB of
    // VRAM.
    if (!surface || !palette || !vram) return;
    for (int tile = 0; tile < 512; ++tile) {
        int cx = (tile & 31) * 8;
        int cy = (tile >> 5) * 8;
        for (int r = 0; r < 8; ++r) {
            uint32_t pixels = DecodeRow(vram + tile * 32 + r * 4, false);
            uint16_t* out = Row(cy + r) + cx;
            for (int j = 0; j < 8; ++j) out[j] = palette[(pixels >> (4 * j)) & 0xF];
        }
    }
}

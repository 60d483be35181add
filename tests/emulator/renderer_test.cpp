#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "emulator/core/renderer.h"

namespace {

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(vram, 0, sizeof vram);
        std::memset(cram, 0, sizeof cram);
        std::memset(regs, 0, sizeof regs);
        regs[1] = 0x40;           // display on
        regs[2] = 0x0E;           // name table at 0x3800
        regs[5] = 0x7E;           // sprites at 0x3F00
        vram[0x3F00] = 0xD0;      // no sprites
        for (int i = 0; i < 32; ++i) cram[2 * i] = static_cast<uint8_t>(i & 15);  // colour i: red = i & 15
        ASSERT_EQ(r.SetPaletteBuffer(palette, &end), 1);
        r.SetSources(vram, cram, regs);
        r.SetSurface(pixels.data(), 512);
        r.RenderEvent(0x1000);
        r.RenderEvent(0x500);
    }

    // Tile t, row y: all eight pixels colour c (or a pattern byte per plane).
    void FillTileRow(int t, int y, uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
        uint8_t* p = vram + t * 32 + y * 4;
        p[0] = b0; p[1] = b1; p[2] = b2; p[3] = b3;
    }
    void FillTile(int t, int colour) {
        for (int y = 0; y < 8; ++y)
            FillTileRow(t, y, colour & 1 ? 0xFF : 0, colour & 2 ? 0xFF : 0, colour & 4 ? 0xFF : 0, colour & 8 ? 0xFF : 0);
    }
    void SetName(int col, int row, uint16_t entry) {
        vram[0x3800 + (row * 32 + col) * 2] = static_cast<uint8_t>(entry);
        vram[0x3800 + (row * 32 + col) * 2 + 1] = static_cast<uint8_t>(entry >> 8);
    }
    void SetSprite(int i, int x, int y, int tile) {
        vram[0x3F00 + i] = static_cast<uint8_t>(y);
        vram[0x3F80 + 2 * i] = static_cast<uint8_t>(x);
        vram[0x3F81 + 2 * i] = static_cast<uint8_t>(tile);
    }
    uint32_t Line(int n) {
        r.UpdatePalette(n);
        return r.RenderEvent(n);
    }
    uint16_t Px(int x, int n) const { return pixels[n * 256 + x]; }
    uint16_t Colour(int i) const { return palette[i]; }

    uint8_t vram[0x4000];
    uint8_t cram[64];
    uint8_t regs[16];
    uint16_t palette[32];
    uint16_t* end = nullptr;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(256 * 256);
    HxRenderer16 r{1, 0};
};

TEST_F(RendererTest, HorizontalScroll) {
    // Column 5 ends with colour 3 in its last pixel; column 6 is colour 1.
    FillTileRow(1, 0, 0xFF);
    FillTileRow(2, 0, 0x01, 0x01);
    SetName(6, 3, 1);
    SetName(5, 3, 2);
    // Line n = 0 shows row 24 (tile row 3, fine 0).
    Line(0);
    EXPECT_EQ(Px(0, 0), Colour(1));
    EXPECT_EQ(Px(7, 0), Colour(1));
    EXPECT_EQ(Px(8, 0), Colour(0));
    regs[8] = 1;
    r.RenderEvent(0x500);
    Line(0);
    EXPECT_EQ(Px(0, 0), Colour(3));
    for (int x = 1; x <= 8; ++x) EXPECT_EQ(Px(x, 0), Colour(1)) << x;
    EXPECT_EQ(Px(9, 0), Colour(0));
}

TEST_F(RendererTest, VerticalScrollWrapsAndFlips) {
    regs[9] = 200;
    r.RenderEvent(0x1000);
    // Line 143: row 367 - 224 = 143 -> tile row 17, fine 7.
    FillTileRow(1, 7, 0xFF);
    SetName(6, 17, 1);
    Line(143);
    EXPECT_EQ(Px(0, 143), Colour(1));
    // Vertical flip: fine 0 shows the tile's row 7.
    regs[9] = 0;
    r.RenderEvent(0x1000);
    SetName(6, 3, 0x0400 | 1);
    Line(0);
    EXPECT_EQ(Px(0, 0), Colour(1));
    // Horizontal flip moves the single left pixel to the right.
    FillTileRow(2, 0, 0x80);
    SetName(6, 3, 0x0200 | 2);
    Line(0);
    EXPECT_EQ(Px(0, 0), Colour(0));
    EXPECT_EQ(Px(7, 0), Colour(1));
    // Palette bit: colour index 0 shows palette entry 16.
    SetName(6, 3, 0x0800 | 3);
    Line(0);
    EXPECT_EQ(Px(0, 0), Colour(16));
}

TEST_F(RendererTest, SpritePriorityCollisionAndListEnd) {
    FillTile(4, 5);   // opaque sprite tile, colour 5
    FillTile(1, 2);   // opaque background tile, colour 2
    FillTileRow(3, 0, 0);  // transparent background tile
    // Sprite at X = 48 covers output pixels 0-7 on line n = 0 (Y = 23).
    SetSprite(0, 48, 23, 4);
    SetSprite(1, 52, 23, 4);
    SetSprite(2, 0, 0xD0, 0);
    SetName(6, 3, 0x1000 | 1);  // background with priority, opaque
    uint32_t flags = Line(0);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(Px(0, 0), Colour(2));   // priority background covers the sprite
    EXPECT_EQ(Px(8, 0), Colour(16 + 5));  // second sprite's right half
    SetName(6, 3, 0x1000 | 3);  // priority but colour 0: sprite shows
    Line(0);
    EXPECT_EQ(Px(0, 0), Colour(16 + 5));
    // Transparent overlap does not collide.
    FillTileRow(5, 0, 0x0F);  // right half opaque
    FillTileRow(6, 0, 0xF0);  // left half opaque
    SetSprite(0, 48, 23, 6);
    SetSprite(1, 52, 23, 5);
    EXPECT_EQ(Line(0), 0u);
    // A table whose first Y is 0xD0 lists nothing.
    vram[0x3F00] = 0xD0;
    r.EvaluateSprites(0);
    EXPECT_EQ(r.SpriteCount(), 0);
}

TEST_F(RendererTest, SpriteEdgesAndCount) {
    FillTile(4, 5);
    // X = 44: left half off the row, pixels 4-7 land on output 0-3.
    SetSprite(0, 44, 23, 4);
    SetSprite(1, 0, 0xD0, 0);
    Line(0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(x, 0), Colour(21)) << x;
    EXPECT_EQ(Px(4, 0), Colour(0));
    // Twelve sprites on one line are all drawn.
    for (int i = 0; i < 12; ++i) SetSprite(i, 48 + 8 * i, 23, 4);
    SetSprite(12, 0, 0xD0, 0);
    EXPECT_EQ(Line(0), 0u);
    EXPECT_EQ(r.SpriteCount(), 12);
    EXPECT_EQ(Px(95, 0), Colour(21));
    // Tall sprite on the last tile pair with the 256 offset stays inside VRAM.
    regs[1] |= 0x02;
    regs[6] = 0x04;
    SetSprite(0, 48, 23, 255);
    SetSprite(1, 0, 0xD0, 0);
    Line(15);
    EXPECT_EQ(r.SpriteCount(), 1);
    // Its bottom row is tile 511's row 7, the last four bytes of VRAM.
    FillTileRow(511, 7, 0xFF, 0xFF);
    Line(15);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Px(x, 15), Colour(16 + 3)) << x;
}

TEST_F(RendererTest, SpriteRowsPastTheLastTileWrapToTheStartOfVram) {
    // A tall sprite on the last tile pair, listed for line 0 and drawn 16 rows
    // further down, reads tile 512: it must come from VRAM's first bytes
    // (tile 0), not from whatever follows VRAM.
    regs[1] |= 0x02;
    regs[6] = 0x04;
    FillTileRow(0, 0, 0xF0);  // tile 0, row 0: four pixels of colour 1, then four clear
    SetSprite(0, 48, 23, 255);
    SetSprite(1, 0, 0xD0, 0);
    r.UpdatePalette(16);
    r.EvaluateSprites(0);
    ASSERT_EQ(r.SpriteCount(), 1);
    EXPECT_EQ(r.RenderSpriteLine(16), 0u);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(x, 16), Colour(16 + 1)) << x;
    for (int x = 4; x < 8; ++x) EXPECT_EQ(Px(x, 16), 0) << x;
}

TEST_F(RendererTest, OverlappingSpritesOfDifferentColours) {
    // Two sprites four pixels apart: the earlier one in the table owns the
    // shared pixels 4-7 whatever the later one's colour.
    struct Case {
        int firstColour, secondColour;
    };
    const Case cases[] = {{5, 9}, {9, 5}};
    for (const auto& c : cases) {
        FillTile(4, c.firstColour);
        FillTile(6, c.secondColour);
        SetSprite(0, 48, 23, 4);
        SetSprite(1, 52, 23, 6);
        SetSprite(2, 0, 0xD0, 0);
        EXPECT_EQ(Line(0), 1u) << c.firstColour;  // opaque pixels meet: collision
        for (int x = 0; x < 8; ++x) EXPECT_EQ(Px(x, 0), Colour(16 + c.firstColour)) << c.firstColour << " x " << x;
        for (int x = 8; x < 12; ++x) EXPECT_EQ(Px(x, 0), Colour(16 + c.secondColour)) << c.firstColour << " x " << x;
        EXPECT_EQ(Px(12, 0), Colour(0));
    }
}

TEST_F(RendererTest, DisplayOff) {
    FillTile(4, 5);
    SetSprite(0, 48, 23, 4);
    SetSprite(1, 56, 23, 4);
    regs[1] = 0;
    cram[0] = 0x0F;
    EXPECT_EQ(Line(0), 0u);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(Px(x, 0), Colour(0));
    EXPECT_EQ(Colour(0), 0xF000);
}

TEST(RendererColour, Conversion) {
    EXPECT_EQ(HxRenderer16::Convert(1, 0xFF, 0x0F), 0xF79C);
    EXPECT_EQ(HxRenderer16::Convert(0, 0xFF, 0x0F), 0x7BDE);
    EXPECT_EQ(HxRenderer16::Convert(1, 0x00, 0x01), 0x0000);  // blue keeps three bits
}

TEST(RendererColour, PersistenceFilter) {
    struct Case {
        uint32_t flags;
        uint8_t from, to, shown;
    };
    const Case cases[] = {{0, 0, 15, 9}, {0, 15, 0, 6}, {2, 0, 15, 3}, {2, 15, 0, 1}};
    for (const auto& c : cases) {
        uint8_t vram[0x4000] = {};
        uint8_t cram[64] = {};
        uint8_t regs[16] = {};
        uint16_t palette[32];
        HxRenderer16 r(1, 1);
        r.SetBlend(c.flags, 5, 8);
        ASSERT_EQ(r.SetPaletteBuffer(palette, nullptr), 1);
        r.SetSources(vram, cram, regs);
        cram[1] = c.from;
        for (int f = 0; f < 10; ++f) r.UpdatePalette(0);  // settle
        cram[1] = c.to;
        for (int f = 0; f < 6; ++f) {
            r.UpdatePalette(0);
            r.UpdatePalette(1);  // only line 0 runs the filter
            EXPECT_EQ(palette[0], HxRenderer16::Convert(1, 0, c.shown)) << "frame " << f;
        }
        r.UpdatePalette(0);
        EXPECT_EQ(palette[0], HxRenderer16::Convert(1, 0, c.to));
    }
}

}  // namespace

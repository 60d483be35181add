// The garden stages' own pieces: creature palettes by colour format, the
// stage-library slots and the gardens' walk-outs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "garden/core/main_task.h"
#include "garden/core/stages.h"

namespace {

TEST(GardenPaletteTest, EachFormatConvertsAllFortyEightColours) {
    struct Case {
        uint32_t format;
        uint16_t last;          // the 48th colour as stored (two-byte formats)
        uint8_t expected[4];    // blue, green, red, alpha
    };
    const Case cases[] = {
        {0, 0x7C1F, {0xFF, 0x00, 0xFF, 255}},  // ARGB 1555, top bit clear: opaque
        {0, 0x83E0, {0x00, 0xFF, 0x00, 0}},    // top bit set: clear
        {1, 0x07E0, {0x00, 0xFF, 0x00, 255}},  // RGB 565 green
        {1, 0x0841, {0x08, 0x08, 0x08, 255}},
        {2, 0xF00F, {0xFF, 0x00, 0x00, 0xFF}}, // ARGB 4444
        {2, 0x1234, {0x44, 0x33, 0x22, 0x11}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(96, 0);
        bytes[94] = static_cast<uint8_t>(c.last);
        bytes[95] = static_cast<uint8_t>(c.last >> 8);
        uint8_t out[kMopiPaletteColours][4] = {};
        ASSERT_TRUE(AL_ConvertMopiPalette(c.format, bytes, out));
        EXPECT_EQ(std::memcmp(out[47], c.expected, 4), 0) << c.format << " " << c.last;
    }
    // Format 6 holds four bytes a colour: all 48 are taken, the last too.
    std::vector<uint8_t> raw(192);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i + 1);
    uint8_t out[kMopiPaletteColours][4] = {};
    ASSERT_TRUE(AL_ConvertMopiPalette(6, raw, out));
    EXPECT_EQ(std::memcmp(out, raw.data(), 192), 0);
    // Too few bytes or another format leave the palette as it was.
    uint8_t kept[kMopiPaletteColours][4];
    std::memset(kept, 0xAB, sizeof kept);
    EXPECT_FALSE(AL_ConvertMopiPalette(6, std::span<const uint8_t>(raw.data(), 100), kept));
    EXPECT_FALSE(AL_ConvertMopiPalette(5, raw, kept));
    EXPECT_EQ(kept[0][0], 0xAB);
    EXPECT_EQ(kept[47][3], 0xAB);
}

TEST(GardenPaletteTest, FilesComeInTheirTableOrder) {
    EXPECT_STREQ(MopiPaletteFiles[0], "AL_NC00.PVP");
    EXPECT_STREQ(MopiPaletteFiles[2], "AL_HCZ.PVP");
    EXPECT_STREQ(MopiPaletteFiles[7], "AL_HCP.PVP");
    EXPECT_STREQ(MopiPaletteFiles[8], "AL_DC.PVP");
    EXPECT_STREQ(MopiPaletteFiles[9], "AL_HNZ.PVP");
    EXPECT_STREQ(MopiPaletteFiles[38], "AL_HPP.PVP");
}

int ReleaseRuns = 0;
void CountRelease() { ++ReleaseRuns; }

TEST(GardenStageDllTest, FreeingASlotRunsItsReleaseOnceAndAMissingLibraryLeavesNone) {
    AL_ClearStageDllTable();
    ReleaseRuns = 0;
    AL_SetStageRelease(1, CountRelease);
    AL_FreeStageDll(1);
    AL_FreeStageDll(1);
    EXPECT_EQ(ReleaseRuns, 1);
    AL_SetStageRelease(0, CountRelease); // slot 0 is never used
    AL_FreeStageDll(0);
    EXPECT_EQ(ReleaseRuns, 1);
    AL_LoadStageDll("NoSuchLibrary", 2);
    EXPECT_EQ(AL_IsStageDllLoaded(2), 0);
}

} // namespace

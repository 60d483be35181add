// The garden stages' own pieces: creature palettes by colour format, the
// stage-library slots and the gardens' walk-outs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "garden/core/main_task.h"
#include "core/bind/land_records.h"
#include "garden/core/stages.h"
#include "platform/kv/model.h"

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

// The flat extent and height of a land piece, from its model's points.
struct Extent {
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f, y = 0;
    bool Holds(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
};

Extent ExtentOf(const LandEntry& e) {
    const Model* m = static_cast<const Model*>(e.object->model);
    Extent out;
    for (uint32_t i = 0; i < m->vertexCount; ++i) {
        const Vec3& p = m->points[i];
        out.x0 = std::min(out.x0, p.x), out.x1 = std::max(out.x1, p.x);
        out.z0 = std::min(out.z0, p.z), out.z1 = std::max(out.z1, p.z);
        out.y = p.y;
    }
    return out;
}

// The gardens' land: a floor centred on the garden, a small square at each
// raised arrival point, every square standing on its own point (none of its
// neighbours' covers it from above), and the second garden's sea below the
// floor and reaching past it on every side.
TEST(GardenLandTest, FloorsAreCentredAndEachRaisedSquareIsTopmostOverItsOwnPoint) {
    for (int32_t stage : {kStageGarden1, kStageGarden2}) {
        SCOPED_TRACE(testing::Message() << "stage " << stage);
        const LandTable* land = AL_GetStageLand(stage);
        ASSERT_NE(land, nullptr);
        std::vector<Extent> solid;
        const Extent* sea = nullptr;
        std::vector<Extent> all;
        for (int i = 0; i < land->entryCount; ++i) all.push_back(ExtentOf(land->entries[i]));
        for (int i = 0; i < land->entryCount; ++i) {
            if (land->entries[i].flags & kLandSolid) solid.push_back(all[i]);
            else sea = &all[i];
        }
        ASSERT_GT(solid.size(), 1u);
        const Extent& floor = solid[0];
        EXPECT_FLOAT_EQ(floor.y, 0.0f);
        EXPECT_FLOAT_EQ(floor.x0, -floor.x1);
        EXPECT_FLOAT_EQ(floor.z0, -floor.z1);
        // The first garden's exits lie at z -160 and 160, on the floor.
        if (stage == kStageGarden1) EXPECT_TRUE(floor.Holds(0, 160) && floor.Holds(0, -160));
        for (size_t k = 1; k < solid.size(); ++k) {
            const Extent& pad = solid[k];
            const float x = (pad.x0 + pad.x1) / 2, z = (pad.z0 + pad.z1) / 2;
            SCOPED_TRACE(testing::Message() << "square at " << x << ", " << pad.y << ", " << z);
            EXPECT_LT(pad.x1 - pad.x0, 40.0f);
            EXPECT_FLOAT_EQ(pad.x1 - pad.x0, pad.z1 - pad.z0);
            EXPECT_TRUE(floor.Holds(x, z));
            float top = -1e9f;
            for (const Extent& other : solid)
                if (other.Holds(x, z)) top = std::max(top, other.y);
            EXPECT_FLOAT_EQ(top, pad.y);
        }
        if (stage == kStageGarden2) {
            ASSERT_NE(sea, nullptr);
            EXPECT_LT(sea->y, 0.0f);
            EXPECT_LT(sea->x0, floor.x0);
            EXPECT_LT(sea->z0, floor.z0);
            EXPECT_GT(sea->x1, floor.x1);
            EXPECT_GT(sea->z1, floor.z1);
        }
    }
}

} // namespace

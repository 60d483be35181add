// The castle's water pictures: the fourteen-picture list the pool and the
// reservoir step through, which the act groups' pack "SK_WATER" fills.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/bind/program_data.h"
#include "core/draw/drawing.h"
#include "core/load/texture_packs.h"
#include "platform/kv_texture_fixtures.h"

namespace {

constexpr uint32_t kFirstIndex = 7000;

class WaterPicturesTest : public texfix::TextureFolderTest {
protected:
    void TearDown() override {
        // The program's list outlives the test's texture table: leave it as
        // start-up has it.
        TexList* water = ProgramNamedTexlist("s_vnc_wt00");
        ReleaseTexlistSafe(water);
        for (uint32_t k = 0; k < water->count; ++k) water->entries[k] = {water->entries[k].name, 0, nullptr};
        TextureFolderTest::TearDown();
    }
    // The pack with `count` pictures named as the water's, indexed from kFirstIndex.
    void writeWaterPack(uint32_t count) {
        std::vector<texfix::PackTexture> pictures;
        for (uint32_t k = 0; k < count; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "s_vnc_wt%02u", k);
            pictures.push_back(texfix::solidTexture(name, kFirstIndex + k, static_cast<uint16_t>(k)));
        }
        const texfix::Bytes b = texfix::pvm(pictures);
        folder.write("SYSTEM/SK_WATER.PVM", std::string(b.begin(), b.end()));
    }
};

TEST_F(WaterPicturesTest, ThePackFillsTheFourteenPicturesInTheirOrderUnderTheirOwnNames) {
    TexList* water = ProgramNamedTexlist("s_vnc_wt00");
    ASSERT_NE(water, nullptr);
    ASSERT_EQ(water->count, 14u);
    writeWaterPack(14);
    const TexPackTableEntry entry{"SK_WATER", water};
    LoadTexPackEntry(&entry);
    EXPECT_EQ(IsTexlistNotLoaded(water), 0);
    EXPECT_EQ(water->count, 14u);
    for (uint32_t k = 0; k < 14; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "s_vnc_wt%02u", k);
        EXPECT_STREQ(static_cast<const char*>(water->entries[k].name), name);
        const ManagedTexture* picture = water->entries[k].texture;
        ASSERT_NE(picture, nullptr) << k;
        EXPECT_EQ(picture->globalIndex, static_cast<int32_t>(kFirstIndex + k)) << "picture " << k;
    }
}

// A pack short of pictures leaves the water's later numbers without one:
// the list does not count as loaded, and the water would draw them bare.
TEST_F(WaterPicturesTest, APackOfFourPicturesLeavesTheListUnloaded) {
    TexList* water = ProgramNamedTexlist("s_vnc_wt00");
    writeWaterPack(4);
    const TexPackTableEntry entry{"SK_WATER", water};
    LoadTexPackEntry(&entry);
    EXPECT_NE(water->entries[3].texture, nullptr);
    EXPECT_EQ(water->entries[4].texture, nullptr);
    EXPECT_EQ(water->entries[13].texture, nullptr);
    EXPECT_EQ(IsTexlistNotLoaded(water), 1);
}

} // namespace

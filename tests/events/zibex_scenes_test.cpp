// Zibex's scenes' own data: their lines and the turns they script.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0006.h"

namespace {

TEST(ZibexScenes, TheBeachSceneHasEighteenLinesTheSameInEverySlot) {
    static_assert(Ev0006Lines.kLines == 18);
    EXPECT_TRUE(Ev0006Lines.AllCentred());
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0006Lines.kLines; ++k) {
            EXPECT_EQ(std::string(Ev0006Lines.slots[slot][k]), std::string(Ev0006Lines.slots[0][k])) << slot << " " << k;
        }
    }
}

TEST(ZibexScenes, ZibexTurnsAfterTorvyInSteps) {
    // 25 facings, a frame apart: 0x200 a step but one of 0x400 (from 0xB800
    // to 0xB400), ending where the clean-up leaves him.
    ASSERT_EQ(std::size(kEv0006Turn), 25u);
    int wide = 0;
    for (std::size_t i = 1; i < std::size(kEv0006Turn); ++i) {
        const int32_t step = kEv0006Turn[i - 1] - kEv0006Turn[i];
        if (step == 0x400) {
            ++wide;
            EXPECT_EQ(kEv0006Turn[i - 1], 0xB800);
        } else {
            EXPECT_EQ(step, 0x200) << i;
        }
    }
    EXPECT_EQ(wide, 1);
    EXPECT_EQ(kEv0006Turn[std::size(kEv0006Turn) - 1], kEv0006EndFacing);
    // A facing is stored as 0x4000 less it: his rotation y ends 0xA800.
    EXPECT_EQ((0x4000 - kEv0006EndFacing) & 0xFFFF, 0xA800);
}

TEST(ZibexScenes, TheBeachScenesRowMatchesItsLines) {
    const auto row = FindEventRow(EventId::ZibexAndTorvyAfterTidemarl);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 14); // 18 lines, four voices carry two lines each
    EXPECT_TRUE(row->StartsMusic(93));
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
    EXPECT_EQ(row->slots, 0);
}

} // namespace

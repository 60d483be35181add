// Ryn and Q-702 on Skarnhold: its lines and voices, Orlumbra's door bit,
// the room's placed sounds, and where the clean-up leaves Ryn, played or
// skipped.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0065.h"
#include "fields/orlumbra/story_flags.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynAndQ702Scene, TwentyNineLinesTheSameInEverySlotAndTwentyNineVoices) {
    static_assert(Ev0065Lines.kLines == 29);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0065Lines.kLines; ++k) EXPECT_STREQ(Ev0065Lines.slots[slot][k], Ev0065Lines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::RynPrisonerOnSkarnhold);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 29);
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

class RynAndQ702SceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0065();
        baseline = LiveTaskCount();
    }

    // Plays the scene with the door byte at `door` before it; the skip
    // pressed from waited frame `skipAt` (0: played).
    int Play(int skipAt, uint8_t door) {
        EventFlags[kSlidingDoorModeFlag] = door;
        player->work->position = {-100.0f, 0.0f, -33.37f};
        StartScript(EventNumber(EventId::RynPrisonerOnSkarnhold), &Ev0065Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 9000) {
            if (skipAt > 0 && ++waited >= skipAt) Press(kSkipButton);
            else if (skipAt == 0) ++waited;
            Pass();
        }
        Passes(12);
        return waited;
    }

    int baseline = 0;
};

TEST_F(RynAndQ702SceneTest, PlayedOrSkippedTheDoorBitIsSetAndRynRunsOffFromHerEndSpot) {
    const int length = Play(0, 0);
    ASSERT_LT(length, 9000);
    EXPECT_GT(length, 3000);
    for (int skipAt : {0, 60, length / 2, length - 40}) {
        // The door's other bits are kept: a mode of 1 stays with the bit added.
        for (uint8_t door : {0, 1}) {
            SCOPED_TRACE(testing::Message() << skipAt << " door " << int(door));
            if (skipAt || door) EXPECT_LT(Play(skipAt, door), skipAt ? skipAt + 120 : 9000);
            EXPECT_FALSE(EV_IsThreadActive());
            EXPECT_EQ(EventFlags[kSlidingDoorModeFlag], door | kEv0065DoorBit);
            EXPECT_FLOAT_EQ(player->work->position.x, kEv0065EndX);
            EXPECT_FLOAT_EQ(player->work->position.y, kEv0065EndY);
            EXPECT_FLOAT_EQ(player->work->position.z, kEv0065EndZ);
            EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                      PlayerYaw::FromHeading(Heading(kEv0065EndHeading)).Units() & 0xFFFF);
            EXPECT_EQ(EV_GetPlayer(kEv0065Q702Slot), nullptr);
            EXPECT_EQ(Ev0065.bird.get(), nullptr);
            EXPECT_EQ(LiveTaskCount(), baseline);
            EXPECT_NE(IsControlEnabled(), 0);
        }
    }
}

} // namespace

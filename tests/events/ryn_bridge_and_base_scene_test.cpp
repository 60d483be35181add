// Ryn at the bridge in Orlumbra, the robot dropping in on her in the base
// and the two out of it again: their lines and voices, and that played or
// skipped at any point each leaves nothing and puts her at the end of her
// walk.
#include <gtest/gtest.h>

#include <functional>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_sound.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev006E.h"
#include "events/scripts/ryn/ev006F.h"
#include "events/scripts/ryn/ev0070.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynBridgeAndBaseScenes, LinesTheSameInEverySlotAndTheirVoices) {
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev006ELines.kLines; ++k) EXPECT_STREQ(Ev006ELines.slots[slot][k], Ev006ELines.slots[0][k]);
        EXPECT_STREQ(Ev006FLines.slots[slot][0], Ev006FLines.slots[0][0]);
        for (std::size_t k = 0; k < Ev0070Lines.kLines; ++k) EXPECT_STREQ(Ev0070Lines.slots[slot][k], Ev0070Lines.slots[0][k]);
    }
    EXPECT_EQ(Ev0070Lines.kLines, 5u);
    const auto after = FindEventRow(EventId::RynSearchesOn);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->VoiceCount(), 5);
    EXPECT_EQ(Ev006ELines.kLines, 4u);
    EXPECT_EQ(Ev006FLines.kLines, 1u);
    const auto bridge = FindEventRow(EventId::RynFindsTheBridge);
    const auto base = FindEventRow(EventId::RobotConfrontsRynInForgemaw);
    ASSERT_TRUE(bridge);
    ASSERT_TRUE(base);
    EXPECT_EQ(bridge->VoiceCount(), 3);
    EXPECT_EQ(base->VoiceCount(), 1);
}

class RynBridgeAndBaseTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        BindEv006E();
        BindEv006F();
        BindEv0070();
        baseline = LiveTaskCount();
    }

    struct Scene {
        EventId event;
        const EventHeader* header;
        Vec3 end;
        int32_t endHeading;
    };

    // The scene with the skip held from waited frame `skipAt` (0: played);
    // `watch` runs every frame.
    int Play(const Scene& s, int skipAt, const std::function<void()>& watch = {}) {
        player->work->position = {0.0f, 0.0f, 0.0f};
        player->work->rotation.y = 0x1234;
        return PlaySkippingFrom(EventNumber(s.event), s.header, skipAt, watch);
    }

    void ExpectNothingLeftAndRynAtTheEnd(const Scene& s) {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev006E.bird.get(), nullptr);
        EXPECT_EQ(Ev006F.bird.get(), nullptr);
        EXPECT_EQ(Ev0070.bird.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv006FRobotSlot), nullptr);
        EXPECT_EQ(EventSoundSlots.slots, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_FLOAT_EQ(player->work->position.x, s.end.x);
        EXPECT_FLOAT_EQ(player->work->position.y, s.end.y);
        EXPECT_FLOAT_EQ(player->work->position.z, s.end.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(s.endHeading)).Units() & 0xFFFF);
    }

    int baseline = 0;
};

TEST_F(RynBridgeAndBaseTest, PlayedOrSkippedEachLeavesNothingAndRynAtTheEndOfHerWalk) {
    const Scene scenes[] = {
        {EventId::RynFindsTheBridge, &Ev006EHeader, kEv006EEnd, kEv006EEndHeading},
        {EventId::RobotConfrontsRynInForgemaw, &Ev006FHeader, kEv006FEnd, kEv006FEndHeading},
        {EventId::RynSearchesOn, &Ev0070Header, kEv0070End, kEv0070EndHeading},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(EventNumber(s.event));
        const int length = Play(s, 0);
        ASSERT_LT(length, 6000);
        EXPECT_GT(length, 300);
        ExpectNothingLeftAndRynAtTheEnd(s);
        for (int skipAt : {1, length / 2, length - 80}) {
            SCOPED_TRACE(skipAt);
            EXPECT_LT(Play(s, skipAt), length);
            ExpectNothingLeftAndRynAtTheEnd(s);
        }
    }
}

} // namespace

// Brakklod blocking the way in Orlumbra: where Torvy starts, the collision
// bits the scene gives Zibex taken back whole, and where it leaves him,
// played or skipped.
#include <gtest/gtest.h>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0028.h"
#include "player/collision/collision_info.h"

namespace {

using evtest::PlayerSceneTest;

TEST(BrakklodBlocksScene, TheBlowsHoldTheAttackButtonInThreeRuns) {
    ASSERT_EQ(Ev0028BrakklodBlows.count, 49u);
    int presses = 0;
    bool held = false;
    for (uint32_t i = 0; i < Ev0028BrakklodBlows.count; ++i) {
        const PadInputRecord& step = Ev0028BrakklodBlows.records[i];
        EXPECT_EQ(step.strength, 0) << i; // the stick stays neutral
        const bool down = step.buttons == 2;
        EXPECT_TRUE(down || step.buttons == 0) << i;
        if (down && !held) ++presses;
        held = down;
    }
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(Ev0028BrakklodBlows.records[0].buttons, 2);
    EXPECT_EQ(Ev0028BrakklodBlows.records[7].buttons, 0);  // step 8
    EXPECT_EQ(Ev0028BrakklodBlows.records[33].buttons, 2); // step 34
    const auto row = FindEventRow(EventId::BrakklodBlocksTheWay);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 5);
    EXPECT_TRUE(row->StartsMusic(92));
}

class BrakklodBlocksSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0028();
        // Zibex's two collision entries, as his set-up gives him.
        static const CollisionEntry shapes[2] = {};
        ASSERT_NE(InitCollision(player, shapes, 2, 0), 0u);
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        FreeTaskCollision(player);
        PlayerSceneTest::TearDown();
    }

    uint8_t ZibexBits() const {
        uint8_t bits = 0;
        for (uint16_t i = 0; i < player->work->collision->entryCount; ++i) bits |= player->work->collision->entries[i].push;
        return bits;
    }

    // Plays the scene with the skip pressed on every waited frame from
    // `skipAt` on (0: none); the frames waited. Notes where Torvy first
    // stands and Zibex stood then, and the bits Zibex's entries had.
    int Play(int skipAt) {
        player->work->position = {0.0f, 80.0f, 300.0f};
        torvySeen = false;
        bitsSeen = 0;
        StartScript(EventNumber(EventId::BrakklodBlocksTheWay), &Ev0028Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 5000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            bitsSeen |= ZibexBits();
            Task* torvy = EV_GetPlayer(kEv0028TorvySlot);
            if (torvy != nullptr && !torvySeen) {
                torvySeen = true;
                torvyAt = torvy->work->position;
                torvyYaw = torvy->work->rotation.y & 0xFFFF;
            }
        }
        Passes(12);
        return waited;
    }

    int baseline = 0;
    bool torvySeen = false;
    Vec3 torvyAt{};
    int32_t torvyYaw = 0;
    uint8_t bitsSeen = 0;
};

TEST_F(BrakklodBlocksSceneTest, TorvyStartsThirtyAlongZOfZibexFacingAsHeDoes) {
    Play(0);
    ASSERT_TRUE(torvySeen);
    // Zibex's spot and facing as the scene places him before Torvy comes.
    const Vec3 zibexStart = {6.9f, 80.0f, 358.3f};
    EXPECT_NEAR(torvyAt.x, zibexStart.x, 0.01f);
    EXPECT_NEAR(torvyAt.z, zibexStart.z + kEv0028TorvyBehindZ, 0.01f);
    EXPECT_EQ(torvyYaw, PlayerYaw::FromHeading(Heading(0x79CE)).Units() & 0xFFFF);
}

TEST_F(BrakklodBlocksSceneTest, PlayedOrSkippedZibexEndsOnHisSpotWithNeitherCollisionBit) {
    const int length = Play(0);
    ASSERT_LT(length, 5000);
    EXPECT_GT(length, 600);
    EXPECT_EQ(bitsSeen & kSceneCollisionBits, kSceneCollisionBits); // the scene gave them
    // Skipped before the bits are given, while he holds them, near the end.
    for (int skipAt : {0, 61, 400, length - 40}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 70);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(ZibexBits() & kSceneCollisionBits, 0);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0028EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0028EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0028EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0028EndRotationY)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetPlayer(kEv0028BrakklodSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0028TorvySlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace

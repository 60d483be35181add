// The robot carries Ryn off over the city: the black that closes it, the
// robot's long move stopped where it has got to, and what a skip leaves.
#include <gtest/gtest.h>

#include <functional>

#include "event_fixture.h"
#include "events/objects/effects/screen_effects.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0075.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynCarriedOverTheCityScene, OneLineTheSameInEverySlotAndItsVoice) {
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) EXPECT_STREQ(Ev0075Lines.slots[slot][0], Ev0075Lines.slots[0][0]);
    const auto row = FindEventRow(EventId::RobotCarriesRynOff);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 1);
}

class RynCarriedOverTheCityTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        BindEv0075();
        baseline = LiveTaskCount();
    }
    int Play(int skipAt, const std::function<void()>& watch = {}) {
        return PlaySkippingFrom(EventNumber(EventId::RobotCarriesRynOff), &Ev0075Header, skipAt, watch);
    }
    void ExpectNothingLeft() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev0075.robot.get(), nullptr);
        EXPECT_EQ(Ev0075.fade.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0075ZibexSlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        // Ryn stays aside: the story leaves the field at once.
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0075RynAside.x);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0075RynAside.z);
    }
    int baseline = 0;
};

// The black is given its step as the last 90-frame wait starts and is
// opaque 40 frames in; the robot, still on its 290-frame move over the
// street, stops where it has got to rather than jumping to the move's end.
TEST_F(RynCarriedOverTheCityTest, ItEndsInBlackWithTheRobotStoppedWhereItGotTo) {
    int stepped = -1, opaque = -1, frame = 0;
    Vec3 robotAtEnd{};
    bool robotKept = false;
    const int length = Play(0, [&] {
        ++frame;
        const Task* fade = Ev0075.fade.get();
        Task* robot = Ev0075.robot.get();
        if (!fade || !robot || !ScenePlays()) return;
        const float alpha = fade->work->scale.x;
        // Before its step it is clear but for a creep far below a visible shade.
        if (stepped < 0 && alpha > 0.01f) stepped = frame;
        if (opaque < 0 && alpha >= 0.999f) opaque = frame;
        robotAtEnd = robot->work->position;
        robotKept = true;
    });
    ASSERT_LT(length, 3000);
    ASSERT_GT(stepped, 0);
    ASSERT_GT(opaque, 0);
    EXPECT_NEAR(opaque - stepped, 40 - 1, 1);
    ASSERT_TRUE(robotKept);
    // Stopped short of its end along x, and it stays there for the clean-up.
    EXPECT_GT(robotAtEnd.x, kEv0075PassTo.x + 10.0f);
    EXPECT_LT(robotAtEnd.x, kEv0075PassFrom.x);
    ExpectNothingLeft();
}

TEST_F(RynCarriedOverTheCityTest, ASkipAtAnyPointLeavesNeitherZibexTheRobotNorTheBlack) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    for (int skipAt : {1, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        Play(skipAt);
        ExpectNothingLeft();
        }
}

} // namespace

// Q-702's report of the rescue on the fortress: the upgraded Q-701's
// fly-by passes the five points it is given, in their order; played
// through or skipped amid the pictures, Q-702 ends at its spot facing back
// along the deck, its four lines' voices in order, and nothing the scene
// made is left.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/event_table.h"
#include "events/scripts/short/ev0142.h"
#include "platform/sound/music.h"

namespace {

using evtest::PlayerSceneTest;

// The fly-by's points pass the five told, at their numbers, and the path
// runs on without a jump between them: no step longer than three times the
// mean.
TEST(Q702ReportFlyBy, ThePathPassesItsFivePointsSmoothly) {
    ASSERT_EQ(Ev0142FlyBy.count, kEv0142PathPoints);
    for (const FlyByMark& m : kEv0142FlyByMarks) {
        const ActorPathPoint& p = Ev0142FlyBy.points[m.point];
        EXPECT_NEAR(p.x, m.at.x, 0.01f) << m.point;
        EXPECT_NEAR(p.y, m.at.y, 0.01f) << m.point;
        EXPECT_NEAR(p.z, m.at.z, 0.01f) << m.point;
    }
    EXPECT_EQ(Ev0142FlyBy.points[0].angleY, static_cast<int8_t>(0xF5));
    EXPECT_EQ(Ev0142FlyBy.points[kEv0142PathPoints - 1].angleY, static_cast<int8_t>(0xA8));
    std::vector<float> steps;
    float total = 0.0f;
    for (int i = 1; i < kEv0142PathPoints; ++i) {
        const ActorPathPoint &a = Ev0142FlyBy.points[i - 1], &b = Ev0142FlyBy.points[i];
        steps.push_back(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z));
        total += steps.back();
    }
    // About 1653 long as told, give or take the curve's own bends.
    EXPECT_GT(total, 1600.0f);
    EXPECT_LT(total, 1750.0f);
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_LT(steps[i], 3.0f * total / steps.size()) << i;
}

class Q702ReportTest : public PlayerSceneTest {
  protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        baseline = LiveTaskCount();
    }
    // Played from Q-702 standing elsewhere, skipped from `skipAt` (0: played
    // through); the voices asked for, in order.
    void Play(int skipAt) {
        EV_SetPosition(player, 30.0f, 720.0f, 900.0f);
        EV_SetAngle(player, 0, 0x1000, 0);
        voices.clear();
        RequestedVoice = -1;
        PlaySkippingFrom(EventNumber(EventId::Q702RescueOfQ705), &Ev0142Header, skipAt, [&] {
            evtest::NoteRequestedVoice(voices);
        });
    }
    void ExpectLeftAtItsSpot() {
        const Vec3 p = player->work->position;
        EXPECT_LT(std::hypot(p.x - kEv0142Q702At.x, p.y - kEv0142Q702At.y, p.z - kEv0142Q702At.z), 0.01f);
        // The scene's angle is a heading; the player keeps it as his yaw.
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0142Q702Yaw)).Units() & 0xFFFF);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev0142.robot.get(), nullptr);
        EXPECT_EQ(Ev0142.picture.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        EXPECT_EQ(EventCamera.owner, nullptr);
    }

    int baseline = 0;
    std::vector<int32_t> voices;
};

// Played through: the four voices in order, the fly-by's music, and Q-702
// at its spot with the robot and the picture gone.
TEST_F(Q702ReportTest, PlayedThroughItsFourLinesAndLeavesNothing) {
    ASSERT_TRUE(FindEventRow(EventId::Q702RescueOfQ705));
    Play(0);
    EXPECT_EQ(voices, (std::vector<int32_t>{kEv0142Voices[0], kEv0142Voices[1], kEv0142Voices[2], kEv0142Voices[3]}));
    EXPECT_EQ(CurrentTrack, kEv0142FlyByMusic);
    ExpectLeftAtItsSpot();
}

// Skipped in the report, amid the two pictures (some 250 to 430 frames in)
// and in the fly-by: the same end, nothing on screen.
TEST_F(Q702ReportTest, SkippedAnywhereItLeavesQ702AtItsSpotAndNothingOnScreen) {
    for (int skipAt : {100, 300, 420, 900}) {
        SCOPED_TRACE(skipAt);
        Play(skipAt);
        ExpectLeftAtItsSpot();
    }
}

} // namespace

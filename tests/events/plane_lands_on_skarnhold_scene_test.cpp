// The plane landing on Skarnhold: its flight keeps its own pace whatever
// the voices, and the clean-up leaves Zibex on the deck with the plane and
// its glow gone.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0029.h"

namespace {

using evtest::PlayerSceneTest;

TEST(PlaneLandsOnSkarnholdScene, SevenLinesSevenVoices) {
    static_assert(Ev0029Lines.kLines == 7);
    const auto row = FindEventRow(EventId::PlaneLandsOnSkarnhold);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 7);
    EXPECT_TRUE(row->StartsMusic(78));
}

class PlaneLandsSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0029();
        baseline = LiveTaskCount();
    }
    int Play(int skipAt) {
        player->work->position = {10.0f, 700.0f, -1000.0f};
        player->work->rotation.y = 0x2345;
        StartScript(EventNumber(EventId::PlaneLandsOnSkarnhold), &Ev0029Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 4000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        return waited;
    }
    static bool OnTheLastPoint(const Vec3& p) {
        return std::fabs(p.x - kEv0029LandingX) < 0.01f && std::fabs(p.y - kEv0029LandingY) < 0.01f &&
               std::fabs(p.z - kEv0029LandingZ) < 0.01f;
    }
    int baseline = 0;
};

TEST_F(PlaneLandsSceneTest, ThePlaneKeepsItsOwnPaceWhateverTheVoices) {
    StartScript(EventNumber(EventId::PlaneLandsOnSkarnhold), &Ev0029Header);
    // It sets off from the path's first point, high over the deck, once it
    // has been placed there.
    ASSERT_TRUE(PassUntil([] { return Ev0029.plane.get() != nullptr && Ev0029.plane.get()->work->position.y > 1000.0f; }, 20));
    const Vec3 first = Ev0029.plane.get()->work->position;
    // 0.15 of its 95 legs a frame: 634 frames to the last point. Its x runs
    // evenly from the first point to the landing spot, so 300 frames on it
    // has come 45 of the 95 legs.
    Passes(300);
    ASSERT_NE(Ev0029.plane.get(), nullptr);
    const float expected = first.x + (kEv0029LandingX - first.x) * (0.15f * 300.0f / 95.0f);
    EXPECT_NEAR(Ev0029.plane.get()->work->position.x, expected, 2.0f);
    // Here no voice takes any time: the scene ends with the plane still on
    // its way, short of its 634 frames.
    int frames = 300;
    Vec3 last = Ev0029.plane.get()->work->position;
    while (EV_IsThreadActive() && Ev0029.plane.get() != nullptr && frames < 2000) {
        last = Ev0029.plane.get()->work->position;
        Pass();
        ++frames;
    }
    EXPECT_LT(frames, 634);
    EXPECT_FALSE(OnTheLastPoint(last));
    while (EV_IsThreadActive()) Pass();
}

TEST_F(PlaneLandsSceneTest, PlayedOrSkippedZibexEndsOnTheDeck) {
    const int length = Play(0);
    ASSERT_LT(length, 4000);
    for (int skipAt : {0, 61, length / 2, length - 20}) {
        SCOPED_TRACE(skipAt);
        // The scene reads the press only from its 60th waited frame on,
        // past its first lines' windows; a press before its end shortens it.
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt < length - 20 ? length - 20 : length);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0029EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0029EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0029EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(0)).Units() & 0xFFFF);
        EXPECT_EQ(Ev0029.plane.get(), nullptr);
        EXPECT_EQ(SpriteSlotsA[0], nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace

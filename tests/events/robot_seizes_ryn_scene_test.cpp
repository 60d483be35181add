// The robot catching Ryn: the spreading shadow's growth, rest and shape,
// its lines and voices, and what the clean-up takes back, played or skipped.
#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0064.h"
#include "fields/vellgrove/lifts.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RobotSeizesRynScene, FourLinesTheSameInEverySlotAndFiveVoices) {
    static_assert(Ev0064Lines.kLines == 4);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0064Lines.kLines; ++k) EXPECT_STREQ(Ev0064Lines.slots[slot][k], Ev0064Lines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::RobotSeizesRyn);
    ASSERT_TRUE(row);
    // Voice 883 follows the last line without a text of its own.
    EXPECT_EQ(row->VoiceCount(), 5);
    EXPECT_EQ(row->placing, EventPlacing::None);
}

class RobotSeizesRynSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0064();
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        for (EventTaskRef& s : Ev0064.shadow) {
            if (Task* t = s.get()) DestroyTask(t);
            s = nullptr;
        }
        PlayerSceneTest::TearDown();
    }

    // The shadow's scale and phase after each of `frames` passes.
    struct Seen {
        float scale;
        int phase;
    };
    std::vector<Seen> Grow(int32_t growFrames, int32_t shrinkFrames, float maximum, int frames) {
        Ev064CreateShadow(0, 10.0f, 2.0f, 30.0f, growFrames, shrinkFrames, maximum);
        std::vector<Seen> seen;
        Task* t = Ev0064.shadow[0];
        if (t == nullptr) return seen;
        for (int i = 0; i < frames; ++i) {
            Pass();
            seen.push_back({Ev064Shadow(t)->scale, t->work->mode});
        }
        return seen;
    }

    int Play(int skipAt) {
        EventFlags[kElevatorCommandFlag] = kCommandNone;
        player->work->position = {389.5f, 44.5f, 1607.3f};
        StartScript(EventNumber(EventId::RobotSeizesRyn), &Ev0064Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            if (skipAt > 0 && ++waited >= skipAt) Press(kSkipButton);
            else if (skipAt == 0) ++waited;
            Pass();
            if (EV_IsThreadActive() && Ev0064.shadow[1].get()) sawSecondShadow = true;
        }
        Passes(12);
        return waited;
    }

    int baseline = 0;
    bool sawSecondShadow = false;
};

TEST_F(RobotSeizesRynSceneTest, TheShadowGrowsToItsWidestShrinksBackAndRests) {
    // Over 4 frames to 3.0: 3.0 on the fourth frame and still growing (equal
    // is not past), clamped and shrinking on the fifth; shrinking by 1.0 a
    // frame (2 frames) it is 1.0 on its second shrinking frame, still
    // shrinking, and rests at 1.0 on the next.
    const auto seen = Grow(4, 2, 3.0f, 9);
    ASSERT_EQ(seen.size(), 9u);
    const Seen expected[] = {{1.5f, kEv064ShadowGrowing},   {2.0f, kEv064ShadowGrowing},
                             {2.5f, kEv064ShadowGrowing},   {3.0f, kEv064ShadowGrowing},
                             {3.0f, kEv064ShadowShrinking}, {2.0f, kEv064ShadowShrinking},
                             {1.0f, kEv064ShadowShrinking}, {1.0f, kEv064ShadowResting},
                             {1.0f, kEv064ShadowResting}};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_FLOAT_EQ(seen[i].scale, expected[i].scale);
        EXPECT_EQ(seen[i].phase, expected[i].phase);
    }
}

TEST_F(RobotSeizesRynSceneTest, WithNoGrowingTimeTheShadowStandsAtItsWidestOnItsFirstFrame) {
    const auto seen = Grow(0, 3600, 7.0f, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0].scale, 7.0f);
    EXPECT_EQ(seen[0].phase, kEv064ShadowShrinking);
    EXPECT_LT(seen[1].scale, 7.0f);
    EXPECT_GT(seen[1].scale, 6.99f);
}

TEST_F(RobotSeizesRynSceneTest, TheShapeIsFiveByTenTimesItsScaleItsCentreMovedOnInZ) {
    Grow(4, 2, 3.0f, 4); // at 3.0
    const Ev064ShadowPlacing p = Ev064ShadowPlace(Ev0064.shadow[0]);
    EXPECT_FLOAT_EQ(p.centre.x, 10.0f);
    EXPECT_FLOAT_EQ(p.centre.y, 2.0f);
    EXPECT_FLOAT_EQ(p.centre.z, 30.0f + 3.0f - 1.0f);
    // The flat square is 10 by 10: 5 s across x, 10 s along z.
    EXPECT_FLOAT_EQ(10.0f * p.scale.x, 15.0f);
    EXPECT_FLOAT_EQ(p.scale.y, 1.0f);
    EXPECT_FLOAT_EQ(10.0f * p.scale.z, 30.0f);
}

TEST_F(RobotSeizesRynSceneTest, PlayedOrSkippedTheShadowsRobotsAndBirdAreGoneAndTheCarIsGivenBack) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1000);
    EXPECT_TRUE(sawSecondShadow);
    for (int skipAt : {0, 61, length / 2, length - 40}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 120);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(EventFlags[kElevatorCommandFlag], kCommandNone);
        EXPECT_EQ(Ev0064.shadow[0].get(), nullptr);
        EXPECT_EQ(Ev0064.shadow[1].get(), nullptr);
        EXPECT_EQ(Ev0064.bird.get(), nullptr);
        EXPECT_EQ(Ev0064.robotActor.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0064RobotSlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace

// Torvy's aircraft taking off with Zibex: the rider part hidden from the
// link's cut to its restoring, the link whole after the scene wherever a
// skip came, and the hangar's flags cleared.
#include <gtest/gtest.h>

#include <cmath>

#include "core/flow/game_state.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev000D.h"
#include "platform/kv/model.h"

namespace {

using evtest::PlayerSceneTest;

// The aircraft model's children that draw: those its root's child chain reaches.
int ChildrenDrawn() {
    int n = 0;
    for (const ObjectNode* c = Ev000DAircraftModel()->child; c != nullptr; c = c->sibling) ++n;
    return n;
}

TEST(AircraftTakesOffScene, ThreeLinesThreeVoicesAndTheJump) {
    static_assert(Ev000DLines.kLines == 3);
    const auto row = FindEventRow(EventId::TorvysAircraftTakesOffWithZibex);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 3);
    EXPECT_EQ(Ev000DZibexJumpsAboard.count, 101u);
}

class AircraftSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv000D();
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        EventFlags[kEv000DFirstFlag] = EventFlags[kEv000DSecondFlag] = 0;
        PlayerSceneTest::TearDown();
    }
    // Plays the scene, the skip pressed from `skipAt` on (0: none); notes the
    // fewest children the aircraft drew with while the scene ran.
    int Play(int skipAt) {
        fewest = 8;
        StartScript(EventNumber(EventId::TorvysAircraftTakesOffWithZibex), &Ev000DHeader);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (ChildrenDrawn() < fewest) fewest = ChildrenDrawn();
        }
        Passes(12);
        return waited;
    }
    int baseline = 0;
    int fewest = 8;
};

TEST_F(AircraftSceneTest, CuttingTheThirdChildsLinkHidesTheRider) {
    EXPECT_EQ(ChildrenDrawn(), 8);
    EXPECT_TRUE(Ev000D.rider.Whole());
    Ev000D.rider.Cut();
    EXPECT_EQ(ChildrenDrawn(), 3);
    EXPECT_FALSE(Ev000D.rider.Whole());
    Ev000D.rider.Restore();
    EXPECT_EQ(ChildrenDrawn(), 8);
}

TEST_F(AircraftSceneTest, TheRiderLinkIsWholeAndTheFlagsClearWhereverASkipComes) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_EQ(fewest, 3) << "the rider part hidden for a while";
    for (int skipAt : {0, 61, 400, length / 2, length - 20}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_TRUE(Ev000D.rider.Whole());
        EXPECT_EQ(ChildrenDrawn(), 8);
        EXPECT_EQ(EventFlags[kEv000DFirstFlag], 0);
        EXPECT_EQ(EventFlags[kEv000DSecondFlag], 0);
        EXPECT_EQ(Ev000D.aircraft.get(), nullptr);
        EXPECT_EQ(Ev000D.fade.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv000DTorvySlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace

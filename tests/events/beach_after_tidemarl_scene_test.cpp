// Zibex and Torvy on the beach after Tidemarl, played by pass: Torvy and
// the gem made facing as Zibex, Torvy's walk up and off, Zibex's turn after
// him, and where the scene leaves Zibex, played or skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "characters/torvy/torvy.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "sent_off_walk.h"
#include "events/event_api.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0006.h"

namespace {

using evtest::PlayerSceneTest;

class BeachAfterTidemarlSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0006();
        AllocPlayerControlWork(player->work);
        baseline = LiveTaskCount();
    }
    template <class Each>
    int Play(int skipAt, Each each) {
        player->work->position = {0.0f, 0.0f, 0.0f};
        player->work->rotation.y = 0;
        return PlaySkippingFrom(EventNumber(EventId::ZibexAndTorvyAfterTidemarl), &Ev0006Header, skipAt, each);
    }
    int baseline = 0;
};

Task* Torvy() { return EV_GetPlayer(kEv0006TorvySlot); }

// Beats 1 and 2: Torvy is made with Zibex's rotation, and the gem at his
// place with his: all three stored yaws alike, the gem where Torvy stands.
TEST_F(BeachAfterTidemarlSceneTest, TorvyAndTheGemAreMadeFacingAsZibex) {
    int pass = 0;
    bool checked = false;
    Play(0, [&] {
        if (++pass != 3) return;
        Task* torvy = Torvy();
        ASSERT_NE(torvy, nullptr);
        Task* gem = Ev0006.gem.get();
        ASSERT_NE(gem, nullptr);
        const int32_t zibexYaw = player->work->rotation.y & 0xFFFF;
        // Placed facing 0x640B: stored as a player yaw.
        EXPECT_EQ(zibexYaw, PlayerYaw::FromHeading(Heading(kEv0006StartFacing)).Units() & 0xFFFF);
        EXPECT_EQ(torvy->work->rotation.y & 0xFFFF, zibexYaw);
        EXPECT_EQ(gem->work->rotation.y & 0xFFFF, zibexYaw);
        EXPECT_EQ(gem->work->position.x, torvy->work->position.x);
        EXPECT_EQ(gem->work->position.z, torvy->work->position.z);
        checked = true;
    });
    EXPECT_TRUE(checked);
}

// Beat 4 sends Torvy to his spot beside the meeting place, beats 10, 22 and
// 24 on his walks: on every pass he walks, his distance to his point falls
// and, from his tenth closing pass on, his forward keeps within 0x1000 of
// the way to it.
TEST_F(BeachAfterTidemarlSceneTest, TorvyClosesOnEachPointAlongTheWayToIt) {
    int walking = 0, checked = 0, walks = 0;
    float last = 0.0f;
    Vec3 target{};
    Play(0, [&] {
        Task* torvy = Torvy();
        const PlayerControlWork* c = torvy && torvy->work ? torvy->work->control : nullptr;
        if (c == nullptr || c->autoMoveMode != 2) {
            walking = 0;
            return;
        }
        const Vec3 goal = {c->moveTargetX, c->moveTargetY, c->moveTargetZ};
        if (walking == 0 || goal.x != target.x || goal.z != target.z) {
            target = goal;
            walking = 0;
            ++walks;
        }
        const Vec3 p = torvy->work->position;
        const float d = std::hypot(goal.x - p.x, goal.z - p.z);
        if (walking++ > 0 && d > 1.0f) {
            EXPECT_LT(d, last) << "walk " << walks << " pass " << walking;
            if (walking > 10) {
                ++checked;
                const Heading forward = Heading::FromPlayerYaw(PlayerYaw(torvy->work->rotation.y));
                const Heading way = Heading::FromDirection(goal.x - p.x, goal.z - p.z);
                EXPECT_LE(std::abs(TurnBetween(forward, way)), 0x1000) << "walk " << walks << " at " << d;
            }
        }
        last = d;
    });
    EXPECT_GE(walks, 3);
    EXPECT_GT(checked, 40);
}

// The same walk sent from four headings, each a quarter turn to his left:
// he turns onto his way and keeps within 0x1000 of it while he closes.
TEST_F(BeachAfterTidemarlSceneTest, SentOffFromFourHeadingsTorvyTurnsOntoHisWay) {
    const evtest::SentOffWalk walk = {kEv0006TorvySlot, TorvyMain, {kEv0006EndX, kEv0006EndY, kEv0006EndZ},
                                      60.0f, 0.56f, 0.06f, 150};
    evtest::ExpectSentOffWalksOntoTheirWay(walk, 10.0f, [&](const EventHeader* header, const std::function<void()>& each) {
        PlaySkippingFrom(EventNumber(EventId::ZibexAndTorvyAfterTidemarl), header, 0, each);
    });
}

// Beat 23: Zibex's facing steps a frame at a time through the 25 of the
// turn, stored through the facing setter, and ends on 0x9800.
TEST_F(BeachAfterTidemarlSceneTest, ZibexTurnsAfterTorvyAFacingAFrame) {
    std::vector<int32_t> yaws;
    Play(0, [&] {
        const int32_t yaw = player->work->rotation.y & 0xFFFF;
        if (yaws.empty() || yaws.back() != yaw) yaws.push_back(yaw);
    });
    std::vector<int32_t> wanted;
    for (int32_t facing : kEv0006Turn) wanted.push_back(PlayerYaw::FromHeading(Heading(facing)).Units() & 0xFFFF);
    // The turn's facings follow one another, each on a pass of its own.
    auto first = std::search(yaws.begin(), yaws.end(), wanted.begin(), wanted.end());
    EXPECT_NE(first, yaws.end()) << "the 25 facings were not set one after another";
}

// Played, or skipped at the first frame a skip is taken, while they talk,
// during the turn and in the closing fade: Zibex ends at (-450.67, 0.01,
// 1901.05) with rotation y 0xA800, Torvy, the gem and the fade gone.
TEST_F(BeachAfterTidemarlSceneTest, PlayedOrSkippedZibexEndsOnTheMeetingSpot) {
    const int length = Play(0, [] {});
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1000);
    for (int skipAt : {0, 61, 500, length - 150, length - 40}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt, [] {}), skipAt + 120);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(player->work->position.x, -450.67f);
        EXPECT_EQ(player->work->position.y, 0.01f);
        EXPECT_EQ(player->work->position.z, 1901.05f);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, 0xA800);
        EXPECT_EQ(Torvy(), nullptr);
        EXPECT_EQ(Ev0006.gem.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace

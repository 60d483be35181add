// Ossra among the people of the past: the ten about her place, and what the
// scene leaves, played or skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "sent_off_walk.h"
#include "characters/scene/scene.h"
#include "events/event_api.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0022.h"

namespace {

using evtest::PlayerSceneTest;

TEST(OssraAmongThePeopleScene, FourLinesOfHersAndTheirVoices) {
    static_assert(Ev0022Lines.kLines == 4);
    const auto row = FindEventRow(EventId::OssraAndThePeopleOfThePast);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 4);
    EXPECT_TRUE(row->StartsMusic(40));
}

class OssraAmongThePeopleSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0022();
        AllocPlayerControlWork(player->work);
        CurrentLevel = Level::Past;
        CurrentAct = 2;
        baseline = LiveTaskCount();
    }
    template <class Each>
    int Play(int skipAt, Each each) {
        return PlaySkippingFrom(EventNumber(EventId::OssraAndThePeopleOfThePast), &Ev0022Header, skipAt, each);
    }
    int baseline = 0;
};

// The ten stand about her place from the scene's second frame, the struck
// ones tilted as they were put; played, or skipped early, among them or as
// the white comes, none of them, nor Ossra nor the white, is left, and
// Zibex is back at his watching place.
TEST_F(OssraAmongThePeopleSceneTest, ThePeopleStandTiltedAndAreGonePlayedOrSkipped) {
    int pass = 0, tilted = 0, near = 0;
    const int length = Play(0, [&] {
        if (++pass != 10) return;
        for (const EventTaskRef& person : Ev0022.people) {
            const Task* t = person.get();
            if (t == nullptr) continue;
            const Vec3 p = t->work->position;
            if (std::abs(p.x - kEv0022OssraX) < 60.0f && std::abs(p.z - kEv0022OssraZ) < 60.0f) ++near;
            if ((t->work->rotation.x & 0xFFFF) != 0) ++tilted;
        }
    });
    EXPECT_EQ(near, kEv0022People);
    EXPECT_GE(tilted, 3) << "the struck keep their tilt";
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1300);
    for (int from : {0, 61, 400, length - 60}) {
        SCOPED_TRACE(from);
        if (from) EXPECT_LT(Play(from, [] {}), from + 120);
        for (const EventTaskRef& person : Ev0022.people) EXPECT_EQ(person.get(), nullptr);
        EXPECT_EQ(Ev0022.white.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0022OssraSlot), nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0022WatchX);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0022WatchZ);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

// Beat 18: sent off up the way to the altar's top, (0, 91, 46.73), Ossra
// turns onto the way and runs along it: while her distance to it falls, her
// forward, read from her stored rotation through the named conversions,
// stays within 0x1000 of the way to it.
TEST_F(OssraAmongThePeopleSceneTest, OssrasRunUpTheWayFacesTheWayToTheAltar) {
    const auto way = [](const Vec3& p) { return Heading::FromDirection(kEv0022GoalX - p.x, kEv0022GoalZ - p.z); };
    int running = 0, checked = 0;
    float last = 0.0f;
    Play(0, [&] {
        Task* ossra = EV_GetPlayer(kEv0022OssraSlot);
        const PlayerControlWork* c = ossra && ossra->work ? ossra->work->control : nullptr;
        if (c == nullptr || c->autoMoveMode != 2) {
            running = 0;
            return;
        }
        const Vec3 p = ossra->work->position;
        const float d = std::hypot(kEv0022GoalX - p.x, kEv0022GoalZ - p.z);
        if (running++ > 0 && d < last) {
            ++checked;
            const Heading forward = Heading::FromPlayerYaw(PlayerYaw(ossra->work->rotation.y));
            EXPECT_LE(std::abs(TurnBetween(forward, way(p))), 0x1000) << "at " << d << " from the altar's top";
        }
        last = d;
    });
    EXPECT_GT(checked, 20);
}

// The same run from four headings, each sent a quarter turn to her left:
// she turns onto her way and keeps within 0x1000 of it while she closes.
TEST_F(OssraAmongThePeopleSceneTest, SentOffFromFourHeadingsSheTurnsOntoHerWay) {
    const evtest::SentOffWalk run = {kEv0022OssraSlot, OssraMain, {kEv0022WatchX, kEv0022WatchY, kEv0022WatchZ},
                                     150.0f, 0.0f, 0.0f, 90};
    evtest::ExpectSentOffWalksOntoTheirWay(run, 150.0f, [&](const EventHeader* header, const std::function<void()>& each) {
        PlaySkippingFrom(EventNumber(EventId::OssraAndThePeopleOfThePast), header, 0, each);
    });
}

} // namespace

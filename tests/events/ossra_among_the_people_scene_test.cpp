// Ossra among the people of the past: the ten about her place, and what the
// scene leaves, played or skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/flow/game_state.h"
#include "event_fixture.h"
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

} // namespace

// Ryn shields Q-702 and flies off Skarnhold with Torvy: how the carry link
// holds her to him frame by frame, what a skip at the start, in Zibex's
// challenge and in the flight frees, and the direction she faces him in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "characters/torvy/torvy.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_sound.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev006A.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynShieldsQ702Scene, TwentyThreeLinesAndTheirEndAndTwentyThreeVoices) {
    for (uint32_t slot = 0; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < 23; ++k) EXPECT_STREQ(Ev006ALines.slots[slot][k], Ev006ALines.slots[0][k]);
        EXPECT_EQ(Ev006ALines.slots[slot][23], nullptr);
    }
    const auto row = FindEventRow(EventId::RynStandsBetweenZibexAndQ702);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 23);
}

// The paths keep their point counts (speed counts points a frame) and end
// where the flights end.
TEST(RynShieldsQ702Scene, FlightsRunFromWhereTheyStartToTheirEnds) {
    struct Case {
        const ActorPath* path;
        int32_t count;
        Vec3 end;
    };
    for (const Case& c : {Case{&Ev006AFlightOut, 240, {-200.97f, 76.44f, 76.95f}},
                          Case{&Ev006AFlightAway, 200, {-427.27f, 11.51f, -62.01f}},
                          Case{&Ev006AQ702Rises, 200, {-184.26f, 320.19f, 0.0f}}}) {
        ASSERT_EQ(c.path->count, c.count);
        const ActorPathPoint& first = c.path->points[0];
        const ActorPathPoint& last = c.path->points[c.count - 1];
        EXPECT_FLOAT_EQ(first.x, 0.0f);
        EXPECT_FLOAT_EQ(first.y, 0.0f);
        EXPECT_FLOAT_EQ(first.z, 0.0f);
        EXPECT_NEAR(last.x, c.end.x, 1e-3f);
        EXPECT_NEAR(last.y, c.end.y, 1e-3f);
        EXPECT_NEAR(last.z, c.end.z, 1e-3f);
    }
    EXPECT_EQ(Ev006AFlightOut.points[0].angleY, 73);
    EXPECT_EQ(Ev006AFlightOut.points[239].angleY, 3);
}

class RynShieldsQ702SceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        BindEv006A();
        baseline = LiveTaskCount();
    }

    // Plays the scene, the skip held from waited frame `skipAt` (0: played)
    // or from the first frame `skipWhen` holds; `watch` runs every frame.
    int Play(int skipAt, const std::function<bool()>& skipWhen = nullptr,
             const std::function<void()>& watch = nullptr) {
        player->work->position = {-55.6f, 1525.67f, 3270.19f};
        StartScript(EventNumber(EventId::RynStandsBetweenZibexAndQ702), &Ev006AHeader);
        int waited = 0;
        bool skipping = false;
        while (EV_IsThreadActive() && waited < 12000) {
            ++waited;
            skipping = skipping || (skipAt > 0 && waited >= skipAt) || (skipWhen && skipWhen());
            if (skipping) Press(kSkipButton);
            Pass();
            if (watch) watch();
        }
        Passes(12);
        return waited;
    }

    void ExpectNothingLeft() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev006A.link.get(), nullptr);
        EXPECT_EQ(Ev006A.bird.get(), nullptr);
        EXPECT_EQ(Ev006A.fade.get(), nullptr);
        for (int32_t slot : {kEv006AZibexSlot, kEv006ATorvySlot, kEv006AQ702Slot}) EXPECT_EQ(EV_GetPlayer(slot), nullptr);
        EXPECT_EQ(EventSoundSlots.slots, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }

    int baseline = 0;
};

TEST_F(RynShieldsQ702SceneTest, TheLinkHoldsRynUnderThenOverTorvyAtHisPlaceAndHeading) {
    int linked = 0;
    bool rotorsOn = false;
    const int length = Play(0, nullptr, [&] {
        const Task* link = Ev006A.link.get();
        Task* torvy = EV_GetPlayer(kEv006ATorvySlot);
        if (!link || !torvy) return;
        ++linked;
        const TaskWork& c = *torvy->work;
        const TaskWork& d = *player->work;
        SCOPED_TRACE(linked);
        EXPECT_FLOAT_EQ(d.position.x, c.position.x);
        EXPECT_FLOAT_EQ(d.position.z, c.position.z);
        EXPECT_EQ(d.rotation.y & 0xFFFF, c.rotation.y & 0xFFFF);
        EXPECT_FLOAT_EQ(d.position.y, c.position.y + (linked <= 2 ? -5.0f : 3.0f));
        rotorsOn = rotorsOn || (TorvyControlBits(torvy->work) & kTorvyEventRotors) != 0;
    });
    ASSERT_LT(length, 12000);
    // From the take-off to the black: about 440 frames.
    EXPECT_GT(linked, 300);
    EXPECT_TRUE(rotorsOn);
    ExpectNothingLeft();
}

TEST_F(RynShieldsQ702SceneTest, ASkipAtTheStartInTheChallengeOrInTheFlightLeavesNothing) {
    const int length = Play(0);
    ASSERT_LT(length, 12000);
    // Held from the first wait: taken at the 60th frame, before the link.
    const int early = Play(1);
    EXPECT_LT(early, 80);
    ExpectNothingLeft();
    const std::function<bool()> inFlight = [] { return Ev006A.link.get() != nullptr; };
    for (int skipAt : {length / 3, -1, length - 20}) {
        SCOPED_TRACE(skipAt);
        Play(skipAt, skipAt < 0 ? inFlight : nullptr);
        ExpectNothingLeft();
    }
}

// Zibex, set to heading 0, charges along +z facing that way; as she stops
// before him Ryn is turned half a circle from him and they face each other
// along the line between them.
TEST_F(RynShieldsQ702SceneTest, ZibexChargesAlongZAndRynAndHeFaceEachOther) {
    int charging = 0;
    bool faced = false;
    Vec3 last{};
    Play(0, nullptr, [&] {
        Task* zibex = EV_GetPlayer(kEv006AZibexSlot);
        if (!zibex || Ev006A.link.get()) return;
        const Vec3 now = zibex->work->position;
        const Heading his = Heading::FromPlayerYaw(PlayerYaw(zibex->work->rotation.y));
        if (passes < 450 && now.z > last.z + 0.5f && std::abs(now.x - last.x) < 0.5f) {
            ++charging;
            EXPECT_LE(std::abs(TurnBetween(Heading(0), his)), 0x400);
        }
        last = now;
        const Heading hers = Heading::FromPlayerYaw(PlayerYaw(player->work->rotation.y));
        if (faced || TurnBetween(his, hers) != -0x8000) return;
        faced = true;
        // Where her run ends: 15 short of Q-702 (player 0 here does not walk).
        Task* q702 = EV_GetPlayer(kEv006AQ702Slot);
        ASSERT_NE(q702, nullptr);
        const Vec3 a = {q702->work->position.x, 0.0f, q702->work->position.z - 15.0f};
        EXPECT_LE(std::abs(TurnBetween(Heading::FromDirection(now.x - a.x, now.z - a.z), hers)), 0x800);
        EXPECT_LE(std::abs(TurnBetween(Heading::FromDirection(a.x - now.x, a.z - now.z), his)), 0x800);
    });
    EXPECT_GT(charging, 10);
    EXPECT_TRUE(faced);
}

} // namespace

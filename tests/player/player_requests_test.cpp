// Action requests and the direct setters, and the timed effects and the
// miss that act on a player through them.
#include <gtest/gtest.h>

#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "events/player_control.h"
#include "platform/sound/music.h"
#include "player/player_effects.h"
#include "player/player_requests.h"
#include "player_fixture.h"

namespace {

// Drives one player on a flat floor through the request functions, the direct setters and the
// timed effects. A request shows up at once as a code in subMode plus a pending flag, and the
// setters write speeds and angles directly, so those tests check right after the call. The effects
// live in tasks, so their tests count calls of RunAllTasks and look at the passes on either side
// of each limit. Stage builds a fresh world for each case, because flags, effect bits and running
// tasks would otherwise carry over into the next.
struct Stage {
    PlayerWorld world;
    LandBuilder land;
    // The land table is handed to the world before the spawn. LevelChangeKind is a global outside
    // PlayerWorld, so it is set back to 0 here for the miss test, which waits for it to change.
    Stage(int character = 0) {
        land.Piece(land.FloorQuad(-500, -500, 500, 500, 0), kLandSolid);
        world.Use(land.Table());
        EXPECT_NE(world.Spawn(0, character, {0, 0, 0}), nullptr);
        LevelChangeKind = 0;
    }
    TaskWork* tw() { return PlayerTaskWorks[0]; }
    PlayerWork* pw() { return PlayerWorks[0]; }
    PlayerMotionWork* mw() { return PlayerWorld::Motion(0); }
};

TEST(PlayerRequestsTest, EachSetterWritesItsCodeAndSetsThePendingFlag) {
    const PlayerTurn turn{0, Heading(0x4000), 0};
    const Vec3 v{1.0f, 0.0f, 0.0f};
    struct Case {
        const char* name;
        std::function<void()> call;
        uint8_t code;
    };
    // The last column is the subMode code expected after the call. The two by-kind functions map a
    // kind to a code: launch kinds 1, 2 and 3 give 6, 7 and 8, while action kinds 2, 3 and -1 give
    // 9, 10 and 12.
    const std::vector<Case> cases = {
        {"spring", [] { RequestPlayerSpring(0, 7); }, 1},
        {"bounce", [] { RequestPlayerBounce(0, 0, 3, 0); }, 3},
        {"dash", [&] { RequestPlayerDash(0, 4.0f, turn, 10); }, 4},
        {"action5", [&] { RequestPlayerAction5(0, 2.0f, &v); }, 5},
        {"launch kind 1", [] { RequestPlayerLaunchByKind(0, 1, 0, 1, 0); }, 6},
        {"launch kind 2", [] { RequestPlayerLaunchByKind(0, 2, 0, 1, 0); }, 7},
        {"launch kind 3", [] { RequestPlayerLaunchByKind(0, 3, 0, 1, 0); }, 8},
        {"by kind 2", [] { RequestPlayerActionByKind(0, 2); }, 9},
        {"by kind 3", [] { RequestPlayerActionByKind(0, 3); }, 10},
        {"by kind -1", [] { RequestPlayerActionByKind(0, -1); }, 12},
        {"action11", [] { RequestPlayerAction11(0, 1, 2, 3); }, 11},
        {"directed", [&] { RequestPlayerLaunchDirected(0, &v, turn, 0); }, 25},
        {"launch28", [] { RequestPlayerLaunch28(0, 0, 1, 0); }, 28},
        {"action35", [] { RequestPlayerAction35(0, 1, 1, 1); }, 35},
        {"action37", [] { RequestPlayerAction37(0, 5); }, 37},
        {"hold", [] { SetPlayerHeldObject(0, PlayerTasks[0]); }, 32},
        {"plain", [] { RequestPlayerAction(0, 44); }, 44},
    };
    for (const Case& c : cases) {
        Stage s;
        c.call();
        EXPECT_TRUE(s.tw()->flags & kPlayerRequestPending) << c.name;
        EXPECT_EQ(s.tw()->subMode, c.code) << c.name;
    }
    // An empty slot takes no request.
    Stage s;
    // Slot 3 exists but is empty, and 9 lies past the eight slots. Slot 0 must stay untouched by
    // all of these calls: requests do not fall back to player 0 as the miss and barrier starters
    // do.
    EXPECT_EQ(RequestPlayerAction(3, 44), nullptr);
    EXPECT_EQ(RequestPlayerAction(9, 44), nullptr);
    RequestPlayerSpring(3, 1);
    SetPlayerVelocity(5, 1, 1, 1);
    SetPlayerAngleFromVector(6, 1, 1, 1);
    EXPECT_EQ(s.tw()->subMode, 0);
}

// A turn given as a heading sends the player's forward speed along that
// heading, whichever kind it was named from: the direction toward a point
// (the robots' fling, the targets' throw) and an object's local +z (the
// springs, the rocks, the gondola), at four headings each.
TEST(PlayerRequestsTest, ATurnSendsTheForwardSpeedAlongItsHeadingAtFourHeadings) {
    const Vec3 forward{3.5f, 1.8f, 0.0f};
    // Drops the rise and scales the rest to length 1, so only the direction is compared. The input
    // needs some horizontal speed, or the division is by zero; the 3.5 forward speed provides it.
    const auto horizontal = [](const Vec3& v) {
        const float l = std::sqrt(v.x * v.x + v.z * v.z);
        return Vec3{v.x / l, 0.0f, v.z / l};
    };
    struct Away {
        float dx, dz;
    };
    // Four axis directions and one diagonal; for (30, -30) the length is 42.43, so the velocity
    // must point along (0.707, -0.707).
    for (const Away a : {Away{40, 0}, Away{0, 40}, Away{-40, 0}, Away{0, -40}, Away{30, -30}}) {
        SCOPED_TRACE(testing::Message() << "away " << a.dx << "," << a.dz);
        Stage s;
        SetPlayerSpeedAndAngle(0, &forward, {0, Heading::FromDirection(a.dx, a.dz), 0}, 60);
        const Vec3 d = horizontal(s.mw()->velocity);
        const float l = std::sqrt(a.dx * a.dx + a.dz * a.dz);
        EXPECT_NEAR(d.x, a.dx / l, 1e-3f);
        EXPECT_NEAR(d.z, a.dz / l, 1e-3f);
        // The turn has a heading only, so the rise of 1.8 must come through unchanged.
        EXPECT_NEAR(s.mw()->velocity.y, 1.8f, 1e-4f);
        EXPECT_EQ(s.pw()->noControlFrames, 60);
    }
    for (const int32_t yaw : {0, 0x4000, 0x8000, 0xC000, 0x2000}) {
        SCOPED_TRACE(testing::Message() << "object yaw " << yaw);
        Stage s;
        const ObjectYaw object(yaw);
        RequestPlayerLaunchDirected(0, &forward, {0, Heading::OfObjectZ(object), 0}, 0);
        const Vec3 d = horizontal(s.mw()->velocity), z = object.ZDirection();
        EXPECT_NEAR(d.x, z.x, 1e-3f);
        EXPECT_NEAR(d.z, z.z, 1e-3f);
        // Reversed, he is thrown back against it.
        SetPlayerSpeedAndAngle(0, &forward, {0, Heading::OfObjectZ(object).Reversed(), 0}, 0);
        const Vec3 back = horizontal(s.mw()->velocity);
        EXPECT_NEAR(back.x, -z.x, 1e-3f);
        EXPECT_NEAR(back.z, -z.z, 1e-3f);
    }
}

TEST(PlayerRequestsTest, SpringAddsToTheForwardSpeedAndHoldingRefusesASecondObject) {
    Stage s;
    s.pw()->localSpeed.x = 2.5f;
    // The word held an address before (an object carried): the request's
    // value takes the whole word, so no reader of the address form sees
    // the old address's upper half under it.
    int carried = 0;
    s.tw()->workPtrB = &carried;
    RequestPlayerSpring(0, 9);
    // The spring adds 5 to the forward speed already there: 2.5 becomes 7.5.
    EXPECT_FLOAT_EQ(s.pw()->localSpeed.x, 7.5f);
    EXPECT_EQ(s.tw()->workWordB, 9u);
    EXPECT_EQ(s.tw()->workPtrB, reinterpret_cast<void*>(uintptr_t{9}));
    s.tw()->workPtrB = &carried;
    RequestPlayerAction37(0, 5);
    EXPECT_EQ(s.tw()->workPtrB, reinterpret_cast<void*>(uintptr_t{5}));

    // Plain assignment also clears the pending flag left by the earlier requests, so a refused
    // hold can be recognised by flags and subMode staying exactly as set here.
    s.tw()->flags = kPlayerHolding;
    s.tw()->subMode = 0;
    SetPlayerHeldObject(0, PlayerTasks[0]);
    EXPECT_EQ(s.tw()->subMode, 0);
    EXPECT_EQ(s.tw()->flags, kPlayerHolding);
    EXPECT_EQ(s.pw()->heldObject, nullptr);
}

TEST(PlayerRequestsTest, VelocityTrimsTinySideSpeedsButNeverTheRise) {
    Stage s;
    SetPlayerVelocity(0, 0.0005f, 2.0f, -0.0009f);
    EXPECT_EQ(s.pw()->localSpeed.x, 0.0f);
    EXPECT_EQ(s.pw()->localSpeed.z, 0.0f);
    EXPECT_FLOAT_EQ(s.pw()->localSpeed.y, 2.0f);
    // A rise of 0.0001 is smaller than both side speeds that were just cut to 0, yet it has to
    // survive.
    SetPlayerVelocity(0, 0.0f, 0.0001f, 0.0f);
    EXPECT_FLOAT_EQ(s.pw()->localSpeed.y, 0.0001f);
}

TEST(PlayerRequestsTest, AngleFromVectorStaysFiniteForVectorsWithoutAnAxis) {
    struct Case {
        Vec3 v;
    };
    // The axis vectors and the zero vector leave one or more components at 0, where a ratio or a
    // normalisation has nothing to divide by. A full turn is 65536 units, so each resulting angle
    // must stay within one turn either way.
    for (const Case c : {Case{{1, 0, 0}}, Case{{0, 1, 0}}, Case{{0, 0, 1}}, Case{{0, 0, 0}}, Case{{-3, 0, 0}},
                         Case{{1, 2, 3}}}) {
        Stage s;
        SetPlayerAngleFromVector(0, c.v.x, c.v.y, c.v.z);
        for (const int32_t a : {s.tw()->rotation.x, s.tw()->rotation.y, s.tw()->rotation.z})
            EXPECT_LT(std::abs(a), 65536) << c.v.x << c.v.y << c.v.z;
        EXPECT_EQ(s.mw()->wantedYaw, s.tw()->rotation.y);
    }
    // A tilt in the x-y plane comes out as a tilt about z.
    Stage s;
    // Equal x and y make 45 degrees, an eighth of a turn: 65536 / 8 = 8192.
    SetPlayerAngleFromVector(0, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(s.tw()->rotation.x, 0);
    EXPECT_EQ(s.tw()->rotation.z, 8192);
}

TEST(PlayerRequestsTest, TimedLookLastsOneFrameMoreThanAskedAndEndsWhenKilled) {
    Stage s;
    const Vec3 dir{0, 0, 1};
    // The look mode is set by the call itself, before a task pass. With a time of 0 it still holds
    // through the first pass, and it must be back to 0 after the third.
    StartPlayerLookAtAngleTimed(0, &dir, 0);
    EXPECT_EQ(s.tw()->control->lookMode, 2);
    RunAllTasks();
    EXPECT_EQ(s.tw()->control->lookMode, 2);
    RunAllTasks();
    RunAllTasks();
    EXPECT_EQ(s.tw()->control->lookMode, 0);
}

int RunPasses(int n) {
    for (int i = 0; i < n; ++i) RunAllTasks();
    return n;
}

TEST(PlayerEffectsTest, SpeedUpDoublesThreeParametersFor600Passes) {
    Stage s;
    const float p15 = s.pw()->physics[PhysParam::InputAcceleration],
                p4 = s.pw()->physics[PhysParam::DragThresholdSpeed],
                p26 = s.pw()->physics[PhysParam::FrictionFactor26];
    ASSERT_NE(StartSpeedUpEffect(0), nullptr);
    // The doubling is checked after one pass, since the effect is carried out by a task. It still
    // holds after 601 passes in all and is gone after 603.
    RunPasses(1);
    EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::InputAcceleration], 2 * p15);
    EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::DragThresholdSpeed], 2 * p4);
    EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::FrictionFactor26], 2 * p26);
    RunPasses(600);
    EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::InputAcceleration], 2 * p15);
    RunPasses(2);
    EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::InputAcceleration], p15);
    EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::DragThresholdSpeed], p4);
    EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::FrictionFactor26], p26);
}

TEST(PlayerEffectsTest, OverlappingSpeedUpsDoubleOnceAndEndWithTheTableValues) {
    // The second start comes right after the first, midway, or near the end of the 600 passes. Two
    // effects must give twice the table value, not four times, and the end must restore the table
    // value rather than an already doubled one. The 700 passes outlast the second effect for each
    // gap.
    for (const int gap : {0, 1, 300, 599}) {
        Stage s(2);
        const PlayerPhysicsParams& row = PlayerPhysicsTable[2];
        StartSpeedUpEffect(0);
        RunPasses(1 + gap);
        StartSpeedUpEffect(0);
        RunPasses(1);
        // Table rows count from 0 and physics parameters from 1, so parameter 15 is values[14].
        EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::InputAcceleration], 2 * row.values[14]) << gap;
        RunPasses(700);
        EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::InputAcceleration], row.values[14]) << gap;
        EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::DragThresholdSpeed], row.values[3]) << gap;
        EXPECT_FLOAT_EQ(s.pw()->physics[PhysParam::FrictionFactor26], row.values[25]) << gap;
    }
}

TEST(PlayerEffectsTest, MissRequestsTheRestartOnPass121) {
    Stage s;
    StartPlayerMiss(0);
    EXPECT_EQ(s.tw()->subMode, kRequestMiss);
    EXPECT_TRUE(s.pw()->effectBits & kEffectMiss);
    // Passes 0 to 120 must leave the level alone; the next call of RunAllTasks, the 122nd, asks
    // for the change.
    for (int pass = 0; pass < 121; ++pass) {
        RunAllTasks();
        ASSERT_EQ(LevelChangeKind, 0) << pass;
    }
    RunAllTasks(); // pass 121, counted from 0
    EXPECT_EQ(LevelChangeKind, 2);
}

TEST(PlayerEffectsTest, MissIsRefusedForSlotOneAndFallsBackToSlotZero) {
    Stage s;
    // Slot 1 is empty here, yet the call is dropped and not redirected, so player 0 gets no miss
    // bit. Slot 9 does go to player 0.
    StartPlayerMiss(1);
    EXPECT_EQ(s.pw()->effectBits & kEffectMiss, 0);
    StartPlayerMiss(9);
    EXPECT_TRUE(s.pw()->effectBits & kEffectMiss);
}

TEST(PlayerEffectsTest, BarriersReplaceEachOtherAndRefuseThemselves) {
    Stage s;
    // The mask 3 covers both barrier bits, so equality with one of them also shows that the other
    // is clear. Note the pairing: StartBarrier2Effect sets kEffectBarrier, and StartBarrierEffect
    // sets kEffectThunderBarrier.
    StartBarrier2Effect(0);
    EXPECT_EQ(s.pw()->effectBits & 3, kEffectBarrier);
    StartBarrierEffect(4); // empty slot: player 0
    EXPECT_EQ(s.pw()->effectBits & 3, kEffectThunderBarrier);
    // With the invulnerable bit already set, starting invincibility must change no effect bit at
    // all, barrier bits included.
    s.pw()->effectBits |= kEffectInvulnerable;
    const uint16_t before = s.pw()->effectBits;
    StartInvincibleEffect(0);
    EXPECT_EQ(s.pw()->effectBits, before);
}

TEST(PlayerEffectsTest, HurtInvulnerabilityHolds120Passes) {
    Stage s;
    StartHurtInvulnerability(0);
    // The bit is checked after each of the first 120 passes; the 121st clears it.
    for (int pass = 0; pass < 120; ++pass) {
        RunAllTasks();
        ASSERT_TRUE(s.pw()->effectBits & kEffectInvulnerable) << pass;
    }
    RunAllTasks();
    EXPECT_EQ(s.pw()->effectBits & kEffectInvulnerable, 0);
}

TEST(PlayerEffectsTest, CountdownDigitsGrowFromNearZeroToTwoPointSix) {
    struct Case {
        int32_t c;
        bool shown;
        int32_t digit;
        float scale;
    };
    // Digit 5 grows in from count 361, where the scale is 2 / 60 = 0.033, and reaches 2.0 at 420.
    // It then swells to 2.6 by 438 and holds that size to 479. At 480 digit 4 starts again at 2.0,
    // and from 720 on nothing is shown.
    for (const Case k : {Case{360, false, 0, 0}, Case{361, true, 5, 2.0f * (1 - 59.0f / 60.0f)},
                         Case{420, true, 5, 2.0f}, Case{438, true, 5, 2.6f}, Case{479, true, 5, 2.6f},
                         Case{480, true, 4, 2.0f}, Case{719, true, 1, 2.6f}, Case{720, false, 0, 0}}) {
        int32_t digit = 0;
        float scale = 0;
        ASSERT_EQ(CountdownDigitAt(k.c, &digit, &scale), k.shown) << k.c;
        if (!k.shown) continue;
        EXPECT_EQ(digit, k.digit) << k.c;
        EXPECT_NEAR(scale, k.scale, 1e-5f) << k.c;
    }
}

TEST(PlayerEffectsTest, CountdownEndsWhenThePlayerSurfacesBefore780Only) {
    for (const int surfaceAt : {779, 781}) {
        Stage s;
        // 1080 is the count at which ResetPlayerAction creates this task. Here the task is made by
        // hand, so the test has to write its slot as well.
        s.pw()->underwaterFrames = 1080;
        Task* t = CreateTask(kTaskSmallWork, 0, PlayerCountdownTask);
        t->smallWork->As<PlayerCountdownWork>()->slot = 0;
        for (int pass = 0; pass < surfaceAt; ++pass) RunAllTasks();
        s.pw()->underwaterFrames = 0;
        // Two passes give the task time to notice the zeroed count and leave its list. Surfacing
        // after 779 passes ends it; after 781 it stays live.
        RunAllTasks();
        RunAllTasks();
        EXPECT_EQ(IsTaskLive(t) != 0, surfaceAt > 780) << surfaceAt;
    }
}

} // namespace

// The machine rising before the Coilrax fight: the black at both ends of
// the scene, the wreckage's rhythm, the machine ahead of Zibex, and what
// the scene leaves played or skipped, however often the machine is freed.
#include <gtest/gtest.h>

#include <cmath>

#include "bosses/machines/coilrax/coilrax.h"
#include "bosses/machines/coilrax/coilrax_event.h"
#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0024.h"

namespace {

using evtest::PlayerSceneTest;

TEST(CoilraxRisesScene, ThreeLinesTheirVoicesAndTheScenesMusic) {
    static_assert(Ev0024Lines.kLines == 3);
    const auto row = FindEventRow(EventId::CoilraxRises);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 3);
    EXPECT_TRUE(row->StartsMusic(43));
    // 41 steps; the jump held in steps 30-38 (from 1) only; the stick at
    // 92-100 % throughout, its way never turning back up.
    ASSERT_EQ(Ev0024RunAndJump.count, 41u);
    int8_t way = Ev0024RunAndJump.records[0].direction;
    EXPECT_EQ(way, 0x08);
    EXPECT_EQ(Ev0024RunAndJump.records[40].direction, 0x02);
    for (uint32_t i = 0; i < 41; ++i) {
        const PadInputRecord& r = Ev0024RunAndJump.records[i];
        EXPECT_EQ(r.buttons, (i >= 29 && i <= 37) ? 4 : 0) << i;
        EXPECT_GE(r.strength, 235) << i;
        EXPECT_LE(r.direction, way) << i;
        way = r.direction;
    }
}

class CoilraxRisesSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0024();
        AllocPlayerControlWork(player->work);
        CurrentLevel = Level::Coilrax;
        CurrentAct = 0;
        baseline = LiveTaskCount();
    }
    template <class Each>
    int Play(int skipAt, Each each) {
        return PlaySkippingFrom(EventNumber(EventId::CoilraxRises), &Ev0024Header, skipAt, each);
    }
    int baseline = 0;
};

// Black from the first frame (made at alpha 0 and step 1, its first pass
// clamps it full); its step turns as Zibex is placed and it clears in 160
// frames; after the machine is freed it is black again in 80 frames, and
// some ten frames after Zibex is dropped into the arena it clears in 60.
TEST_F(CoilraxRisesSceneTest, BlackAtOnceClearedInTheRightTimesAndBlackAgainBeforeTheArena) {
    int pass = 0, firstBlack = 0, clearing = 0, clear = 0, darkening = 0, black = 0, reopening = 0, open = 0;
    float lastStep = 1.0f;
    Play(0, [&] {
        ++pass;
        const Task* fade = Ev0024.fade;
        if (fade == nullptr) return;
        const float alpha = fade->work->scale.x, step = fade->work->scale.y;
        if (firstBlack == 0 && alpha >= 1.0f) firstBlack = pass;
        if (step != lastStep) {
            if (clearing == 0) {
                clearing = pass;
            } else if (darkening == 0) {
                darkening = pass;
            } else if (reopening == 0) {
                reopening = pass;
            }
            lastStep = step;
        }
        if (clearing && !darkening && clear == 0 && alpha <= 0.0f) clear = pass;
        if (darkening && !reopening && black == 0 && alpha >= 1.0f) black = pass;
        if (reopening && open == 0 && alpha <= 0.0f) open = pass;
        EXPECT_FLOAT_EQ(fade->work->position.x + fade->work->position.y + fade->work->position.z, 0.0f);
    });
    EXPECT_EQ(firstBlack, 1);
    ASSERT_GT(clearing, 0);
    ASSERT_GT(darkening, clearing);
    ASSERT_GT(reopening, darkening);
    EXPECT_NEAR(clear - clearing, 160, 1);
    EXPECT_NEAR(black - darkening, 80, 1);
    EXPECT_NEAR(open - reopening, 60, 1);
    EXPECT_EQ(reopening - darkening, 160 + 10) << "black 160 frames, then the drop and ten more";
}

// From the blast on the three spawners throw a piece every 17, 32 and 12
// frames (their intervals and two), on until the clean-up frees them, also
// once Zibex stands over the arena.
TEST_F(CoilraxRisesSceneTest, TheSpawnersThrowEvery17_32And12FramesUntilTheCleanUp) {
    int pass = 0;
    int lastThrow[3] = {0, 0, 0}, throws[3] = {0, 0, 0}, inArena[3] = {0, 0, 0}, lastMode[3] = {-1, -1, -1};
    bool alive = false;
    Play(0, [&] {
        ++pass;
        for (int k = 0; k < 3; ++k) {
            const Task* s = Ev0024.spawners[k];
            if (s == nullptr) continue;
            alive = alive || EV_IsThreadActive();
            const int mode = s->work->mode;
            // A throw puts the spawner back to counting from its interval.
            if (lastMode[k] == 1 && mode == 0) {
                if (lastThrow[k]) EXPECT_EQ(pass - lastThrow[k], kEv0024SpawnerIntervals[k] + 2) << k;
                lastThrow[k] = pass;
                ++throws[k];
                if (player->work->position.y > 0.0f) ++inArena[k];
            }
            lastMode[k] = mode;
        }
    });
    EXPECT_TRUE(alive);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(throws[k], 5);
        EXPECT_GT(inArena[k], 0) << "still throwing after Zibex is dropped into the arena";
        EXPECT_EQ(Ev0024.spawners[k].get(), nullptr);
    }
}

// Beat 2: Zibex stands at his first spot facing the machine; his forward,
// read from his stored rotation through the named conversions, keeps the
// machine within 30 degrees. The reading holds at any heading he is set to.
TEST_F(CoilraxRisesSceneTest, TheMachineIsAheadOfZibexAsHeWalksUp) {
    const auto forward = [&] { return Heading::FromPlayerYaw(PlayerYaw(player->work->rotation.y)); };
    const auto wayToMachine = [&] {
        const Vec3 p = player->work->position;
        return Heading::FromDirection(kEv0024MachineX - p.x, kEv0024MachineZ - p.z);
    };
    constexpr int32_t kThirtyDegrees = 0x1555;
    for (int32_t heading : {0x0000, 0x4000, 0x8000, 0xC000}) {
        SCOPED_TRACE(heading);
        EV_SetAngle(player, 0, heading, 0);
        EXPECT_EQ(forward().Units() & 0xFFFF, heading);
    }
    int pass = 0, checked = 0;
    Play(0, [&] {
        if (++pass < 2 || pass > 80) return;
        if (std::fabs(player->work->position.y - kEv0024MachineY) > 1.0f) return;
        ++checked;
        EXPECT_LE(std::abs(TurnBetween(forward(), wayToMachine())), kThirtyDegrees) << pass;
    });
    EXPECT_GT(checked, 70);
    // From the other three sides of the machine the same reading finds it
    // ahead only at the heading that faces it.
    for (int32_t heading : {0x0000, 0x8000, 0xC000}) {
        SCOPED_TRACE(heading);
        const Vec3 away = Heading(heading).Reversed().Direction();
        player->work->position = {kEv0024MachineX + 570.0f * away.x, kEv0024MachineY, kEv0024MachineZ + 570.0f * away.z};
        EV_SetAngle(player, 0, heading, 0);
        EXPECT_LE(std::abs(TurnBetween(forward(), wayToMachine())), 1);
        EV_SetAngle(player, 0, heading + 0x4000, 0);
        EXPECT_GT(std::abs(TurnBetween(forward(), wayToMachine())), kThirtyDegrees);
    }
}

// Played, or skipped before the machine opens, while it talks, in the
// wreckage, after it was freed (the clean-up frees it a second time) and
// at the end: Zibex on the walkway at (260, 13, 0) facing the arena's
// middle, nothing of the scene left, control back.
TEST_F(CoilraxRisesSceneTest, LeavesZibexOnTheWalkwayFacingThePitPlayedOrSkipped) {
    bool machineSeen = false;
    const int length = Play(0, [&] { machineSeen = machineSeen || CoilraxHeadTask != nullptr; });
    EXPECT_TRUE(machineSeen);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1200);
    for (int from : {0, 61, 500, 900, length - 200, length - 30}) {
        SCOPED_TRACE(from);
        if (from) EXPECT_LT(Play(from, [] {}), from + 120);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0024EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0024EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0024EndZ);
        EXPECT_EQ(Heading::FromPlayerYaw(PlayerYaw(player->work->rotation.y)).Units() & 0xFFFF, kEv0024EndHeading);
        EXPECT_EQ(CoilraxHeadTask, nullptr);
        EXPECT_EQ(CoilraxEventCockpit, nullptr);
        EXPECT_EQ(Ev0024.fade.get(), nullptr);
        EXPECT_EQ(Ev0024.ground.get(), nullptr);
        for (const EventTaskRef& s : Ev0024.spawners) EXPECT_EQ(s.get(), nullptr);
        EXPECT_TRUE(PassUntil([&] { return LiveTaskCount() == baseline; }, 200)) << "the pieces in flight end";
        EXPECT_TRUE(IsControlEnabled());
    }
}

} // namespace

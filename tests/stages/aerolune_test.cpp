// The flying fortress: its fog rows, the deck's lift, sway and act-2 tilt
// (and the gravity that follows it), the gusts, the act-1 collapse front and
// the land it gives back, the cannons' target registry, the hang pole's
// catch and the held-pole record the players read.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "characters/frame/character_frame.h"
#include "core/bind/land_records.h"
#include "core/draw/stage_fog.h"
#include "core/ids.h"
#include "core/settings.h"
#include "core/task.h"
#include "objects/common/switches.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/gravity.h"
#include "player/land/land_table.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"
#include "aerolune_player.h"
#include "stage_object_fixture.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/air.h"
#include "stages/aerolune/cannon_targets.h"
#include "stages/aerolune/collapse.h"
#include "stages/aerolune/poles.h"

namespace {

int32_t Signed(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a)); }

class AeroluneTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Aerolune;
        CurrentAct = 0;
        Settings.clipLevel = 0;
        StopAllSounds();
        ResetGravityVector();
        ResetAeroluneDeckState();
        ResetAeroluneWindAndSmoke();
        DeckFallMissStarted = 1; // no miss sequence in these tests
        SetSwitchFlag(0, 0);
        for (Gust& g : Gusts) g = {};
        for (CloudEntry& e : CloudEntries) e = {};
        player_ = MakeDeckPlayer0(player_, pw_);
    }
    void TearDown() override {
        CollapseLandTable = nullptr;
        CurrentAct = 0;
        StageObjectTest::TearDown();
        PlayerWorks[0] = nullptr;
    }
    void SetCharacter(int c) { player_->work->objectBytes[1] = static_cast<uint8_t>(c); }
    static bool SoundPosted(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
    std::unique_ptr<PlayerWork> pw_;
};

// ---- fog ----

TEST_F(AeroluneTest, FogRowsCopyTheActAndLowerTheSkyRange) {
    struct Case {
        int act, clip;
        float fogFar, skyFar, viewFar, skyScaleY;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 0, 6000.0f, -41000.0f, -2900.0f, 1.0f, 0xFFCEECFF},
        {0, 2, 5000.0f, -41000.0f, -1600.0f, 1.0f, 0xFFCEECFF},
        // Act 1's row is negative as stored; it is copied unchanged.
        {1, 1, -5000.0f, -41000.0f, -2600.0f, 1.0f, 0xFFA0B6EE},
        {2, 0, 9000.0f, -39812.0f, -2400.0f, 3.4699979f, 0xFF96F2EB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act * 10 + c.clip);
        CurrentAct = static_cast<int16_t>(c.act);
        Settings.clipLevel = static_cast<uint8_t>(c.clip);
        SetAeroluneFog();
        EXPECT_FLOAT_EQ(CurrentStageFog.farZ, c.fogFar);
        EXPECT_EQ(CurrentStageFog.color, c.colour);
        EXPECT_FLOAT_EQ(FogEmulationRangeB[1], c.skyFar);
        EXPECT_FLOAT_EQ(FogEmulationRangeA[1], c.viewFar);
        EXPECT_FLOAT_EQ(StageColourScale[1], c.skyScaleY);
    }
}

// ---- the deck in acts 0 and 1 ----

TEST_F(AeroluneTest, Act0DeckRisesAtTwentySecondsWithItsEngines) {
    for (int frame = 1; frame < 1200; ++frame) UpdateDeckMotion(0);
    EXPECT_EQ(DeckLiftState, 0u);
    EXPECT_FALSE(SoundPosted(978));
    UpdateDeckMotion(0);
    EXPECT_EQ(DeckLiftState, 1u);
    EXPECT_TRUE(SoundPosted(978)) << "the engines sound as the deck starts to rise";
    EXPECT_FLOAT_EQ(DeckLiftHeight, 1.2f);
    // It climbs 1.2 a pass, 584 passes to the top; the sway waits meanwhile.
    for (int k = 0; k < 582; ++k) UpdateDeckMotion(0);
    EXPECT_LT(DeckLiftHeight, 700.0f);
    EXPECT_EQ(DeckPhase & 0xFFFF, 0xC000u);
    UpdateDeckMotion(0);
    EXPECT_FLOAT_EQ(DeckLiftHeight, 700.0f);
}

TEST_F(AeroluneTest, SwayStaysWithinTwoDegreesOverTheWholeTimetable) {
    for (int act = 0; act < 2; ++act) {
        SCOPED_TRACE(act);
        ResetAeroluneDeckState();
        int32_t widest = 0;
        for (int frame = 0; frame < kDeckScheduleWrap + 100; ++frame) {
            UpdateDeckMotion(act);
            widest = std::max(widest, std::abs(Signed(DeckRoll)));
        }
        EXPECT_LE(widest, 384);
        EXPECT_GT(widest, 300) << "the deck does sway";
    }
}

// ---- the act-2 tilt ----

TEST_F(AeroluneTest, Act2RollsTheDeckPastXTwoTwentyFiveAndBackBelowMinusFiveHundred) {
    CurrentAct = 2;
    player_->work->position = {300.0f, 750.0f, 0.0f};
    // Three passes take the state from back-pitched to rolled.
    for (int k = 0; k < 3; ++k) UpdateDeckMotion(2);
    EXPECT_EQ(DeckLiftState, 4u);
    int32_t before = Signed(DeckRoll);
    UpdateDeckMotion(2);
    EXPECT_EQ(Signed(DeckRoll), before - 64) << "the roll steps 64 a pass";
    for (int k = 0; k < 300; ++k) UpdateDeckMotion(2);
    EXPECT_EQ(Signed(DeckRoll), -16202);
    EXPECT_EQ(Gravity.angleZ != 0, true) << "the gravity follows the roll";

    player_->work->position.x = -600.0f;
    UpdateDeckMotion(2);
    EXPECT_EQ(DeckLiftState, 3u);
    before = Signed(DeckRoll);
    UpdateDeckMotion(2);
    EXPECT_EQ(Signed(DeckRoll), before + 16) << "back to level at 16 a pass";
}

// Falling off the deck starts the miss once; starting the act again arms
// it again, or a second fall would never end.
TEST_F(AeroluneTest, EachActStartArmsTheFallOutMissAgain) {
    CurrentAct = 2;
    DeckFallMissStarted = 1;
    SetupAeroluneAct();
    EXPECT_EQ(DeckFallMissStarted, 0);
    EXPECT_EQ(GetSwitchFlag(0), 0) << "act 2's set-up clears switch flag 0";
}

TEST_F(AeroluneTest, BrakklodNeverTiltsTheDeck) {
    CurrentAct = 2;
    SetCharacter(Character::Brakklod);
    player_->work->position = {300.0f, 750.0f, 0.0f};
    const GravityVector g = Gravity;
    for (int k = 0; k < 400; ++k) UpdateDeckMotion(2);
    EXPECT_EQ(DeckRoll, 0);
    EXPECT_EQ(DeckPitch, 0);
    EXPECT_FLOAT_EQ(Gravity.x, g.x);
    EXPECT_FLOAT_EQ(Gravity.y, g.y);
}

// The land stands still and the sky, the cloud sea and the clouds are drawn
// turned by the roll about the deck: seen from the deck, the sky rises on
// the side where the deck has gone down. The gravity must pull the player
// to that low side.
TEST_F(AeroluneTest, RolledDeckPullsThePlayerToItsLowSide) {
    CurrentAct = 2;
    player_->work->position = {300.0f, 750.0f, 0.0f};
    for (int k = 0; k < 400; ++k) UpdateDeckMotion(2);
    ASSERT_EQ(Signed(DeckRoll), -16202);
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateZ(&m, DeckRoll);
    const Vec3 east{1.0f, 0.0f, 0.0f}, west{-1.0f, 0.0f, 0.0f};
    Vec3 e, w;
    kvTransformPoint(&m, &east, &e);
    kvTransformPoint(&m, &west, &w);
    const float lowSideX = e.y > w.y ? 1.0f : -1.0f; // where the sky rises
    EXPECT_GT(Gravity.x * lowSideX, 0.9f) << "gravity x " << Gravity.x << ", low side toward x " << lowSideX;
}

// ---- gusts ----

TEST_F(AeroluneTest, GustStrengthIsABellAcrossTheGustAndNeverAbove256) {
    EXPECT_FLOAT_EQ(GetGustStrength(0.0f, 0.0f), 0.0f);
    // One gust 100 wide whose front is at 0 (x -2000 in the world): at its
    // middle the bell is twice its amplitude.
    Gusts[0] = {100, 0.0f, 15.0f, 100.0f, 30.0f};
    EXPECT_NEAR(GetGustStrength(-1950.0f, 0.0f), 60.0f, 0.01f);
    EXPECT_FLOAT_EQ(GetGustStrength(-1800.0f, 0.0f), 0.0f) << "past the gust's back";
    for (Gust& g : Gusts) g = {100, 0.0f, 15.0f, 100.0f, 40.0f};
    EXPECT_FLOAT_EQ(GetGustStrength(-1950.0f, 0.0f), 256.0f);
}

// ---- the act-1 collapse ----

TEST_F(AeroluneTest, CollapseFrontReachesOnlyInAct1AndNeverBelowZZero) {
    CollapseFrontX = 0.0f;
    CollapseFrontY = 0.0f;
    struct Case {
        int act;
        Vec3 p;
        int32_t reached;
    };
    const Case cases[] = {
        {1, {-10.0f, -10.0f, 5.0f}, 1},  {1, {-10.0f, -10.0f, -5.0f}, 0}, {1, {10.0f, -10.0f, 5.0f}, 0},
        {1, {-10.0f, 10.0f, 5.0f}, 0},   {0, {-10.0f, -10.0f, 5.0f}, 0},  {2, {-10.0f, -10.0f, 5.0f}, 0},
    };
    for (const Case& c : cases) {
        CurrentAct = static_cast<int16_t>(c.act);
        EXPECT_EQ(CollapseFrontReached(c.p.x, c.p.y, c.p.z), c.reached) << c.act << " " << c.p.x << " " << c.p.z;
    }
}

// A small act-1 land: a piece that falls and one that hides.
struct CollapseLand {
    ObjectNode nodes[3]{};
    LandEntry entries[3]{};
    LandTable table{};
    CollapseLand() {
        for (int i = 0; i < 3; ++i) {
            nodes[i].flags = 0x40;
            entries[i] = {0.0f, 1050.0f, 100.0f * i, 50.0f, 0, 0, &nodes[i], 0, kLandSolid | kLandDrawable};
        }
        entries[0].groupBits = kCollapsePieceGroup;
        entries[1].groupBits = kCollapseHiddenGroup;
        table.entryCount = 3;
        table.entries = entries;
        CollapseLandTable = &table;
    }
};

TEST_F(AeroluneTest, FrontWaitsForThePlayerPastZZeroAndAboveHundred) {
    CollapseLand land;
    CurrentAct = 1;
    PrepareDeckCollapse();
    EXPECT_EQ(land.entries[1].groupBits, kCollapseHiddenGroup | 1u);
    Task* collapse = CreateTask(kTaskWork, 1, DeckCollapseTask);
    const Vec3 places[] = {{0.0f, 1050.0f, 10.0f}, {0.0f, 50.0f, -10.0f}};
    for (const Vec3& p : places) {
        player_->work->position = p;
        for (int k = 0; k < 5; ++k) RunAllTasks();
        EXPECT_FLOAT_EQ(CollapseFrontX, kCollapseFrontIdle);
    }
    player_->work->position = {0.0f, 1050.0f, -10.0f};
    RunAllTasks();
    EXPECT_FLOAT_EQ(CollapseFrontX, -1000.0f);
    EXPECT_FLOAT_EQ(CollapseFrontY, -100.0f);
    EXPECT_EQ(land.entries[1].groupBits, kCollapseHiddenGroup);
    for (int k = 0; k < 122; ++k) RunAllTasks();
    EXPECT_GT(CollapseFrontX, -1000.0f) << "the front sweeps after its 120-pass wait";
    EXPECT_EQ(land.nodes[0].flags, 0x17u) << "the falling piece draws as the collapse's copy";
    DestroyTask(collapse);
}

// The land stops drawing the falling pieces in the frame the deck breaks;
// from then on each piece draws itself in play, whole, waiting or falling.
TEST_F(AeroluneTest, ThePiecesDrawThemselvesInPlayFromTheBreakOn) {
    RecordedView view;
    CollapseLand land;
    land.nodes[0].model = stand_in::Box(stand_in::Extent{{0.0f, 0.0f, 0.0f}, {40.0f, 5.0f, 40.0f}}, 0xFF8080A0);
    land.entries[0].y = 0.0f; // before the view
    CurrentAct = 1;
    PrepareDeckCollapse();
    CreateTask(kTaskWork, 1, DeckCollapseTask);
    player_->work->position = {0.0f, 1050.0f, 10.0f};
    for (int k = 0; k < 3; ++k) RunAllTasks();
    view.Clear();
    RunAllTasks();
    EXPECT_EQ(view.Draws(), 0) << "whole: the land draws it";
    player_->work->position = {0.0f, 1050.0f, -10.0f};
    for (int k = 0; k < 2; ++k) RunAllTasks();
    for (int k = 0; k < 200; ++k) {
        view.Clear();
        RunAllTasks();
        ASSERT_GT(view.Draws(), 0) << "pass " << k << " after the break";
    }
}

// The collapse edits the act's land; the land is given back whole when
// the collapse ends with the level, or the next visit starts broken.
TEST_F(AeroluneTest, CollapseGivesTheLandBackWhenItEnds) {
    CollapseLand land;
    CurrentAct = 1;
    LandGroupMask = 1;
    PrepareDeckCollapse();
    Task* collapse = CreateTask(kTaskWork, 1, DeckCollapseTask);
    player_->work->position = {0.0f, 1050.0f, -10.0f};
    for (int k = 0; k < 3; ++k) RunAllTasks();
    ASSERT_EQ(land.nodes[0].flags, 0x17u);
    DestroyTask(collapse);
    EXPECT_EQ(land.nodes[0].flags, 0x40u);
    EXPECT_EQ(land.entries[0].groupBits, kCollapsePieceGroup);
    EXPECT_EQ(land.entries[1].groupBits, kCollapseHiddenGroup);
    EXPECT_EQ(LandGroupMask, 1u);
}

// ---- the target registry ----

TEST_F(AeroluneTest, TheHundredAndFirstTargetIsRefusedAndItsCallerHasNone) {
    TaskWork owners[kCannonTargetCount + 1]{};
    for (int i = 0; i < kCannonTargetCount; ++i) ASSERT_NE(RegisterCannonTarget(&owners[i]), nullptr) << i;
    EXPECT_EQ(RegisterCannonTarget(&owners[kCannonTargetCount]), nullptr);
    EXPECT_EQ(ReleaseCannonTarget(&owners[kCannonTargetCount]), 0) << "an owner without an entry frees nothing";
    EXPECT_EQ(ReleaseCannonTarget(&owners[3]), 1);
    EXPECT_NE(RegisterCannonTarget(&owners[kCannonTargetCount]), nullptr) << "a released entry is taken again";
}

TEST_F(AeroluneTest, VolleyStepsSkipMissingCannonsAndEndAtTheEndRow) {
    TaskWork owner{};
    ASSERT_NE(RegisterCannonTarget(&owner), nullptr);
    int32_t keep = 1;
    EXPECT_EQ(RunVolleyStep(VolleyTableB, 0, &keep), 1) << "no cannon 6: the step passes";
    EXPECT_EQ(RunVolleyStep(VolleyTableB, 3, &keep), 0);
    EXPECT_EQ(keep, 0);
    EXPECT_EQ(AddPendingSequence(nullptr, VolleyTableA), 0);
    for (int i = 0; i < kPendingSequenceCount; ++i) EXPECT_EQ(AddPendingSequence(RunVolleyStep, VolleyTableA), 1);
    EXPECT_EQ(AddPendingSequence(RunVolleyStep, VolleyTableA), 0) << "all five pending entries are taken";
}

// ---- the hang pole ----

class HangPoleTest : public AeroluneTest {
protected:
    Task* Pole() {
        Task* pole = CreateTask(kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, HangPoleMain);
        pole->work->position = {0.0f, 0.0f, 0.0f};
        return pole;
    }
    // Player 0 20 from the pole along +x, running at 3 in direction (vx, vz).
    void Run(float vx, float vz) {
        player_->work->position = {20.0f, 0.0f, 0.0f};
        PlayerMotion(player_->motionWork)->velocity = {vx * 3.0f, 0.0f, vz * 3.0f};
    }
};

TEST_F(HangPoleTest, CatchesOnlyAPlayerComingAtIt) {
    struct Case {
        float vx, vz;
        bool caught;
    };
    // d is +x: d.v = vx. Toward it and across it are caught; away is not.
    const Case cases[] = {{-1.0f, 0.0f, true}, {0.0f, 1.0f, true}, {0.6f, 0.8f, false}, {1.0f, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vx);
        pw_->heldObject = nullptr;
        Task* pole = Pole();
        Run(c.vx, c.vz);
        pole->exec(pole);
        EXPECT_EQ(pw_->heldObject == pole, c.caught);
        DestroyTask(pole);
    }
}

// His forward in the world: his +x through the player frame.
Vec3 Forward(const TaskWork* tw) {
    Vec3 f{1.0f, 0.0f, 0.0f};
    SetupObjectMatrix(tw, &f);
    return f;
}

// From whichever side he runs at it, the catch turns him to face the pole
// (his hang keeps him a radius behind his facing), and letting go sends him
// off facing and moving away from it.
TEST_F(HangPoleTest, ACatchFacesHimToThePoleAndTheReleaseAwayFromIt) {
    const Vec3 sides[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (const Vec3& side : sides) {
        SCOPED_TRACE(testing::Message() << "from (" << side.x << ", " << side.z << ")");
        pw_->heldObject = nullptr;
        Task* pole = Pole();
        player_->work->position = {side.x * 20.0f, 0.0f, side.z * 20.0f};
        player_->work->rotation.y = 0x1234;
        PlayerMotion(player_->motionWork)->velocity = {-side.x * 3.0f, 0.0f, -side.z * 3.0f};
        pole->exec(pole);
        ASSERT_EQ(pw_->heldObject, pole);
        const Vec3 facing = Forward(player_->work);
        EXPECT_NEAR(facing.x, -side.x, 1e-3f);
        EXPECT_NEAR(facing.z, -side.z, 1e-3f);

        pw_->heldObject = nullptr;
        pole->exec(pole);
        const Vec3 away = Forward(player_->work);
        EXPECT_NEAR(away.x, side.x, 1e-3f);
        EXPECT_NEAR(away.z, side.z, 1e-3f);
        const Vec3 v = PlayerMotion(player_->motionWork)->velocity;
        EXPECT_NEAR(v.x, side.x * 2.2f, 1e-3f);
        EXPECT_NEAR(v.z, side.z * 2.2f, 1e-3f);
        DestroyTask(pole);
    }
}

TEST_F(HangPoleTest, HangsAtFortyTwoAndWaitsSixtyPassesAfterLettingGo) {
    Task* pole = Pole();
    Run(-1.0f, 0.0f);
    pole->exec(pole);
    ASSERT_EQ(pw_->heldObject, pole);
    EXPECT_FLOAT_EQ(HeldObjectRadius(pole), kHangPoleRadius);
    EXPECT_EQ(pole->motionWork->As<HeldPoleRecord>()->cylinder, &HangPoleCylinder);
    // He lets go: the pole releases him and will not take him back at once.
    pw_->heldObject = nullptr;
    pole->exec(pole);
    int passes = 0;
    while (pw_->heldObject != pole && passes < 100) {
        Run(-1.0f, 0.0f);
        pole->exec(pole);
        ++passes;
    }
    EXPECT_EQ(passes, 59) << "caught again on the 60th pass after the release";
}

} // namespace

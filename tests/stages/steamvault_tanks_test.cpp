// Act 0's tanks: made once by the act's set-up, the side tank's drain into
// the lower tank on the drain switch, the water the fish wait for, the upper
// tank's drain once its plug is out, and their end with the act.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "core/math/angles.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "platform/kv/model.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "objects/common/switches.h"
#include "stages/steamvault/props.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/steamvault.h"
#include "stages/steamvault/tank_plug.h"
#include "stages/steamvault/tank_pours.h"
#include "stages/steamvault/tanks.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

class SteamvaultTanksTest : public StageObjectTest {
  protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        BindSteamvaultStageData();
        CurrentLevel = Level::Steamvault;
        CurrentAct = 0;
        SetCurrentCharacterOnly(Character::Gub);
        Steamvault = {};
        ResetSwitchFlags();
        FishingState.fishGate = 0;
    }
    void TearDown() override {
        StageObjectTest::TearDown();
        Steamvault = {};
        FishingState.fishGate = 0;
        LowerTankLevel = 0.0f;
    }
    static int Count(TaskFunc exec) {
        int n = 0;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                n += t->exec == exec;
        return n;
    }
    static Task* Find(TaskFunc exec) {
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) return t;
        return nullptr;
    }
    // Passes of the side tank while its mode stays `mode`.
    static int PassesIn(Task* side, int8_t mode) {
        int n = 0;
        while (side->work->mode == mode && n < 5000) {
            SideTankTask(side);
            ++n;
        }
        return n;
    }
};

TEST_F(SteamvaultTanksTest, TheActStartMakesOneOfEachAndAnActChangeEndsThem) {
    Task* level = CreateTask(kTaskWork, 0, SteamvaultLevelTask);
    SteamvaultLevelTask(level);
    EXPECT_EQ(Count(LowerTankTask), 1);
    EXPECT_EQ(Count(SideTankTask), 1);
    EXPECT_EQ(Count(UpperTankTask), 1);
    EXPECT_FLOAT_EQ(Steamvault.UpperTankLevel, 155.0f);
    EXPECT_FLOAT_EQ(LowerTankLevel, -80.0f);
    // In act 1 each ends on its next pass.
    CurrentAct = 1;
    for (TaskFunc exec : {LowerTankTask, SideTankTask, UpperTankTask}) {
        Task* t = Find(exec);
        ASSERT_NE(t, nullptr);
        t->exec(t);
        EXPECT_EQ(t->exec, DestroyTask);
    }
}

TEST_F(SteamvaultTanksTest, TheDrainSwitchEmptiesTheSideTankIntoTheLowerOne) {
    CreateSteamvaultTankTasks();
    Task* side = Find(SideTankTask);
    ASSERT_NE(side, nullptr);
    // Nothing moves without the switch.
    for (int i = 0; i < 100; ++i)
        SideTankTask(side);
    EXPECT_EQ(side->work->mode, kSideWaiting);
    EXPECT_FLOAT_EQ(LowerTankLevel, -80.0f);

    SetSwitchFlag(kDrainSwitchFlag, 1);
    SideTankTask(side);
    EXPECT_EQ(Steamvault.TankState, kTankDraining);
    // 75 down to below 65 at 0.15 a pass; then 65 down to 0 takes 434
    // passes, the delay's last one among them.
    EXPECT_EQ(PassesIn(side, kSideDelay), 67);
    EXPECT_EQ(PassesIn(side, kSideDraining) + 1, 434);
    EXPECT_LE(Steamvault.SideTankLevel, 0.0f);
    EXPECT_EQ(FishingState.fishGate, 0);
    PassesIn(side, kSideFilling);
    EXPECT_EQ(Steamvault.TankState, kTankSideEmptied);
    EXPECT_GE(LowerTankLevel, -10.1f);
    EXPECT_LT(LowerTankLevel, -10.1f + 0.17f);
    EXPECT_EQ(FishingState.fishGate, 1);
    // The pour stops once the level stands still: its flag is down before
    // the tank, settled, lets it go and rises back to its place.
    EXPECT_EQ(PassesIn(side, kSideSettling), 60);
    EXPECT_EQ(Steamvault.SidePourFlags & 1, 0);
    PassesIn(side, kSideRising);
    EXPECT_EQ(side->work->mode, kSideIdle);
    EXPECT_FLOAT_EQ(side->work->position.y, 0.0f);
}

TEST_F(SteamvaultTanksTest, TheUpperTankDrainsOnlyWithItsPlugOutAfterTheSideTank) {
    CreateSteamvaultTankTasks();
    Task* upper = Find(UpperTankTask);
    ASSERT_NE(upper, nullptr);
    // The plug out but the side tank still full: nothing.
    Steamvault.TankPlugFlags = kTankPlugOut;
    for (int i = 0; i < 10; ++i)
        UpperTankTask(upper);
    EXPECT_FLOAT_EQ(Steamvault.UpperTankLevel, 155.0f);
    // The side tank emptied, the plug in: nothing.
    Steamvault.TankState = kTankSideEmptied;
    Steamvault.TankPlugFlags = 0;
    for (int i = 0; i < 10; ++i)
        UpperTankTask(upper);
    EXPECT_FLOAT_EQ(Steamvault.UpperTankLevel, 155.0f);

    Steamvault.TankPlugFlags = kTankPlugOut;
    LowerTankLevel = -10.1f;
    UpperTankTask(upper);
    int passes = 0;
    while (Steamvault.TankState != kTankUpperEmptied && passes < 2000) {
        UpperTankTask(upper);
        ++passes;
    }
    // 155 down to 82.5 at 0.15: 484 passes; the lower tank rises some 62.
    EXPECT_EQ(passes, 484);
    EXPECT_FLOAT_EQ(Steamvault.UpperTankLevel, 82.5f);
    EXPECT_NEAR(LowerTankLevel, -10.1f + 483 * 0.12848276f, 0.05f);
}

// ---- the plug and its cover ----

class SteamvaultPlugTest : public SteamvaultTanksTest {
  protected:
    void SetUp() override {
        SteamvaultTanksTest::SetUp();
        FishingState = FishingStateRecord{};
        CreateSteamvaultTankTasks();
        upper = Find(UpperTankTask);
        plug = Child(TankPlug);
        cover = Child(PlugCoverBurst);
        lure = CreateGubLureTask(nullptr);
    }
    void TearDown() override {
        FishingState = FishingStateRecord{};
        SteamvaultTanksTest::TearDown();
    }
    Task* Child(TaskFunc exec) const {
        if (upper == nullptr) return nullptr;
        for (Task* c = upper->firstChild; c != nullptr; c = c->next)
            if (c->exec == exec) return c;
        return nullptr;
    }
    // The lure where the cast put it, moving at `speed`.
    void Lure(Vec3 at, float speed = 0.0f) {
        lure->work->position = at;
        LureWork::Velocity(lure->motionWork) = {speed, 0.0f, 0.0f};
    }
    Task* upper = nullptr;
    Task* plug = nullptr;
    Task* cover = nullptr;
    Task* lure = nullptr;
};

TEST_F(SteamvaultPlugTest, TheLureCatchesOnThePlugOnlyCloseAndNearlyStill) {
    ASSERT_NE(plug, nullptr);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(plug->work->mode, kPlugWaiting) << "Gub can fish it";
    struct Case {
        Vec3 at;
        float speed;
        bool marked, hooked;
    };
    const Case cases[] = {
        {{750.0f, 82.5f, -610.0f}, 0.0f, false, false}, // 40 off: not even marked
        {{750.0f, 82.5f, -611.0f}, 0.0f, true, false},  // 39: marked as the catch
        {{758.0f, 82.5f, -650.0f}, 0.0f, true, false},  // 8: out of reach
        {{750.0f, 76.0f, -650.0f}, 0.19f, true, false}, // in reach, too fast (0.0361)
        {{750.0f, 76.0f, -650.0f}, 0.18f, true, true},  // 0.0324: caught
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lure at " << c.at.x << " " << c.at.y << " " << c.at.z);
        Lure(c.at, c.speed);
        TankPlug(plug);
        EXPECT_EQ(FishingState.hookedFish == plug, c.marked);
        EXPECT_EQ(plug->work->mode, c.hooked ? kPlugHooked : kPlugWaiting);
    }
    EXPECT_EQ(FishingState.flags & 0x09u, 0x09u) << "the lure is held";
    EXPECT_FLOAT_EQ(lure->work->position.y, 70.0f) << "set in the plug's hole";
    // Out of reach again, a marked plug lets the lure go.
    plug->work->mode = kPlugWaiting;
    Lure({750.0f, 82.5f, -500.0f});
    TankPlug(plug);
    EXPECT_EQ(FishingState.hookedFish, nullptr);
}

// Reeled in, the plug comes out and spins off toward where the lure went,
// whichever way that is.
TEST_F(SteamvaultPlugTest, ReeledInThePlugComesOutTowardTheLure) {
    const Vec3 ways[] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}};
    for (const Vec3& way : ways) {
        SCOPED_TRACE(testing::Message() << "lure toward " << way.x << " " << way.z);
        Steamvault.TankPlugFlags = 0;
        FishingState.flags = 0;
        Task* p = CreateTankPlug(upper);
        ASSERT_NE(p, nullptr);
        Lure({750.0f, 78.0f, -650.0f});
        TankPlug(p);
        ASSERT_EQ(p->work->mode, kPlugHooked);
        // Not out until the line is reeled in.
        Lure({750.0f + way.x * 60.0f, 90.0f, -650.0f + way.z * 60.0f});
        TankPlug(p);
        EXPECT_EQ(Steamvault.TankPlugFlags, 0);
        FishingState.flags |= FishingFlag::Twitch;
        TankPlug(p);
        EXPECT_EQ(Steamvault.TankPlugFlags & kTankPlugOut, kTankPlugOut);
        EXPECT_EQ(FishingState.flags & 0x09u, 0u) << "the lure is free again";
        EXPECT_EQ(p->work->mode, kPlugSpinning);
        const Vec3 z = ObjectYaw(p->work->rotation.y).ZDirection();
        EXPECT_NEAR(z.x, way.x, 1e-3f);
        EXPECT_NEAR(z.z, way.z, 1e-3f);
        // It fades out in 200 passes (one more where the steps of 0.005
        // add up short of -1).
        int passes = 0;
        while (p->work->mode == kPlugSpinning && passes < 1000) {
            TankPlug(p);
            ++passes;
        }
        EXPECT_NEAR(passes, 200, 1);
        EXPECT_EQ(p->work->objectFloat, -1.0f);
    }
}

TEST_F(SteamvaultPlugTest, OthersCannotFishItAndAPlugRestoredOutEnds) {
    SetCurrentCharacterOnly(Character::Ryn);
    Task* p = CreateTankPlug(upper);
    ASSERT_NE(p, nullptr);
    Lure({750.0f, 78.0f, -650.0f});
    for (int i = 0; i < 5; ++i)
        TankPlug(p);
    EXPECT_EQ(p->work->mode, kPlugShown);
    EXPECT_EQ(FishingState.hookedFish, nullptr);
    // Gub's plug, out from before a restart once the side tank is empty, is gone.
    Steamvault.TankPlugFlags = kTankPlugOut;
    Steamvault.TankState = kTankSideEmptied;
    TankPlug(plug);
    EXPECT_EQ(plug->exec, DestroyTask);
}

// The cover bursts only once the plug is out and the side tank empty: one
// piece per piece of its model, falling faster each pass, all gone 400
// passes on.
TEST_F(SteamvaultPlugTest, TheCoverBurstsOncePlugOutAndSideTankEmpty) {
    auto pieces = [&] {
        int n = 0;
        for (Task* c = cover->firstChild; c != nullptr; c = c->next)
            n += c->exec == PlugCoverPiece;
        return n;
    };
    Steamvault.TankPlugFlags = kTankPlugOut;
    PlugCoverBurst(cover);
    EXPECT_EQ(pieces(), 0) << "the plug out before the drain: the cover holds";
    Steamvault.TankPlugFlags = 0;
    Steamvault.TankState = kTankSideEmptied;
    PlugCoverBurst(cover);
    EXPECT_EQ(pieces(), 0);
    Steamvault.TankPlugFlags = kTankPlugOut;
    PlugCoverBurst(cover);
    ASSERT_EQ(pieces(), kCoverPieceCount);
    EXPECT_EQ(cover->display, nullptr) << "the whole cover is no longer drawn";
    Task* piece = cover->firstChild;
    const float y0 = piece->work->position.y;
    PlugCoverBurst(cover);
    PlugCoverBurst(cover);
    // The burst's pass ran them once (0.1 down); then 0.2 and 0.3.
    const auto* node = static_cast<const ObjectNode*>(piece->work->objectPtr);
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(y0, cover->work->position.y + node->position.y - 0.1f) << "from where its piece sat";
    EXPECT_FLOAT_EQ(piece->work->position.y, y0 - 0.2f - 0.3f) << "0.1 faster each pass";
    for (int i = 2; i < kCoverPiecePasses - 1; ++i)
        PlugCoverBurst(cover);
    EXPECT_NE(cover->exec, DestroyTask);
    PlugCoverBurst(cover);
    EXPECT_EQ(cover->exec, DestroyTask);
    EXPECT_EQ(cover->firstChild, nullptr) << "the pieces went with it";
}

// ---- the pours, the column and the floats ----

std::vector<int16_t> Vs(ObjectNode* tree, int part) {
    ObjectNode* n = tree->model != nullptr ? tree : tree->child;
    for (int i = 0; i < part && n != nullptr; ++i) n = n->sibling;
    const ModelMesh* m = &static_cast<Model*>(n->model)->meshes[0];
    std::vector<int16_t> v;
    for (int32_t i = 0; i < MeshPairCount(m); ++i) v.push_back(m->uvs[i * 2 + 1]);
    return v;
}

// Once the plug is out after the side tank: the column falls eight times its
// length in 40 passes with its rings, then stands on the lower tank with its
// foam, shortening as the water rises, and ends when the water stops; its
// meshes' pairs scroll and come back whole.
TEST_F(SteamvaultTanksTest, TheUpperPourFallsStandsAndEndsWithTheWater) {
    CreateSteamvaultTankTasks();
    Task* upper = Find(UpperTankTask);
    ASSERT_NE(upper, nullptr);
    const std::vector<int16_t> outer = Vs(SteamvaultTanks.longColumn, 0), inner = Vs(SteamvaultTanks.longColumn, 1),
                               standing = Vs(SteamvaultTanks.shortColumn, 0);
    ASSERT_LT(static_cast<int>(outer.size()), kLongColumnVs[0]) << "the stand-in holds fewer pairs than the data's";
    Steamvault.TankState = kTankSideEmptied;
    Steamvault.TankPlugFlags = kTankPlugOut;
    LowerTankLevel = -10.1f;
    UpperTankTask(upper);
    Task* pour = nullptr;
    for (Task* c = upper->firstChild; c != nullptr; c = c->next)
        if (c->exec == UpperTankPour) pour = c;
    ASSERT_NE(pour, nullptr);
    auto children = [&](TaskFunc exec) {
        int n = 0;
        for (Task* c = pour->firstChild; c != nullptr; c = c->next) n += c->exec == exec;
        return n;
    };
    EXPECT_EQ(children(PourSplashRing), 2);
    EXPECT_EQ(pour->work->mode, kPourFalling);
    int passes = 0;
    while (pour->work->mode == kPourFalling && passes < 100) {
        UpperTankTask(upper);
        ++passes;
    }
    EXPECT_NEAR(passes, 40, 1) << "0.2 a pass up to 8";
    EXPECT_EQ(children(PourFoam), 1);
    std::vector<int16_t> scrolled = Vs(SteamvaultTanks.longColumn, 0);
    EXPECT_NE(scrolled, outer) << "the falling column's pairs scrolled";
    EXPECT_EQ(scrolled[0], static_cast<int16_t>(outer[0] + static_cast<int>(std::fmod(-30.0f * passes, 512.0f))));
    // The water rises under it: the column shortens by the level.
    UpperTankTask(upper);
    EXPECT_GT(LowerTankLevel, 2.0f - 90.0f);
    while (LowerTankLevel < 2.0f) UpperTankTask(upper);
    UpperTankTask(upper);
    EXPECT_FLOAT_EQ(pour->work->scale.y, 1.0f - LowerTankLevel * 0.011494253f);
    EXPECT_NE(Vs(SteamvaultTanks.shortColumn, 0), standing);
    // The upper tank empty, the level stops and the pour ends, its meshes whole again.
    while (Steamvault.TankState != kTankUpperEmptied) UpperTankTask(upper);
    UpperTankTask(upper);
    UpperTankTask(upper);
    int pours = 0;
    for (Task* c = upper->firstChild; c != nullptr; c = c->next) pours += c->exec == UpperTankPour;
    EXPECT_EQ(pours, 0) << "the pour ended";
    EXPECT_EQ(Vs(SteamvaultTanks.longColumn, 0), outer);
    EXPECT_EQ(Vs(SteamvaultTanks.longColumn, 1), inner);
    EXPECT_EQ(Vs(SteamvaultTanks.shortColumn, 0), standing);
}

// Gub's floats wait for the lower tank, ride it and stop at their tops;
// for anyone else they stay where they are.
TEST_F(SteamvaultTanksTest, FloatsRideTheLowerTankOnlyForGub) {
    for (const uint16_t who : {Character::Gub, Character::Ryn}) {
        SCOPED_TRACE(testing::Message() << "character " << who);
        DestroyAllTasks();
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        SetCurrentCharacterOnly(who);
        CreateSteamvaultTankTasks();
        std::vector<Task*> floats;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
            if (t->exec == TankFloat) floats.push_back(t);
        ASSERT_EQ(floats.size(), 2u);
        Task* low = floats[0]->work->position.y < floats[1]->work->position.y ? floats[0] : floats[1];
        const float start = low->work->position.y;
        EXPECT_FLOAT_EQ(start, -35.5f);
        for (float level : {-50.0f, -35.5f, -20.0f, -11.5f, 10.0f}) {
            LowerTankLevel = level;
            TankFloat(low);
            const float want = who != Character::Gub ? start : std::clamp(level, start, -11.5f);
            EXPECT_FLOAT_EQ(low->work->position.y, want) << "at level " << level;
        }
        EXPECT_NE(low->work->collision, nullptr) << "it can be stood on";
    }
}

// The hall's column stands 80 over player 0 up to the upper tank's level
// while the upper tank drains, then settles on the lower tank and shows.
TEST_F(SteamvaultTanksTest, TheColumnFollowsPlayerZeroThenSettles) {
    CreateSteamvaultTankTasks();
    Task* column = Find(TankColumn);
    ASSERT_NE(column, nullptr);
    TankColumn(column);
    auto* node = static_cast<ObjectNode*>(column->work->objectPtr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(column->work->mode, 0) << "waits for the side tank";
    Steamvault.TankState = kTankSideEmptied;
    Steamvault.UpperTankLevel = 120.0f;
    TankColumn(column);
    EXPECT_EQ(column->work->mode, 1);
    EXPECT_FLOAT_EQ(column->work->position.y, 120.0f);
    struct Case {
        float x, y;
        bool inside;
    };
    for (const Case& c : {Case{750.0f, -20.0f, true}, Case{750.0f, 30.0f, true}, Case{750.0f, 60.0f, true},
                          Case{900.0f, 30.0f, false}}) {
        const Vec3 at{c.x, c.y, -1026.5f};
        SetPlayerHistory(0, 0, &at, nullptr);
        player_->work->position = at;
        TankColumn(column);
        EXPECT_FLOAT_EQ(node->position.y, std::min(c.y + 80.0f, 120.0f));
        EXPECT_EQ((column->work->flags & kWaterBodyLive) != 0, c.inside) << "player 0 at " << c.x << " " << c.y;
    }
    EXPECT_EQ(column->display, nullptr);
    Steamvault.TankState = kTankUpperEmptied;
    LowerTankLevel = 50.0f;
    TankColumn(column);
    EXPECT_EQ(column->work->mode, 2);
    EXPECT_FLOAT_EQ(node->position.y, 50.0f);
    EXPECT_NE(column->display, nullptr);
}

} // namespace

// The basin's raft rests on its floor until the water the drain lets in
// reaches it, then floats on the water as it rises.
// The stage starts its level task before its land manager, whose set-up
// frees every land node: the tanks the act's set-up made keep theirs, and
// the next object's node is none of them.
TEST_F(SteamvaultTanksTest, TheTanksLandOutlivesTheStagesLandSetUp) {
    CreateTask(kTaskWork, 0, SteamvaultLevelTask);
    CreateTask(kTaskWork, 1, LandManagerTask);
    for (int pass = 0; pass < 2; ++pass)
        for (int list = 0; list < kTaskOrdinaryLists; ++list)
            RunTaskList(list);
    Task* lower = Find(LowerTankTask);
    Task* column = Find(TankColumn);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(column, nullptr);
    Task* platform = lower->firstChild;
    while (platform != nullptr && platform->exec != FloatingPlatformExec)
        platform = platform->next;
    ASSERT_NE(platform, nullptr);
    std::vector<const ObjectNode*> held;
    for (const Task* t : {lower, column, platform}) {
        const auto* node = static_cast<const ObjectNode*>(t->work->objectPtr);
        ASSERT_NE(node, nullptr);
        held.push_back(node);
        const bool listed = std::any_of(DynamicCollisionList.entries, DynamicCollisionList.entries + DynamicCollisionList.count,
                                        [&](const DynamicCollisionEntry& e) { return e.object == node && e.owner == t; });
        EXPECT_TRUE(listed) << "its land is registered";
    }
    ObjectNode* next = AllocDynamicObject();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::count(held.begin(), held.end(), next), 0);
    FreeDynamicObject(next);
}

TEST_F(SteamvaultTanksTest, TheBasinsPlatformRidesTheRisingWater) {
    CreateSteamvaultTankTasks();
    Task* lower = Find(LowerTankTask);
    Task* side = Find(SideTankTask);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(side, nullptr);
    // Its platform comes with its first pass.
    LowerTankTask(lower);
    Task* platform = lower->firstChild;
    while (platform != nullptr && platform->exec != FloatingPlatformExec)
        platform = platform->next;
    ASSERT_NE(platform, nullptr);
    EXPECT_FLOAT_EQ(platform->work->position.x, 865.0f);
    EXPECT_FLOAT_EQ(platform->work->position.y, -75.0f);
    EXPECT_FLOAT_EQ(platform->work->position.z, -650.0f);
    EXPECT_EQ(platform->work->mode, kPlatformOnTank);
    for (int i = 0; i < 50; ++i)
        LowerTankTask(lower);
    EXPECT_FLOAT_EQ(platform->work->position.y, -75.0f);

    SetSwitchFlag(kDrainSwitchFlag, 1);
    bool floatedBelowItsFloor = false;
    for (int i = 0; i < 5000 && Steamvault.TankState != kTankSideEmptied; ++i) {
        SideTankTask(side);
        LowerTankTask(lower);
        floatedBelowItsFloor |= platform->work->position.y < -75.0f - 0.001f;
    }
    ASSERT_EQ(Steamvault.TankState, kTankSideEmptied);
    EXPECT_FALSE(floatedBelowItsFloor);
    LowerTankTask(lower);
    EXPECT_FLOAT_EQ(PlatformRestHeight(platform), LowerTankLevel);
    EXPECT_NEAR(platform->work->position.y, LowerTankLevel, 0.5f);
    // The water moved it: it bobs free now.
    EXPECT_EQ(platform->work->mode, kPlatformFree);
}

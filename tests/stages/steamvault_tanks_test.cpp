// Act 0's tanks: made once by the act's set-up, the side tank's drain into
// the lower tank on the drain switch, the water the fish wait for, the upper
// tank's drain once its plug is out, and their end with the act.
#include <gtest/gtest.h>

#include "characters/gub/fishing/fishing_state.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "objects/common/switches.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/steamvault.h"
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

} // namespace

// The mission fish on Gub's line: it notices worked lures, bites, is let go
// when not struck within 45 passes, fights once struck, and when landed
// its spawner reaches the mission goal.
#include <gtest/gtest.h>

#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "frontend/missions/mission_fish.h"
#include "player/player_slots.h"

namespace {

class MissionFishLine : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        CurrentLevel = Level::Tidemarl;
        CurrentAct = 0;
        FishingState = FishingStateRecord{};
        gub_ = TaskWork{};
        gub_.mode = 35;
        gub_.position = {-200.0f, 0.0f, 0.0f}; // far from the fish
        PlayerTaskWorks[0] = &gub_;
        spawner_ = CreateTask(kTaskWork, 3, NullFunction);
        spawner_->work->mode = 2; // watching its fish
        MissionFish.weight = 1500;
        MissionFishCount = 0;
        fish_ = CreateMissionFish(spawner_);
        lure_ = CreateGubLureTask(nullptr);
        lure_->work->position = {0.0f, -5.0f, 0.0f};
        FishingState.flags = FishingFlag::InWater;
    }
    void TearDown() override {
        PlayerTaskWorks[0] = nullptr;
        FishingState = FishingStateRecord{};
    }
    int mode() const { return fish_->work->mode; }
    void Exec(int n = 1) {
        for (int i = 0; i < n; ++i) MissionFishExec(fish_);
    }
    // Swims to the lure with two reel presses ahead of it and bites.
    void Bite() {
        fish_->work->position = {5.0f, -5.0f, 0.0f};
        fish_->work->rotation.y = 0; // facing -x: the lure lies ahead
        fish_->work->mode = MissionFishMode::Swim;
        FishingState.flags |= FishingFlag::ReelPressed;
        Exec(2);
        ASSERT_EQ(mode(), MissionFishMode::AtLure);
        EXPECT_EQ(FishingState.hookedFish, fish_);
        fish_->work->position = {0.5f, -5.0f, 0.0f};
        Exec();
        ASSERT_EQ(mode(), MissionFishMode::Bitten);
        EXPECT_TRUE(FishingState.flags & FishingFlag::FishOn);
    }

    TaskWork gub_{};
    Task* spawner_ = nullptr;
    Task* fish_ = nullptr;
    Task* lure_ = nullptr;
};

TEST_F(MissionFishLine, NotStruckWithin45PassesItLetsGo) {
    Bite();
    Exec(45);
    EXPECT_EQ(mode(), MissionFishMode::Bitten);
    Exec();
    EXPECT_EQ(mode(), MissionFishMode::Return);
    EXPECT_FALSE(FishingState.flags & FishingFlag::FishOn);
    EXPECT_EQ(FishingState.hookedFish, nullptr);
}

TEST_F(MissionFishLine, StruckItFightsAndLandedItsSpawnerReachesTheGoal) {
    Bite();
    FishingState.lineLength = 150.0f;
    FishingState.flags |= FishingFlag::Twitch;
    Exec();
    EXPECT_EQ(mode(), MissionFishMode::Fight);
    EXPECT_EQ(FishingState.fightTime, 0);
    FishingState.flags &= ~FishingFlag::Twitch;
    Exec(10);
    EXPECT_EQ(FishingState.fightTime, 10) << "a catch count each pass of the fight";
    FishingState.flags |= FishingFlag::Landed;
    Exec();
    EXPECT_EQ(mode(), MissionFishMode::Landed);
    MissionFishSpawnerExec(spawner_);
    EXPECT_EQ(spawner_->work->mode, 3) << "the spawner reports the landed fish";
    gub_.mode = 1; // Gub leaves the rod modes
    Exec();
    EXPECT_EQ(fish_->exec, DestroyTask);
}

// On a short line (100 or less outside level 8) the fish first runs out.
TEST_F(MissionFishLine, OnAShortLineItRunsOutFirst) {
    Bite();
    FishingState.lineLength = 80.0f;
    FishingState.flags |= FishingFlag::Twitch;
    Exec();
    EXPECT_EQ(mode(), MissionFishMode::PulledIn);
    EXPECT_TRUE(FishingState.flags & FishingFlag::Running);
    FishingState.lineLength = 191.0f; // past 130 + 30 x 2
    Exec();
    EXPECT_EQ(mode(), MissionFishMode::Fight);
}

} // namespace

// Act 2's cargo hall: the hall opens its train when a player comes near and
// closes when he leaves; the train's run to its rest and its shuttle; the
// hall's end of z; the ride lever and the move of the player at its end.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "objects/common/switches.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/steamvault/cargo.h"
#include "stages/steamvault/steamvault.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

const CollisionEntry kBody = {0,    kShapeSphere, 0x77, 0, 0,        {0.0f, 0.0f, 0.0f},
                              5.0f, 0.0f,         0.0f, 0, {0, 0, 0}};

class SteamvaultCargoTest : public StageObjectTest {
  protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Steamvault;
        CurrentAct = 2;
        Steamvault = {};
        ResetSwitchFlags();
        EnableControl();
        PlayerWorks[0] = &record_;
        InitCollision(player_, &kBody, 1, 0);
        StandAt({0.0f, 10010.0f, 0.0f});
    }
    // FindPlayerInSphere reads the player's first collision centre.
    void StandAt(const Vec3& p) {
        player_->work->position = p;
        player_->work->collision->entries[0].centre = p;
    }
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        EnableControl();
        StageObjectTest::TearDown();
        Steamvault = {};
    }
    static Task* Find(TaskFunc exec) {
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) return t;
        return nullptr;
    }
    // Runs the train until its mode leaves `mode`; the passes.
    static int Until(Task* train, int8_t mode) {
        int n = 0;
        while (train->work->mode == mode && n < 5000) {
            TrainTask(train);
            ++n;
        }
        return n;
    }
    Task* OpenHall() {
        CreateSteamvaultCargoAreaTask();
        Task* hall = Find(CargoAreaTask);
        EXPECT_NE(hall, nullptr);
        CargoAreaTask(hall);
        return hall;
    }
    PlayerWork record_{};
};

TEST_F(SteamvaultCargoTest, TheTrainRunsToItsRestThenShuttles) {
    EXPECT_FLOAT_EQ(TrainBrakingDistance(), 125.0f);
    OpenHall();
    Task* train = Find(TrainTask);
    ASSERT_NE(train, nullptr);
    EXPECT_FLOAT_EQ(train->work->position.z, -500.0f);
    EXPECT_EQ(train->work->mode, kTrainRunning);
    EXPECT_FLOAT_EQ(Steamvault.TrainSpeed, 5.0f);
    struct Leg {
        float brakeAt, restAt;
    };
    // From -500 at full speed; then forward and back between the two rests.
    const Leg legs[] = {{2799.0f, 2922.5f}, {3315.0f, 3437.5f}, {3049.0f, 2922.5f}, {3315.0f, 3437.5f}};
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.brakeAt);
        Until(train, kTrainForward);
        Until(train, kTrainBackward);
        ASSERT_TRUE(train->work->mode == kTrainRunning || train->work->mode == kTrainRunningBack);
        EXPECT_FLOAT_EQ(train->work->scale.y, leg.brakeAt);
        Until(train, train->work->mode);
        Until(train, train->work->mode); // braking
        EXPECT_EQ(train->work->mode, kTrainStopped);
        EXPECT_NEAR(train->work->position.z, leg.restAt, 0.01f);
        EXPECT_FLOAT_EQ(Steamvault.TrainSpeed, 0.0f);
        EXPECT_EQ(Until(train, kTrainStopped), 400);
    }
}

TEST_F(SteamvaultCargoTest, TheHallHoldsPlayerZeroInsideAndClosesWhenHeLeaves) {
    Task* hall = OpenHall();
    EXPECT_EQ(Steamvault.CargoAreaActive, 1);
    StandAt({0.0f, 10010.0f, 3500.0f});
    CargoAreaTask(hall);
    EXPECT_FLOAT_EQ(player_->work->position.z, 3440.0f);
    // Out of the hall: it closes and its train goes with it.
    Task* train = Find(TrainTask);
    StandAt({0.0f, 3030.0f, 0.0f});
    CargoAreaTask(hall);
    EXPECT_EQ(Steamvault.CargoAreaActive, 0);
    EXPECT_EQ(hall->exec, DestroyTask);
    TrainTask(train);
    EXPECT_EQ(train->exec, DestroyTask);
}

TEST_F(SteamvaultCargoTest, TheLeverEndsTheRideOnTheLedgeWithControlGivenBack) {
    Task* hall = OpenHall();
    SetSwitchFlag(kRideLeverFlag, 1);
    CargoAreaTask(hall);
    EXPECT_EQ(Steamvault.CargoRideRequest, 1);
    EXPECT_EQ(GetSwitchFlag(kRideLeverFlag), 0);
    for (int i = 0; i < 121; ++i)
        CargoAreaTask(hall);
    EXPECT_EQ(hall->work->mode, kHallRideEnding);
    EXPECT_EQ(IsControlEnabled(), 0);
    for (int i = 0; i < 170; ++i)
        CargoAreaTask(hall);
    EXPECT_FLOAT_EQ(player_->work->position.x, kRideDropPoint.x);
    EXPECT_FLOAT_EQ(player_->work->position.z, kRideDropPoint.z);
    CargoAreaTask(hall);
    EXPECT_FLOAT_EQ(player_->work->position.x, kRideLedge.x);
    EXPECT_FLOAT_EQ(player_->work->position.y, kRideLedge.y);
    EXPECT_NE(IsControlEnabled(), 0);
    EXPECT_EQ(Steamvault.CargoAreaActive, 0);
    EXPECT_EQ(hall->exec, DestroyTask);
}

} // namespace

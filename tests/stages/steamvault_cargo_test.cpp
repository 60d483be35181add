// Act 2's cargo hall: the hall opens its train when a player comes near and
// closes when he leaves; the train's run to its rest and its shuttle; the
// hall's end of z; the ride lever and the move of the player at its end.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "objects/common/switches.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/steamvault/cargo.h"
#include "stages/steamvault/cargo_cars.h"
#include "stages/steamvault/stage_data.h"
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

// The train is built from its list head first: a top half a step behind
// the head, containers on the car that follows them, 172 between cars.
TEST_F(SteamvaultCargoTest, TheTrainIsBuiltFromItsListAndCarriesRidersAlongZ) {
    BindSteamvaultStageData();
    OpenHall();
    Task* train = Find(TrainTask);
    ASSERT_NE(train, nullptr);
    std::vector<std::pair<TaskFunc, float>> cars;
    int containers[2] = {};
    for (Task* c = train->firstChild; c != nullptr; c = c->next) {
        cars.emplace_back(c->exec, c->work->position.z);
        if (c->work->collision != nullptr && c->work->position.y == train->work->position.y &&
            c->work->spareByteB < 2 && c->exec != nullptr && c->work->subMode == kCargoTrainCar &&
            c->work->collision->entries[0].centre.y > 20.0f)
            ++containers[c->work->spareByteB];
    }
    ASSERT_EQ(cars.size(), 22u);
    // Children are listed newest first: the head is last.
    std::vector<float> zs;
    for (auto it = cars.rbegin(); it != cars.rend(); ++it) zs.push_back(it->second);
    const std::vector<float> head = {-586.0f, -672.0f, -672.0f, -844.0f, -844.0f, -1016.0f, -1016.0f};
    for (size_t i = 0; i < head.size(); ++i) EXPECT_FLOAT_EQ(zs[i], head[i]) << "car " << i;
    EXPECT_FLOAT_EQ(zs.back(), -500.0f + 14 * -172.0f) << "the last car, after the fourteen cars, top and couplings before it";
    EXPECT_EQ(containers[0], 5);
    EXPECT_EQ(containers[1], 2);

    // A car on the moving train carries its rider +z at the train's speed,
    // and nothing while it stands.
    Task* car = nullptr;
    for (Task* c = train->firstChild; c != nullptr; c = c->next)
        if (c->extWork != nullptr && c->work->collision != nullptr && c->work->collision->entries[0].centre.y == 7.0f)
            car = c;
    ASSERT_NE(car, nullptr);
    const float z0 = car->work->position.z;
    TrainTask(train);
    EXPECT_FLOAT_EQ(car->work->position.z, z0 + 5.0f);
    EXPECT_FLOAT_EQ(car->extWork->Carry(0).displacement.z, 5.0f);
    EXPECT_FLOAT_EQ(car->extWork->Carry(0).displacement.x, 0.0f);
    Until(train, kTrainRunning);
    Until(train, kTrainBraking);
    TrainTask(train);
    EXPECT_EQ(train->work->mode, kTrainStopped);
    EXPECT_FLOAT_EQ(car->extWork->Carry(0).displacement.z, 0.0f);
}

// The enemy container opens as a player comes within 55 of the point 110
// along +x and 30 along -z from it, whatever its yaw, and drops its door.
TEST_F(SteamvaultCargoTest, TheEnemyContainerOpensForAPlayerAtItsSide) {
    BindSteamvaultStageData();
    struct Case {
        int32_t yaw;
        Vec3 player;
        bool opens;
    };
    const Vec3 at{0.0f, 10000.0f, 0.0f};
    const Case cases[] = {{0, {110.0f, 10000.0f, -30.0f}, true},
                          {0x4000, {150.0f, 10000.0f, -30.0f}, true},
                          {0, {-110.0f, 10000.0f, 30.0f}, false},
                          {0x8000, {110.0f, 10000.0f, 30.0f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw);
        StandAt(c.player);
        Task* t = CreateTask(kTaskWork, 3, EnemyContainerMain);
        t->work->position = at;
        t->work->rotation.y = c.yaw;
        EnemyContainerMain(t);
        ASSERT_NE(t->firstChild, nullptr) << "its door";
        EXPECT_EQ(t->work->mode, c.opens ? 1 : 0);
        for (int i = 0; i < 40; ++i) t->exec(t);
        EXPECT_EQ(t->work->mode, c.opens ? 2 : 0);
        EXPECT_EQ(t->firstChild == nullptr, c.opens) << "the door goes once open";
        FreeTask(t);
    }
}

// The hall opens with its rails and floors; the rails keep up with player 0
// in whole rail pairs and scroll within one pair, slowing to 2 once the
// lever is pulled; the floors follow him along z.
TEST_F(SteamvaultCargoTest, RailsAndFloorsKeepUpWithThePlayer) {
    BindSteamvaultStageData();
    OpenHall();
    Task* rails = Find(CargoRails);
    ASSERT_NE(rails, nullptr);
    int floors = 0;
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) floors += t->exec == RideFloor;
    EXPECT_EQ(floors, 2);
    const Vec3 at{0.0f, 10010.0f, 1300.0f};
    SetPlayerHistory(0, 0, &at, nullptr);
    StandAt(at);
    for (int i = 0; i < 700; ++i) {
        CargoRails(rails);
        ASSERT_LE(rails->work->objectFloat, 0.0f);
        ASSERT_GT(rails->work->objectFloat, -520.0f);
    }
    EXPECT_FLOAT_EQ(rails->work->position.z, 1040.0f) << "two whole pairs toward 1300";
    EXPECT_EQ(rails->work->mode, 3) << "past its 600 fast passes";
    Steamvault.CargoRideRequest = 1;
    for (int i = 0; i < 200; ++i) CargoRails(rails);
    EXPECT_FLOAT_EQ(rails->work->workFloatA, 2.0f);
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
        if (t->exec != RideFloor) continue;
        RideFloor(t);
        EXPECT_FLOAT_EQ(t->work->position.z, 1300.0f);
    }
    // The hall closing takes them all.
    Steamvault.CargoAreaActive = 0;
    CargoRails(rails);
    EXPECT_EQ(rails->exec, DestroyTask);
}

// The fade darkens in 152 passes, holds 30 and clears in 100; while it is
// still half dark after the hall closed, player 0 stays on the ledge.
TEST_F(SteamvaultCargoTest, TheRideFadeCoversTheMoveToTheLedge) {
    Task* fade = InitCargoFade();
    ASSERT_NE(fade, nullptr);
    int passes = 0;
    while (fade->work->mode == 0 && passes < 1000) {
        CargoFadeTask(fade);
        ++passes;
    }
    EXPECT_NEAR(passes, 152, 1);
    for (int i = 0; i < 30; ++i) CargoFadeTask(fade);
    EXPECT_EQ(fade->work->mode, 2);
    Steamvault.CargoAreaActive = 0;
    StandAt({0.0f, 10010.0f, 0.0f});
    CargoFadeTask(fade);
    EXPECT_FLOAT_EQ(player_->work->position.x, -850.0f) << "put on the ledge";
    passes = 1;
    while (fade->exec == CargoFadeTask && passes < 1000) {
        CargoFadeTask(fade);
        ++passes;
    }
    EXPECT_NEAR(passes, 100, 1);
}

} // namespace

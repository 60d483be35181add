// The castle's monorail: who counts as inside a car, the pillar that calls
// the train (flag 39), the empty train that leaves when the interior is
// entered by entrance 9, and the outside train that only runs in acts 0-1.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/skarnhold/field_objects.h"
#include "fields/skarnhold/monorail.h"
#include "player/player_slots.h"

namespace {

class MonorailTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ResetGameProgress();
        SetCurrentCharacterOnly(Character::Zibex);
        CurrentLevel = Level::SkarnholdIn;
        CurrentAct = 0;
        LogicPassesLeft = 1; // logic only
        SetEntrance(0);
        NextLevel = NextAct = -1; // no level change asked for
        SetPlayerInputFlag(2);
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        playerWork_ = PlayerWork{};
        PlayerWorks[0] = &playerWork_;
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
        LogicPassesLeft = 0;
        NextLevel = NextAct = -1;
    }
    static Task* Place(TaskFunc init, Vec3 at = {}, uint8_t blocks = kTaskWork) {
        Task* t = CreateTask(blocks, 3, init);
        t->work->position = at;
        init(t);
        return t;
    }
    static void Step(Task* t, int frames = 1) {
        for (int i = 0; i < frames; ++i) t->exec(t);
    }
    Task* player_ = nullptr;
    PlayerWork playerWork_{};
};

TEST_F(MonorailTest, InsideACarIsAStrictBoxInItsOwnFrame) {
    TaskWork car1{}, car2{};
    car1.position = {100.0f, 50.0f, 0.0f};
    car2.position = {0.0f, 50.0f, 0.0f};
    car1.rotation.y = car2.rotation.y = 16384; // a quarter turn: the car's x runs along -z
    car1.flags = car2.flags = kFieldLive;
    MonorailWork w{};
    w.field = 0;
    w.cars[0] = &car1;
    w.cars[1] = &car2;
    struct Case {
        Vec3 local; // in the car's frame
        int inCar1, inCar2;
    };
    const Case cases[] = {
        {{0, -40, 0}, 1, 2},   {{0, -45.5f, 0}, 0, 2}, // the interior's car 2 has the lower floor
        {{0, -45.2f, 0}, 1, 2}, {{0, -30, 0}, 0, 0},   {{19.9f, -40, 5.9f}, 1, 2},
        {{20, -40, 0}, 0, 0},  {{0, -40, -10}, 0, 0},  {{0, -40, 6}, 0, 0},
    };
    for (const Case& c : cases) {
        for (int which = 0; which < 2; ++which) {
            const TaskWork& car = which == 0 ? car1 : car2;
            // Turned a quarter about y: local (x, z) is world (z, -x) about the car.
            player_->work->position = {car.position.x + c.local.z, car.position.y + c.local.y, car.position.z - c.local.x};
            const int expected = which == 0 ? c.inCar1 : c.inCar2;
            EXPECT_EQ(FindPlayerInMonorailCar(&w), expected) << c.local.x << " " << c.local.y << " " << c.local.z;
        }
    }
    // A car whose collision is not live this frame does not count.
    car1.flags = car2.flags = 0;
    player_->work->position = {car2.position.x, car2.position.y - 40.0f, car2.position.z};
    EXPECT_EQ(FindPlayerInMonorailCar(&w), 0);
    // Outside both cars have the same floor.
    w.field = 1;
    car1.flags = car2.flags = kFieldLive;
    player_->work->position = {car2.position.x, car2.position.y - 45.5f, car2.position.z};
    EXPECT_EQ(FindPlayerInMonorailCar(&w), 0);
}

TEST_F(MonorailTest, StandingOnTheButtonCallsTheTrain) {
    SetEventFlag(StationFlagOf(Character::Zibex));
    Task* pillar = Place(ObjStationInMain, {}, kTaskWork | kTaskExtWork);
    Task* button = pillar->firstChild;
    ASSERT_NE(button, nullptr);
    playerWork_.standingOn = button;
    player_->work->flags |= kPlayerOnGround;
    int frames = 0;
    while (GetEventFlag(kTrainCalledFlag) == 0 && frames < 100) {
        Step(pillar);
        ++frames;
    }
    // Lit on the first frame (the button marks it), 20 frames counted, the
    // 21st starts the press, which takes 16.
    EXPECT_EQ(frames, 1 + 20 + 1 + 16);
    // Flag 39 stays until an empty train clears it.
    Step(pillar, 50);
    EXPECT_EQ(GetEventFlag(kTrainCalledFlag), 1);
}

TEST_F(MonorailTest, PillarStaysDarkWithoutTheStationFlag) {
    Task* pillar = Place(ObjStationInMain, {}, kTaskWork | kTaskExtWork);
    playerWork_.standingOn = pillar->firstChild;
    player_->work->flags |= kPlayerOnGround;
    Step(pillar, 100);
    EXPECT_EQ(GetEventFlag(kTrainCalledFlag), 0);
    EXPECT_FLOAT_EQ(pillar->work->workFloatA, -1.0f);
}

TEST_F(MonorailTest, EnteredByEntranceNineTheEmptyTrainLeavesAndClearsTheCall) {
    SetEventFlag(StationFlagOf(Character::Zibex));
    SetEventFlag(kTrainCalledFlag);
    SetEntrance(9);
    Task* train = Place(ObjMonorailInMain);
    Step(train); // set up: doors closing at once
    EXPECT_EQ(GetPlayerInputFlag(0), 0);
    ASSERT_NE(MonorailOf(train), nullptr);
    EXPECT_EQ(MonorailOf(train)->stopDistance, 928.0f);
    int frames = 0;
    while (train->work->mode != MonorailMode::Away && frames < 500) {
        Step(train);
        ++frames;
    }
    EXPECT_EQ(train->work->mode, MonorailMode::Away);
    EXPECT_EQ(GetEventFlag(kTrainCalledFlag), 0);
    EXPECT_EQ(MonorailInRider, 0);
    EXPECT_EQ(NextLevel, -1) << "no ride, no level change";
    // The doors closed over 27 + 20 frames first.
    EXPECT_GE(frames, 47);
}

TEST_F(MonorailTest, NothingRunsWithoutTheStationFlagAndOutsideOnlyInActsZeroAndOne) {
    Task* idle = Place(ObjMonorailInMain);
    Step(idle, 10);
    EXPECT_EQ(idle->firstChild, nullptr);
    EXPECT_EQ(MonorailOf(idle), nullptr);
    SetEventFlag(StationFlagOf(Character::Zibex));
    CurrentLevel = Level::SkarnholdOut;
    for (int16_t act = 0; act < 7; ++act) {
        CurrentAct = act;
        Task* train = Place(ObjMonorailOutMain);
        Step(train, 3);
        const bool runs = act <= 1;
        EXPECT_EQ(train->firstChild != nullptr, runs) << act;
        EXPECT_EQ(train->work->mode == MonorailMode::Inert, !runs) << act;
        if (runs) EXPECT_EQ(MonorailOf(train)->stopDistance, act == 0 ? 480.0f : 1400.0f);
    }
}

} // namespace

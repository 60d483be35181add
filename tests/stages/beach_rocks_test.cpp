// The launch rock's touch, launch and rest, and the floating rock's reach.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/tidemarl/beach_rocks.h"
#include "stage_object_fixture.h"

namespace {

// Steps each rock by calling its exec by hand, one call standing for one frame, and reads back
// mode and position between calls. The first call sets the rock up, so it has to come before a
// test touches the collision or moves the player. Touches and standing are faked by writing the
// collision and player fields directly.
class BeachRockTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
    }
    void TearDown() override {
        StageObjectTest::TearDown();
    }
};

TEST_F(BeachRockTest, ATouchLaunchesOnceAndTheRockRestsElevenFrames) {
    Task* rock = CreateTask(kTaskWork, 3, JumpRockExec);
    rock->work->scale = {0.0f, 2.3f, 0.0f};
    rock->exec(rock); // set-up
    ASSERT_NE(rock->work->collision, nullptr);
    // The rock's collision keeps a pointer to this local, so it must outlive the exec calls below.
    CollisionInfo other{};
    other.owner = player_;
    rock->work->collision->lastOther = &other;
    rock->work->collision->flags |= kCollisionHit;
    rock->exec(rock);
    EXPECT_EQ(rock->work->mode, kJumpRockLaunch);
    EXPECT_EQ(rock->work->subMode, 0) << "player slot 0";
    // The touch frame only switches the mode; this next call performs the launch and moves on to
    // resting.
    rock->exec(rock);
    EXPECT_EQ(rock->work->mode, kJumpRockResting);
    int rest = 0;
    // The cap of 50 makes a rock that never wakes fail the count instead of hanging the test.
    while (rock->work->mode == kJumpRockResting && rest < 50) {
        rock->work->collision->flags |= kCollisionHit; // touches while resting count for nothing
        rock->exec(rock);
        ++rest;
    }
    EXPECT_EQ(rest, 11);
    EXPECT_EQ(rock->work->mode, kJumpRockWatching);
}

TEST_F(BeachRockTest, TheFloatingRockCarriesAPlayerWithinTwentyThree) {
    Task* rock = CreateTask(kTaskWork | kTaskExtWork | kTaskSmallWork | kTaskMotionWork, 3, FloatRockExec);
    rock->work->position = {0.0f, 10.0f, 0.0f};
    rock->exec(rock);
    struct Case {
        float dx, dy;
        bool on;
    };
    // The sideways limit is exclusive at 23, and the height limit falls between 17.5 and 17.7
    // above the rock's 10.
    const Case cases[] = {{22.9f, 5.0f, true}, {23.0f, 5.0f, false}, {0.0f, 17.5f, true}, {0.0f, 17.7f, false}};
    for (const Case& c : cases) {
        player_->work->position = {c.dx, 10.0f + c.dy, 0.0f};
        EXPECT_EQ(IsPlayerOnFloatRock(rock), c.on) << c.dx << "," << c.dy;
    }
    // Standing on it (ground bits set) sinks it; stepping off lets it rise back at 0.2 a frame.
    player_->work->position = {200.0f, 12.0f, 0.0f};
    rock->exec(rock); // away: the bob is armed
    player_->work->position = {5.0f, 12.0f, 0.0f};
    player_->work->flags = 0x0001;
    for (int i = 0; i < 30; ++i) rock->exec(rock);
    EXPECT_LT(rock->work->position.y, 10.0f);
    const float sunk = rock->work->position.y;
    // The ground bit is left set, so distance alone takes the player off.
    player_->work->position = {200.0f, 12.0f, 0.0f};
    rock->exec(rock);
    // The rise stops at the rest height: from 9.5 it reaches 9.7, but from 9.9 only 10.
    EXPECT_NEAR(rock->work->position.y, std::min(sunk + 0.2f, 10.0f), 1e-4f);
}

} // namespace

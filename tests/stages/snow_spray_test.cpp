// Snow thrown up by a fast player on the ground: when it comes, how the
// flakes fly, and how long they live.
#include <gtest/gtest.h>

#include <memory>

#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "player/camera/camera.h"
#include "player/player_helpers.h"
#include "player/player_motion.h"
#include "player/player_slots.h"
#include "stages/glacimor/snow_spray.h"

namespace {

// Every count and clean-up below walks this one task list, so a flake made on another list would
// go unnoticed.
constexpr int kFlakeList = 6;

// Builds a player from the parts a spray needs: a task with motion work, plus a separate
// PlayerWork. Each goes into the tables under the same slot, so code given only the slot number
// can find them. Tests then set the ground flags, speed and position by hand.
class SnowSprayTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ClearPlayerSlotTables();
        CameraView = nullptr;
        LogicPassesLeft = 0;
        // The same seed before each test makes the random draws repeat from run to run.
        crt_srand(kGameRandomSeed);
        player_ = CreateTask(kTaskWork | kTaskMotionWork, 1, NullFunction);
        work_ = std::make_unique<PlayerWork>();
        PlayerTasks[kSlot] = player_;
        PlayerTaskWorks[kSlot] = player_->work;
        PlayerMotionWorks[kSlot] = player_->motionWork;
        // The table holds a bare pointer while the fixture keeps ownership, so TearDown clears the
        // tables before work_ is released.
        PlayerWorks[kSlot] = work_.get();
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearPlayerSlotTables();
    }
    // Counts by exec, so a task still linked in the list but no longer running SnowSprayExec is
    // left out.
    static int Flakes() {
        int n = 0;
        for (Task* t = TaskListHeads[kFlakeList]; t != nullptr; t = t->next)
            if (t->exec == SnowSprayExec) ++n;
        return n;
    }

    static constexpr uint8_t kSlot = 1;
    Task* player_ = nullptr;
    std::unique_ptr<PlayerWork> work_;
};

TEST_F(SnowSprayTest, OnlyAFastPlayerOnTheGroundThrowsSnow) {
    struct Case {
        uint16_t flags;
        float forward;
        int flakes;
    };
    // Either of the two lowest flag bits counts as ground, and the speed must exceed 4: 4.01
    // throws, 4.0 does not.
    const Case cases[] = {
        {0x0001, 6.0f, kSnowSprayFlakes}, {0x0002, 4.01f, kSnowSprayFlakes}, {0x0003, 10.0f, kSnowSprayFlakes},
        {0x0000, 10.0f, 0},  // in the air
        {0x0004, 10.0f, 0},  // other flags are not the ground
        {0x0001, 4.0f, 0},   // not faster than the least speed
        {0x0001, -8.0f, 0},  // backwards
    };
    for (const Case& c : cases) {
        player_->work->flags = c.flags;
        work_->localSpeed.x = c.forward;
        CreateSnowSpray(kSlot);
        EXPECT_EQ(Flakes(), c.flakes) << c.flags << " " << c.forward;
        // Reads t->next after FreeTask, so it relies on a freed task staying linked until
        // RunAllTasks. Without this clean-up, flakes of one case would add to the next count.
        for (Task* t = TaskListHeads[kFlakeList]; t != nullptr; t = t->next) FreeTask(t);
        RunAllTasks();
    }
    // No player in the slot, or a slot past the table: nothing.
    player_->work->flags = 1;
    work_->localSpeed.x = 10.0f;
    // Slot 1 still holds a grounded player at speed 10, so a count of zero shows that the slot
    // passed in decides.
    CreateSnowSpray(5);
    CreateSnowSpray(200);
    EXPECT_EQ(Flakes(), 0);
}

TEST_F(SnowSprayTest, FlakesStartAtThePlayerAndFlyOffItsSideAndUp) {
    player_->work->flags = 1;
    player_->work->position = {10, 20, 30};
    player_->work->rotation.y = 0x4000; // a quarter turn: sideways is +x
    work_->localSpeed.x = 8.0f;
    work_->physics[PhysParam::BodyRadius] = 3.0f; // body radius
    PlayerMotion(player_->motionWork)->velocity = {1.0f, 2.0f, -1.0f};
    CreateSnowSpray(kSlot);
    ASSERT_EQ(Flakes(), kSnowSprayFlakes);
    // A flake's scale holds its velocity. With r from 0 up to but not including 1, x runs from 4.2
    // down towards 3.2, while y runs from 0.4 x 8 x 0.15 + 1.4 = 1.88 up towards 3.08. The 1e-4
    // allows for float rounding.
    for (Task* t = TaskListHeads[kFlakeList]; t != nullptr; t = t->next) {
        const TaskWork* f = t->work;
        EXPECT_EQ(f->position.x, 10.0f);
        EXPECT_EQ(f->position.y, 20.0f);
        EXPECT_EQ(f->position.z, 30.0f);
        EXPECT_EQ(f->rotation.y, 0x4000);
        EXPECT_GE(f->workFloatB, 0.3f);
        EXPECT_LT(f->workFloatB, 0.5f);
        // x: 3 sideways + 0.7 carried + 0.5 - r; z: 0 sideways - 0.7 + 0.5 - r; y: (r + 0.4) 8 0.15 + 1.4.
        EXPECT_GT(f->scale.x, 3.2f - 1e-4f);
        EXPECT_LE(f->scale.x, 4.2f + 1e-4f);
        EXPECT_GT(f->scale.z, -1.2f - 1e-4f);
        EXPECT_LE(f->scale.z, -0.2f + 1e-4f);
        EXPECT_GE(f->scale.y, 1.88f - 1e-4f);
        EXPECT_LT(f->scale.y, 3.08f + 1e-4f);
        EXPECT_EQ(t->display, DrawSnowSpray);
    }
}

// The fall of 0.04 is taken off the speed before the move, so after one pass height and upward
// speed are both 0.96. The first pass, the loop and the last pass add up to kSnowSprayLife passes.
// The end is read from the list, as the flake's task may be gone by then.
TEST_F(SnowSprayTest, AFlakeFallsSpinsAndEndsAfterItsLife) {
    Task* flake = CreateTask(kTaskWork, kFlakeList, SnowSprayExec);
    flake->work->position = {0, 0, 0};
    flake->work->scale = {0.5f, 1.0f, 0.0f};
    flake->work->rotation = {0, 100, 0};
    RunAllTasks();
    EXPECT_EQ(flake->work->subMode, 1);
    EXPECT_FLOAT_EQ(flake->work->scale.y, 0.96f);
    EXPECT_FLOAT_EQ(flake->work->position.x, 0.5f);
    EXPECT_FLOAT_EQ(flake->work->position.y, 0.96f);
    EXPECT_EQ(flake->work->rotation.x, kSnowSpraySpin);
    EXPECT_EQ(flake->work->rotation.y, 100 + kSnowSpraySpin);
    EXPECT_EQ(flake->work->rotation.z, kSnowSpraySpin);
    // The player keeps up with it, so only its age ends it.
    for (int pass = 2; pass < kSnowSprayLife; ++pass) {
        player_->work->position = flake->work->position;
        RunAllTasks();
        ASSERT_EQ(flake->exec, SnowSprayExec) << pass;
    }
    player_->work->position = flake->work->position;
    RunAllTasks();
    EXPECT_EQ(Flakes(), 0);
}

// Unlike in the life test, the player is not moved along, so distance ends the flake within two
// passes.
TEST_F(SnowSprayTest, AFlakeLeftFarBehindEnds) {
    Task* flake = CreateTask(kTaskWork, kFlakeList, SnowSprayExec);
    flake->work->position = {500, 0, 0};
    RunAllTasks();
    RunAllTasks();
    EXPECT_EQ(Flakes(), 0);
}

// Speed and ground flag satisfy CreateSnowSpray in each case, leaving the surface bits to decide.
TEST_F(SnowSprayTest, BoardRidingOnSnowThrowsItFromTimeToTime) {
    struct Case {
        uint32_t surface;
        bool throws;
    };
    const Case cases[] = {{kSurfaceBoard, true}, {kSurfaceSlippery, true}, {0x10, false}, {0, false}};
    for (const Case& c : cases) {
        player_->work->objectWord = kSlot; // the slot byte
        player_->work->flags = 1;
        work_->localSpeed.x = 6.0f;
        work_->motion.mode = kMotionExternalFrame;
        work_->surfaceBits = c.surface;
        PlayerMotion(player_->motionWork)->velocity = {2.0f, 0.0f, 0.0f}; // 4 per pass squared
        // Tasks are not run between these calls, so flakes neither age nor end and the count
        // covers all 300 passes. It must therefore be a whole number of sprays, zero included.
        for (int pass = 0; pass < 300; ++pass) PlayerBoardSpray(player_->work, player_->motionWork, work_.get());
        const int n = Flakes();
        EXPECT_EQ(n > 0, c.throws) << c.surface;
        EXPECT_EQ(n % kSnowSprayFlakes, 0);
        for (Task* t = TaskListHeads[kFlakeList]; t != nullptr; t = t->next) FreeTask(t);
        RunAllTasks();
    }
}

} // namespace

// Footprints: a foot set down and lifted again on print ground leaves one
// print where it stood; rising feet that were never set down, feet lifted
// while the other is down, prints too close to the last one and steps off
// the ground leave none; the ring keeps the newest 100; the robot's hover
// marks measure from the last frame's feet, in the air too.
#include <gtest/gtest.h>

#include <optional>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/ground_query.h"
#include "stages/tidemarl/footprints.h"
#include "tests/player/land_fixture.h"

namespace {

constexpr uint32_t kSand = kLandSolid | kFootprintGround;

class FootprintsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        CurrentLevel = Level::Tidemarl;
        CurrentAct = 0;
        world_.emplace();
        land_.Piece(land_.FloorQuad(-100, -100, 100, 100, 0), kSand);
        land_.Piece(land_.FloorQuad(100, -100, 300, 100, 0), kLandSolid); // rock: no prints
        world_->Use(land_.Table());
        Player().rotation.y = 32768; // facing along the body frame: foot points map straight to the world
        Player().flags = 0x0001;
        PlayerWorks[0] = &pw_;
        pw_.surfaceBits = kFootprintGround;
        FootprintKinds[kPrintOrdinary].prints[0] = &modelB_;
        FootprintKinds[kPrintOrdinary].prints[1] = &modelA_;
        task_ = CreateTask(kTaskWork, 3, FootprintMain);
        RunAllTasks(); // set-up
        ASSERT_EQ(task_->exec, UpdateFootprints);
    }
    void TearDown() override {
        DestroyAllTasks();
        PlayerWorks[0] = nullptr;
        FootprintKinds[kPrintOrdinary].prints[0] = FootprintKinds[kPrintOrdinary].prints[1] = nullptr;
        world_.reset();
        EXPECT_EQ(CheckGameHeap(), 0u);
    }
    TaskWork& Player() { return world_->player_; }
    // One frame with the feet at these heights (body frame), foot B 3 units
    // to the left of the body and foot A 3 to the right.
    void Step(float yB, float yA) {
        pw_.pointPositions[kFootPointB] = {-3.0f, yB, 0.0f};
        pw_.pointPositions[kFootPointA] = {3.0f, yA, 0.0f};
        world_->Update();
        RunAllTasks();
    }
    // Foot B down and up again.
    void StepB() {
        Step(10, 10);
        Step(2, 10);
        Step(8, 10);
    }
    FootprintBlock& Block() { return *GetFootprintBlock(task_); }

    std::optional<LandWorld> world_;
    LandBuilder land_;
    PlayerWork pw_{};
    Model modelB_{}, modelA_{};
    Task* task_ = nullptr;
};

TEST_F(FootprintsTest, FootSetDownAndLiftedOnSandLeavesOnePrintWhereItStood) {
    Player().position = {10.0f, 0.0f, 20.0f};
    StepB();
    ASSERT_EQ(Block().count, 1);
    const Footprint& f = Block().prints[0];
    EXPECT_EQ(f.model, &modelB_);
    EXPECT_FLOAT_EQ(f.position.x, 7.0f);
    EXPECT_FLOAT_EQ(f.position.z, 20.0f);
    EXPECT_GE(f.position.y, 0.05f); // just above the sand
    EXPECT_LE(f.position.y, 0.0601f);
    EXPECT_EQ(FootFlags(task_) & (kFootBDown | kFootADown), 0);
    // Foot A's turn: set down while foot B is up, then lifted.
    Player().position = {40.0f, 0.0f, 20.0f};
    Step(10, 10);
    Step(10, 2);
    Step(10, 8);
    ASSERT_EQ(Block().count, 2);
    EXPECT_EQ(Block().prints[1].model, &modelA_);
    EXPECT_FLOAT_EQ(Block().prints[1].position.x, 43.0f);
}

TEST_F(FootprintsTest, NoPrintWhenTheStepDoesNotCount) {
    struct Case {
        const char* what;
        float x;            // where the player stands
        uint32_t surface;   // the player's surface bits
        bool airborneMidStep;
    } cases[] = {
        {"on rock", 200.0f, kFootprintGround, false},
        {"not standing on print ground", 10.0f, 0, false},
        {"off the ground between set-down and lift", 10.0f, kFootprintGround, true},
    };
    for (const Case& c : cases) {
        FootFlags(task_) = 0; // a foot left down by the case before would count here
        Player().position = {c.x, 0.0f, 0.0f};
        pw_.surfaceBits = c.surface;
        Step(10, 10);
        Step(2, 10);
        if (c.airborneMidStep) {
            Player().flags = 0;
            Step(2, 10);
            EXPECT_EQ(FootFlags(task_), kFootAirborne) << c.what;
            Player().flags = 0x0001;
        }
        Step(8, 10);
        EXPECT_EQ(Block().count, 0) << c.what;
    }
    // A foot that rises without having been set down.
    pw_.surfaceBits = kFootprintGround;
    Player().position = {10.0f, 0.0f, 0.0f};
    Step(10, 10);
    Step(12, 10);
    EXPECT_EQ(Block().count, 0) << "rising only";
    // Foot A set down while foot B is still marked down: lifting B lays nothing.
    Step(10, 10);
    Step(2, 10);  // B down
    Step(2, 1);   // A down too (A is the lower)
    Step(8, 1);   // B lifts while A is down
    EXPECT_EQ(Block().count, 0) << "other foot down";
}

// Q-702 hovering at 8 a frame (more than its spacing of 6, less than
// twice it) lays a mark halfway back to where the foot was the frame
// before, then one where it is. After a jump the frame before was in the
// air: the first frame back on the ground still lays both.
TEST_F(FootprintsTest, HoverMarksAfterAJumpMeasureFromTheLastFrameInTheAir) {
    Model* const savedHover = FootprintKinds[kPrintQ702].hover;
    FootprintKinds[kPrintQ702].hover = &modelB_;
    Player().objectWord = static_cast<uint32_t>(Character::Q702) << 8;
    Task* robot = CreateTask(kTaskWork, 3, FootprintMain);
    RunAllTasks(); // set-up
    ASSERT_EQ(robot->work->mode, kPrintQ702);
    Player().mode = 31; // hovering
    FootprintBlock& b = *GetFootprintBlock(robot);
    float x = -60.0f;
    auto frame = [&](uint16_t ground) {
        x += 8.0f;
        Player().position = {x, 0.0f, 0.0f};
        Player().flags = ground;
        Step(-10.0f, -10.0f); // both feet low
    };
    for (int i = 0; i < 5; ++i) frame(0x0001);
    const int before = b.count;
    ASSERT_GT(before, 0);
    for (int i = 0; i < 5; ++i) frame(0); // a jump: no marks
    EXPECT_EQ(b.count, before);
    frame(0x0001);
    ASSERT_EQ(b.count, before + 2) << "a mark halfway, then one where the foot is";
    const Footprint& halfway = b.prints[(b.oldest + b.count - 2) % kMaxFootprints];
    const Footprint& now = b.prints[(b.oldest + b.count - 1) % kMaxFootprints];
    EXPECT_FLOAT_EQ(now.position.x - halfway.position.x, 4.0f);
    EXPECT_FLOAT_EQ(now.position.z, halfway.position.z);
    FootprintKinds[kPrintQ702].hover = savedHover;
}

TEST_F(FootprintsTest, PrintWithinTheSpacingOfTheLastIsNotLaid) {
    const float spacing = FootprintKinds[kPrintOrdinary].spacing;
    Player().position = {10.0f, 0.0f, 0.0f};
    StepB();
    ASSERT_EQ(Block().count, 1);
    // The print lies 0.05 to 0.06 above the foot's point: a step 3.99 along
    // is within the spacing, 4.01 beyond it.
    Player().position = {10.0f + spacing - 0.01f, 0.0f, 0.0f};
    StepB();
    EXPECT_EQ(Block().count, 1);
    Player().position = {10.0f + spacing + 0.01f, 0.0f, 0.0f};
    StepB();
    EXPECT_EQ(Block().count, 2);
}

TEST_F(FootprintsTest, TheRingKeepsTheNewestHundred) {
    world_->PlayerAt({0.0f, 0.0f, 0.0f});
    world_->Update();
    const Angle rotation[3] = {0, 0, 0};
    for (int i = 0; i <= kMaxFootprints; ++i) LayFootprint(task_, &modelB_, {-90.0f + 1.5f * i, 0.0f, 0.0f}, rotation);
    EXPECT_EQ(Block().count, kMaxFootprints);
    EXPECT_EQ(Block().oldest, 1);
    // The 101st print took the oldest's place.
    EXPECT_FLOAT_EQ(Block().prints[0].position.x, -90.0f + 1.5f * kMaxFootprints);
    EXPECT_FLOAT_EQ(Block().prints[1].position.x, -90.0f + 1.5f);
}

TEST_F(FootprintsTest, TaskAndItsPrintsGoAtTheNextAct) {
    StepB();
    CurrentAct = 1;
    RunAllTasks(); // frees itself
    RunAllTasks(); // gone, its block with it (the heap check at the end)
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) EXPECT_NE(t, task_);
}

TEST(FootprintSetUp, WaitsForItsPlayerAndTakesTheKindFromTheCharacter) {
    InitGameHeap();
    InitTaskSystem();
    ClearPlayerSlotTables();
    Task* t = CreateTask(kTaskWork, 3, FootprintMain);
    t->work->scale.x = 1.0f;
    RunAllTasks();
    EXPECT_EQ(t->exec, FootprintMain) << "no player in slot 1 yet";
    TaskWork gub{};
    gub.objectWord = 1u | static_cast<uint32_t>(Character::Gub) << 8;
    PlayerTaskWorks[1] = &gub;
    RunAllTasks();
    EXPECT_EQ(t->exec, UpdateFootprints);
    EXPECT_EQ(t->work->mode, kPrintGub);
    EXPECT_EQ(t->work->subMode, 1);
    DestroyAllTasks();
    ClearPlayerSlotTables();
    EXPECT_EQ(CheckGameHeap(), 0u);
}

} // namespace

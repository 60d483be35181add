// The sandboard run: the trick chain's points and its break, the speed
// camera, pillar travel, the score gate, the sand snakes' timing, the frog
// that ends the run and the board's sand spray.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/draw/sprites.h"
#include "core/flow/stage.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/counters.h"
#include "objects/object_descriptors.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_system.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stage_object_fixture.h"
#include "stages/dunmarro/course_objects.h"
#include "stages/dunmarro/dunmarro.h"
#include "stages/dunmarro/path_hazards.h"
#include "stages/dunmarro/sand_spray.h"
#include "stages/dunmarro/stage_data.h"

namespace {

// Steps the course's tasks and sprites by hand and checks modes, offsets, scores and lifetimes
// against worked-out numbers. One RunTaskList(3) stands for one frame, so a count of passes is a
// count of frames. DunmarroTest moves the player between passes to bring him in or out of an
// object's reach, and reads the result from the task's work, its children or ResultPoints.
// SandSprayTest runs no tasks: it takes one sprite from the pool and calls its update directly.
// Both fixtures set the level and bind the stage data before a test makes anything.
constexpr CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
// High enough above the course that no proximity test can find the player. A test starts from here
// and moves him in when it wants a reaction.
const Vec3 kFarAway{0.0f, 90000.0f, 0.0f};

// Gives the player a one-sphere body and the objects a camera at the origin. Level, data, body and
// position are set in that order, because standAt writes into the collision entry that
// InitCollision makes.
class DunmarroTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Dunmarro;
        BindDunmarroStageData();
        InitCollision(player_, &kBody, 1, 0);
        standAt(kFarAway);
        // Tests compare the total itself with 0 and 10, so it can't carry over from the test
        // before.
        ResultPoints = 0;
        // The camera looks on at the origin, so the placed objects stay in range.
        camera_ = TaskWork{};
        CameraView = &camera_;
    }
    void TearDown() override {
        // camera_ is a member of this fixture, so the global must let go of it before the fixture
        // goes.
        CameraView = nullptr;
        // Tasks end while the base fixture is still up; its TearDown comes last.
        DestroyAllTasks();
        FreeAllDynamicObjects();
        StageObjectTest::TearDown();
    }
    // FindPlayerInSphere reads the player's first collision centre.
    void standAt(const Vec3& p) {
        player_->work->position = p;
        // Written by hand along with the position: a lone RunTaskList(3) is all that runs between
        // a move and the next check.
        player_->work->collision->entries[0].centre = p;
    }
    static int childrenOf(Task* parent, TaskFunc exec) {
        int n = 0;
        for (Task* c = parent->firstChild; c != nullptr; c = c->next) n += c->exec == exec ? 1 : 0;
        return n;
    }
    static Task* childOf(Task* parent, TaskFunc exec) {
        for (Task* c = parent->firstChild; c != nullptr; c = c->next) {
            if (c->exec == exec) return c;
        }
        return nullptr;
    }
    // Position and parameters are filled in before the first pass, because the main routine reads
    // them there. What scale means depends on the object: rest height and travel for a pillar,
    // size in x for the frog.
    static Task* placed(TaskFunc main, const Vec3& at, const Vec3& params) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, main);
        t->work->position = at;
        t->work->scale = params;
        return t;
    }
    TaskWork camera_{};
    // Returns what one gate added, not the total, so a run of gates can be checked one by one.
    uint32_t gatePass() {
        const uint32_t before = ResultPoints;
        AddTrickChainPoints();
        return ResultPoints - before;
    }
};

TEST_F(DunmarroTest, TrickChainGrowsByTenUpToFiftyAndBreaksAfter180Frames) {
    // Must come before the manager is made, since making it also makes the chain.
    EXPECT_EQ(gatePass(), 10u) << "without the chain a gate gives 10";
    Task* manager = CreateDunmarroManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(TrickChain, nullptr);
    ASSERT_EQ(TrickChain->parent, manager);

    const auto wait = [](int frames) {
        for (int i = 0; i < frames; ++i) RunTaskList(3);
    };
    // Each gate pays ten times the chain's length, and each wait uses the full 180 frames allowed.
    // The wait after the 50-point gate still holds, so the next gate pays 60.
    for (uint32_t expected : {10u, 20u, 30u, 40u, 50u}) {
        EXPECT_EQ(gatePass(), expected);
        wait(180); // the chain holds for 180 frames
    }
    EXPECT_EQ(gatePass(), 60u);
    wait(181);
    EXPECT_EQ(gatePass(), 10u) << "a pause longer than 180 frames breaks the chain";
    // The broken chain restarted at 1 with the gate above. Sixty more gates would take it to 61,
    // but it stops at 50, and 50 x 10 = 500.
    for (int i = 0; i < 60; ++i) gatePass();
    EXPECT_EQ(gatePass(), 500u) << "the chain stops at 50";

    // The chain lives under the manager: a level change ends both, and gates
    // give 10 again.
    CurrentLevel = Level::Tidemarl;
    wait(2);
    EXPECT_EQ(DunmarroManager, nullptr);
    EXPECT_EQ(TrickChain, nullptr);
    EXPECT_EQ(gatePass(), 10u);
}

TEST_F(DunmarroTest, FieldOfViewWidensWithForwardSpeed) {
    struct Case { float speed; int32_t fov; };
    const Case cases[] = {
        {0.0f, 12743},
        {7.82f, 12743 + 5461},
        {20.0f, 12743 + 5461},
        {7.82f / 4.0f, static_cast<int32_t>(0.5f * 5461.0f + 12743.0f)},
    };
    // The view widens by up to 5461 at speed 7.82 and no further, so 20 gives the same 18204. It
    // is not linear: a quarter of that speed already gives half the widening, 15473. The tolerance
    // of 1 allows for rounding to an integer.
    for (const Case& c : cases) EXPECT_NEAR(DunmarroFieldOfViewFor(c.speed), c.fov, 1) << c.speed;
    EXPECT_LT(DunmarroFieldOfViewFor(-1.0f), 12743) << "riding backwards narrows the view";
}

TEST_F(DunmarroTest, PillarTravelsItsSetDistanceTwoUnitsAFrame) {
    struct Case { TaskFunc main; float travel; std::vector<float> offsets; bool cloud; };
    const Case cases[] = {
        {PillarSMain, 6.0f, {2, 4, 6}, false},
        {PillarMMain, 5.0f, {2, 4, 5}, false},
        {PillarLMain, -30.0f, {-2, -4, -6, -8, -10, -12, -14, -16, -18, -20, -22, -24, -26, -28, -30}, true},
    };
    for (const Case& c : cases) {
        const float rest = 50.0f;
        // The pivot is at height 0, so the set-up pass should lift the pillar to 50.
        Task* t = placed(c.main, {100.0f, 0.0f, 0.0f}, {rest, c.travel, 0.0f});
        RunTaskList(3); // the main routine sets the pillar up
        ASSERT_NE(GetDescriptorWork(t), nullptr);
        auto* w = static_cast<PillarWork*>(GetDescriptorWork(t));
        EXPECT_FLOAT_EQ(t->work->position.y, rest) << "the pillar stands its rest height above the pivot";
        RunTaskList(3);
        EXPECT_EQ(w->mode, kPillarWaiting) << "nobody near";
        standAt({100.0f, 0.0f, 700.0f});
        // This pass only switches the mode and, for a long travel, raises the cloud. The offset
        // first changes on the next pass.
        RunTaskList(3);
        EXPECT_EQ(w->mode, kPillarMoving);
        EXPECT_EQ(childrenOf(t, SandCloudExec), c.cloud ? 1 : 0) << "a short move raises no sand";
        float before = 0.0f;
        // The last step is cut short to land on the travel exactly: with 5 the offsets are 2, 4,
        // 5, so the rider is carried 2, 2 and then 1.
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            RunTaskList(3);
            EXPECT_FLOAT_EQ(w->offset, c.offsets[i]) << c.travel << " frame " << i;
            EXPECT_FLOAT_EQ(t->work->position.y, rest + c.offsets[i]);
            const float dy = c.offsets[i] - before;
            EXPECT_FLOAT_EQ(t->extWork->Carry(0).displacement.y, dy) << "a rider moves with the pillar";
            before = c.offsets[i];
        }
        EXPECT_EQ(w->mode, kPillarDone);
        EXPECT_EQ(w->done, 1);
        RunTaskList(3);
        EXPECT_FLOAT_EQ(w->offset, c.travel) << "it moves once and stays";
        EXPECT_FLOAT_EQ(t->extWork->Carry(0).displacement.y, 0.0f);
        DestroyTask(t);
        // The next case expects its pillar to wait, so the player has to leave first.
        standAt(kFarAway);
    }
}

TEST_F(DunmarroTest, SandCloudFadesInHoldsAndFadesOutAfterItsOwnerIsDone) {
    Task* owner = CreateTask(kTaskWork, 3, NullFunction);
    // The cloud gets the address of this flag, not its value. Setting it to 1 later is how the
    // owner tells the ring to fade, so it must outlive the ring.
    uint8_t done = 0;
    const Vec3 at{1, 2, 3};
    const int32_t turn[3] = {0, 0, 0};
    const SandCloudArgs args = {&at, turn, &PillarSandCloud, &done};
    Task* ring = CreateSandCloud(owner, &args);
    ASSERT_NE(ring, nullptr);
    auto* w = static_cast<SandCloudWork*>(GetDescriptorWork(ring));
    int fadeIn = 0;
    // The frame limit ends the loop if the mode never changes, and the count check below then
    // fails.
    while (w->mode == 0 && fadeIn < 60) {
        RunChildTasks(owner);
        ++fadeIn;
    }
    EXPECT_NEAR(fadeIn, 50, 1) << "full after about 50 frames of +0.02";
    for (int i = 0; i < 100; ++i) RunChildTasks(owner);
    EXPECT_EQ(w->mode, 1) << "it holds while its owner moves";
    done = 1;
    RunChildTasks(owner);
    EXPECT_EQ(w->mode, 2);
    int fadeOut = 0;
    // Watches the owner's child list and not w, because the ring's work goes when the ring frees
    // itself.
    while (owner->firstChild != nullptr && fadeOut < 200) {
        RunChildTasks(owner);
        ++fadeOut;
    }
    EXPECT_NEAR(fadeOut, 102, 2) << "100 frames of -0.01, then the ring frees itself";
}

TEST_F(DunmarroTest, ScoreGateScoresOnceThroughTheChain) {
    Task* t = placed(SandGateMain, {0.0f, 0.0f, 0.0f}, {0, 0, 0});
    RunTaskList(3);
    EXPECT_EQ(ResultPoints, 0u);
    for (int pass = 0; pass < 2; ++pass) {
        // Set again on each round, since no collision pass runs here to report a hit.
        t->work->collision->flags |= 0x0001; // the board hit it
        RunTaskList(3);
    }
    EXPECT_EQ(ResultPoints, 10u) << "a second pass through a gate gives nothing";
}

TEST_F(DunmarroTest, SnakeSegmentsLeaveNineteenFramesApartAndEndAtThePathsEnd) {
    Task* manager = CreateDunmarroManager();
    ASSERT_NE(manager, nullptr);
    Task* snake = nullptr;
    for (Task* c = manager->firstChild; c != nullptr; c = c->next) {
        const auto* w = c->exec == SandSnakeExec ? static_cast<SandSnakeWork*>(GetDescriptorWork(c)) : nullptr;
        // The manager may have several snakes as children; the record's address picks the one
        // whose path is measured below.
        if (w != nullptr && w->record == &SandSnakeRecords[0]) snake = c;
    }
    ASSERT_NE(snake, nullptr);
    // The path has 199 points, 0 to 198, so 99 is the middle one, from which the snake measures
    // the player's distance.
    const Vec3 middle = SandSnakeRecords[0].points[99];
    standAt({middle.x, middle.y, middle.z + 1500.0f});
    RunTaskList(3);
    EXPECT_EQ(snake->firstChild, nullptr) << "1500 from its middle starts nothing";

    standAt({middle.x, middle.y, middle.z + 1200.0f - 1.0f});
    std::vector<int> created;
    int segments = 0, firstGone = -1;
    // 260 frames cover the head's whole life of 198, yet end before the fifth segment, 76 frames
    // behind, is done at 274. The snake therefore still has children for the removal check at the
    // end.
    for (int frame = 0; frame < 260; ++frame) {
        RunTaskList(3);
        const int now = childrenOf(snake, SnakeSegmentExec);
        if (now > segments) created.push_back(frame);
        if (firstGone < 0 && !created.empty() && now < segments) firstGone = frame;
        segments = now;
    }
    ASSERT_GE(created.size(), 5u);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(created[i] - created[i - 1], 19) << "segment " << i;
    // Four gaps of 19 frames.
    EXPECT_EQ(created[4] - created[0], 76) << "the tail follows the head by 76 frames";
    // Drawn at points 0 .. 198, one a frame, and freed after drawing the last.
    EXPECT_EQ(firstGone - created[0], 198) << "a segment lives one frame per path point";
    EXPECT_GT(childrenOf(snake, SandCloudExec), 0) << "the snake threw up sand on its way";

    standAt({middle.x, middle.y, middle.z + 2500.0f});
    RunTaskList(3);
    EXPECT_EQ(snake->firstChild, nullptr) << "leaving the snake removes its segments and clouds at once";
}

TEST_F(DunmarroTest, FrogTouchedByPlayer0ClearsTheRun) {
    Task* frog = placed(SandFrogExec, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    RunTaskList(3);
    // Allowed explicitly, so that finding it forbidden later can only come from the touch.
    EnablePause();
    // With size 1 the radius is 28: 28.1 is just outside and 27.9 just inside.
    standAt({0.0f, 28.1f, 0.0f});
    RunTaskList(3);
    EXPECT_NE(frog->work->mode, kSandFrogTouched) << "the touch radius is (1 + 1) x 14";
    EXPECT_TRUE(IsPauseAllowed());
    standAt({0.0f, 27.9f, 0.0f});
    RunTaskList(3);
    EXPECT_EQ(frog->work->mode, kSandFrogTouched);
    EXPECT_FALSE(IsPauseAllowed()) << "the stage clear ran";
}

// The ramp is land the board rides up: its first pass registers a copy of
// the ramp model where it stands, and marks itself for the ramp jump.
TEST_F(DunmarroTest, SandRampBecomesLandCollisionOfTheRampModel) {
    const Vec3 at{120.0f, -40.0f, 300.0f};
    Task* ramp = placed(SandJumpExec, at, {});
    RunTaskList(3);
    EXPECT_EQ(ramp->work->spareByteA, 9) << "byte 2 starts the riders' ramp jump";
    ASSERT_EQ(DynamicCollisionList.count, 1);
    const DynamicCollisionEntry& e = DynamicCollisionList.entries[0];
    EXPECT_EQ(e.owner, ramp);
    ASSERT_NE(e.object, nullptr);
    ASSERT_NE(DunmarroModels.ramp, nullptr);
    // Compares the model pointers: the registered node is placed on its own but shares the ramp's
    // geometry.
    EXPECT_EQ(e.object->model, DunmarroModels.ramp->model) << "the node copies the ramp's model";
    EXPECT_EQ(e.object->position.x, at.x);
    EXPECT_EQ(e.object->position.z, at.z);
}

} // namespace

namespace {

// Sets up the sprite pool and then the stage's sprite groups, from which a spray sprite is drawn.
class SandSprayTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Dunmarro;
        BindDunmarroStageData();
        InitSpritePool(SpritePool, kSpritePoolSize);
        CreateStageSpriteGroups();
    }
    void TearDown() override {
        ResetSpritePool();
        // The groups lived in this test's heap: the next test must not use them.
        for (SpriteGroupListEntry& g : SpriteFxGroupEntries) g.group = nullptr;
        // The stage's list ends with a null pointer, which stops the loop.
        for (SpriteGroupListEntry* const* g = DunmarroSpriteGroups; *g != nullptr; ++g) (*g)->group = nullptr;
        StageObjectTest::TearDown();
    }
};

// A spray sprite plays its eight frames once at the emitter's frame step,
// drifting with drag and gravity, then goes back to the pool.
TEST_F(SandSprayTest, SpritePlaysEightFramesThenEnds) {
    // Drag 0.5 and gravity -0.25 give exact results after one update: x = 10 + 4 x 0.5 = 12, y =
    // 20 + 2 x 0.5 - 0.25 = 20.75, and the scale grows from 1 to 1.5.
    SandSprayEmitter e = {1.0f, 0.5f, 1.0f, 0.5f, -0.25f, {10, 20, 30}, {4, 2, 8}, 1, 1, 1, 1};
    const uint32_t free = SpriteFreeCount;
    SpawnSandSpray(&e);
    ASSERT_EQ(SpriteFreeCount, free - 1) << "one sprite from the sand-spray group";
    SpriteNode* n = nullptr;
    for (SpriteNode& s : SpritePool) {
        // The update routine identifies the new sprite among the pool's nodes.
        if (s.update == SandSprayExec) n = &s;
    }
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->position.x, 10.0f);
    // The starting frame varies between 0 and just under 4, so the expected length is worked out
    // from it.
    const float start = SandSprayFrameCounter(n);
    EXPECT_GE(start, 0.0f);
    EXPECT_LT(start, 4.0f);
    SandSprayExec(n, nullptr);
    EXPECT_FLOAT_EQ(n->position.x, 10.0f + 4.0f * 0.5f) << "vx x (1 - drag)";
    EXPECT_FLOAT_EQ(n->position.y, 20.0f + 2.0f * 0.5f - 0.25f) << "vy x (1 - drag) + gravity";
    EXPECT_FLOAT_EQ(n->scale, 1.5f);
    // Starts at 1 for the update already made above.
    int updates = 1;
    while (n->update == SandSprayExec && updates < 20) {
        SandSprayExec(n, nullptr);
        ++updates;
    }
    // The node belongs to the SpritePool array, so its fields can still be read after the sprite
    // has ended.
    EXPECT_EQ(n->update, nullptr) << "the sprite ends";
    EXPECT_EQ(n->frame, kSandSprayFrames - 1) << "held at its last frame";
    // A start of 2.6 gives 8 - 2 + 1 = 7 updates, and a start below 1 gives 9.
    EXPECT_EQ(updates, 8 - static_cast<int>(start) + 1) << "one frame a step from where it began, then the end";
}

} // namespace

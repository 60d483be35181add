// Pier sections smashed by the chasing sea creature.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/object_system.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_table.h"
#include "platform/kv/model.h"
#include "player/player_slots.h"
#include "stages/tidemarl/pier.h"
#include "stages/tidemarl/sea_creature.h"
#include "stages/tidemarl/stage_data.h"
#include "ground_drop.h"
#include "stage_object_fixture.h"
#include "tidemarl_binding.h"

namespace {

// Runs pier tasks by hand against a sea creature placed in the shared SeaCreature state. The
// fixture clears that state, the sound counter and PierData, then lists four plank nodes for the
// pier to break into. Pier makes a task and runs it once as set-up, CreatureAt puts the head in or
// out of reach, and the next exec decides whether the pier breaks. PierLandTest instead binds the
// stage's own data and drops a ball on the deck.
class PierTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        ClearSeaCreatureState();
        PierCrashSoundCounter = 0;
        player_->work->position = {0.0f, 200.0f, 0.0f}; // near enough to keep the piers, too far to stand on them
        creature_ = CreateTask(kTaskWork, 3, NullFunction);
        PierData = {}; // the stage's own models, if bound, would add planks
        for (int i = 0; i < 4; ++i) {
            planks_[i].position = {0.0f, 5.0f, 10.0f * i};
            PierData.pieces[0][i] = &planks_[i];
        }
    }
    void TearDown() override {
        ClearSeaCreatureState();
        PierData = {};
        StageObjectTest::TearDown();
    }
    static Task* Pier(float x, float z) {
        Task* t = CreateTask(kTaskWork, 3, PierMain);
        t->work->position = {x, 0.0f, z};
        t->exec(t);
        return t;
    }
    void CreatureAt(float x, float y, float z) {
        SeaCreature.task = creature_;
        SeaCreature.head = {x, y, z};
        // The course matters as well as the head: the planks' sideways throw is taken from this +z
        // velocity, so a zero here would leave it without a direction.
        SeaCreature.velocity = {0.0f, 0.0f, 5.0f};
    }
    static int Children(const Task* t) {
        int n = 0;
        for (Task* c = t->firstChild; c != nullptr; c = c->next) ++n;
        return n;
    }
    Task* creature_ = nullptr;
    ObjectNode planks_[4]{};
};

TEST_F(PierTest, TheCreatureBreaksAPierOnlyWithinSeventyFive) {
    Task* pier = Pier(0.0f, 0.0f);
    CreatureAt(0.0f, 75.0f, 0.0f); // the distance is measured in 3D
    pier->exec(pier);
    EXPECT_EQ(pier->work->mode, kPierStanding);
    CreatureAt(0.0f, 74.9f, 0.0f);
    pier->exec(pier);
    EXPECT_EQ(pier->work->mode, kPierBroken);
    EXPECT_EQ(pier->work->flags & 0x0100, 0) << "no longer solid";
    EXPECT_EQ(Children(pier), 4) << "every plank flies (the whole deck is not in the list)";
    EXPECT_EQ(pier->display, nullptr);
    // The broken pier keeps its planks for 300 further runs, and the run after those takes them
    // away and ends in kPierGone.
    for (int i = 0; i < 300; ++i) pier->exec(pier);
    EXPECT_EQ(Children(pier), 4);
    pier->exec(pier);
    EXPECT_EQ(pier->work->mode, kPierGone);
    EXPECT_EQ(Children(pier), 0);
}

TEST_F(PierTest, OnlyEveryThirdPierBrokenTogetherSounds) {
    std::vector<Task*> piers;
    // The piers stand at x 0, 10, 20 and 30, so a head at x 15 is at most 15 away and all of them
    // break on their next run.
    for (int i = 0; i < 4; ++i) piers.push_back(Pier(10.0f * i, 0.0f));
    CreatureAt(15.0f, 0.0f, 0.0f);
    // A break at counter 0 sounds and sets it to 2, and a quiet break counts it down by one: 0 to
    // 2, then 1, 0, and 2 again.
    const int32_t counterAfter[] = {2, 1, 0, 2}; // the first sounds, the next two are quiet, the fourth sounds
    for (int i = 0; i < 4; ++i) {
        piers[i]->exec(piers[i]);
        ASSERT_EQ(piers[i]->work->mode, kPierBroken);
        EXPECT_EQ(PierCrashSoundCounter, counterAfter[i]) << i;
    }
}

TEST_F(PierTest, PlanksFlyFallAndSinkAway) {
    Task* pier = Pier(0.0f, 0.0f);
    CreatureAt(-40.0f, 0.0f, 0.0f);
    pier->exec(pier);
    ASSERT_EQ(pier->work->mode, kPierBroken);
    // A head at -x flings the planks towards +x (sideways from a +z course, then away from the head).
    EXPECT_GT(pier->work->scale.x, 0.0f);
    // 250 runs stay below the 300 for which a broken pier keeps its planks, so there are still
    // children to look at.
    for (int i = 0; i < 250; ++i) pier->exec(pier);
    for (Task* c = pier->firstChild; c != nullptr; c = c->next) {
        EXPECT_EQ(c->work->mode, kPlankHidden);
        EXPECT_LT(c->work->position.y, -1.5f);
        EXPECT_GE(c->work->position.x, 0.0f);
    }
}

// A pier of the stage's own data holds a player on its deck.
class PierLandTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        binding_.emplace();
        ResetLandState();
        ResetGroundCollisionCache();
        ResetGroundGatherRadius();
        camera_.position = {0.0f, 50.0f, 100.0f};
        CameraView = &camera_;
        ClearSeaCreatureState();
    }
    // Tasks go first, so none is left when the stage data is unbound. CameraView points at a
    // member of this fixture and must be cleared before the fixture is gone.
    void TearDown() override {
        DestroyAllTasks();
        ResetLandState();
        CameraView = nullptr;
        binding_.reset();
        StageObjectTest::TearDown();
    }
    TaskWork camera_{};
    std::optional<TidemarlBinding> binding_;
};

TEST_F(PierLandTest, APlayerStandsOnTheStagesPierDeck) {
    // The player's body, whose first shape's centre the pier reads as where the player is.
    static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
    InitCollision(player_, &body, 1, 0);
    player_->work->position = {30.0f, 4.0f, 10.0f};
    // The centre is set by hand because this test runs no collision check pass that could bring
    // the shape to the player.
    player_->work->collision->entries[0].centre = player_->work->position;
    Task* pier = CreateTask(kTaskWork, 3, PierMain);
    pier->work->position = {0.0f, 0.0f, 0.0f};
    RunTaskList(3);
    RunTaskList(3);
    UpdateGroundCollisionCache();
    SphereSweepRecord s;
    // The ball starts at height 40 with radius 5. Resting on a deck whose top is at 4, its centre
    // must come to 4 + 5 = 9, and the upright normal shows it lies on the flat top and not against
    // an edge.
    ASSERT_GE(DropBall({30.0f, 40.0f, 10.0f}, 5.0f, 60.0f, s), 1);
    EXPECT_NEAR(s.rest.y, 4.0f + 5.0f, 0.01f) << "on the deck's top";
    EXPECT_FLOAT_EQ(s.orientedNormal.y, 1.0f);
}

} // namespace

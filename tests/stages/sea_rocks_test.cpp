// Rocks in the sea knocked over by the chasing creature, and the arch on two of them.
#include <gtest/gtest.h>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "platform/kv/model.h"
#include "player/player_slots.h"
#include "stages/tidemarl/sea_creature.h"
#include "stages/tidemarl/sea_rocks.h"
#include "stage_object_fixture.h"

namespace {

class SeaRockTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        ClearSeaCreatureState();
        creature_ = CreateTask(kTaskWork, 3, NullFunction);
        SeaRockData = {}; // the stage's own models, if bound, would add pieces
        // Pieces to throw: kind 0 breaks into three here.
        for (int i = 0; i < 3; ++i) {
            pieces_[i].position = {10.0f * (i - 1), 30.0f, 0.0f};
            SeaRockData.pieces[0][i] = &pieces_[i];
        }
    }
    void TearDown() override {
        ClearSeaCreatureState();
        SeaRockData = {};
        StageObjectTest::TearDown();
    }
    // The creature passes with its head at (x, z), moving along +z.
    void CreatureAt(float x, float z) {
        SeaCreature.task = creature_;
        SeaCreature.head = {x, 0.0f, z};
        SeaCreature.velocity = {0.0f, 0.0f, 5.0f};
    }
    static Task* Rock(float x, float z, int kind = 0) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork, 3, BigRockMain);
        t->work->position = {x, 0.0f, z};
        t->work->scale.y = static_cast<float>(kind);
        return t;
    }
    static int Children(const Task* t) {
        int n = 0;
        for (Task* c = t->firstChild; c != nullptr; c = c->next) ++n;
        return n;
    }
    Task* creature_ = nullptr;
    ObjectNode pieces_[3]{};
};

TEST_F(SeaRockTest, OnlyACreatureCloserThanSeventyKnocksARock) {
    Task* rock = Rock(100.0f, 0.0f);
    RunTaskList(3);
    CreatureAt(30.0f, 0.0f); // exactly 70 away
    RunTaskList(3);
    EXPECT_EQ(rock->work->mode, kRockStanding);
    CreatureAt(31.0f, 0.0f);
    RunTaskList(3);
    EXPECT_EQ(rock->work->mode, kRockToppling);
}

TEST_F(SeaRockTest, RocksOnEitherSideFallAwayFromTheCourse) {
    Task* left = Rock(-30.0f, 0.0f);
    Task* right = Rock(30.0f, 0.0f);
    RunTaskList(3);
    CreatureAt(0.0f, 0.0f);
    RunTaskList(3);
    ASSERT_EQ(left->work->mode, kRockToppling);
    ASSERT_EQ(right->work->mode, kRockToppling);
    // Moving along +z, a rock at -x drifts to -x and one at +x to +x.
    EXPECT_LT(GetRockMotion(left)->driftX, 0.0f);
    EXPECT_GT(GetRockMotion(right)->driftX, 0.0f);
    // 5 parts sideways, 2 parts away from the head (here the same way), times 0.01.
    EXPECT_FLOAT_EQ(GetRockMotion(right)->driftX, 0.07f);
    EXPECT_FLOAT_EQ(GetRockMotion(right)->driftZ, 0.0f);
}

TEST_F(SeaRockTest, ABrokenRockThrowsItsPiecesAndDropsThemAfter400Frames) {
    Task* rock = Rock(50.0f, 0.0f);
    RunTaskList(3);
    CreatureAt(0.0f, 0.0f);
    int frames = 0;
    while (rock->work->mode != kRockBroken && frames < 200) {
        RunTaskList(3);
        ++frames;
    }
    ASSERT_EQ(rock->work->mode, kRockBroken);
    EXPECT_EQ(Children(rock), 3);
    EXPECT_EQ(rock->display, nullptr) << "the whole rock is no longer drawn";
    for (int i = 0; i < 400; ++i) RunTaskList(3);
    EXPECT_EQ(rock->work->mode, kRockBroken);
    EXPECT_EQ(Children(rock), 3);
    RunTaskList(3);
    RunTaskList(3);
    EXPECT_EQ(rock->work->mode, kRockGone);
    EXPECT_EQ(Children(rock), 0);
}

TEST_F(SeaRockTest, TheArchBreaksWhenAPillarFalls) {
    Task* arch = CreateTask(kTaskWork, 3, ArchRockInit);
    arch->work->position = {0.0f, 0.0f, 0.0f};
    RunTaskList(3);
    RunTaskList(3);
    ASSERT_EQ(Children(arch), 2);
    CreatureAt(73.0f, -40.0f); // next to the kind-0 pillar at (0, 73) turned by yaw 0: (0, 0, 73)
    SeaCreature.head = {0.0f, 0.0f, 40.0f};
    RunTaskList(3);
    RunTaskList(3);
    EXPECT_EQ(arch->work->mode, kArchBreaking);
    for (int i = 0; i < 9; ++i) RunTaskList(3);
    EXPECT_EQ(arch->work->mode, kArchBroken);
    EXPECT_EQ(Children(arch), 2 + 7);
}

} // namespace

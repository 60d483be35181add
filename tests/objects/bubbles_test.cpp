// Finding the floor and the surface, the bubble emitter's pool and the air
// bubbles a player breathes from, over a small land of a floor and a water
// surface.
#include <gtest/gtest.h>

#include "core/game_random.h"
#include "core/frame.h"
#include "objects/common/bubbles.h"
#include "object_fixture.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "stages/steamvault/steamvault_water.h"
#include "tests/player/land_fixture.h"

namespace {

using objtest::ObjectTest;

constexpr float kSurface = 40.0f;

class BubbleTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // The game heap was rebuilt under the land world's cache.
        ResetLandState();
        ResetGroundCollisionCache();
        ResetGroundGatherRadius();
        CameraView = &camera_; // the cache gathers only with a camera
        ResetCollisionLists();
        LogicPassesLeft = 0;
        crt_srand(kGameRandomSeed);
    }
    void TearDown() override {
        ObjectTest::TearDown();
        CameraView = nullptr;
        DynamicCollisionList.count = 0;
    }
    // A floor at 0 and the water surface at 40 under a 100-unit square.
    void FloorAndWater() {
        b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0)), kLandSolid);
        b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, kSurface)), kLandWater);
        world_.Use(b_.Table());
    }
    // The end of a logic pass as the game core runs it.
    void Pass() {
        RunAllTasks();
        RunCollisionChecks();
        world_.Update();
    }
    Task* Spawn(TaskFunc main, Vec3 at, Vec3 scale) {
        Task* t = CreateTask(kTaskWork, 3, main);
        t->work->position = at;
        t->work->scale = scale;
        return t;
    }
    void DropPlayer0() {
        FreeTask(player0);
        PlayerTasks[0] = nullptr;
        PlayerTaskWorks[0] = nullptr;
    }
    static int TasksInList(int level) {
        int n = 0;
        for (Task* t = TaskListHeads[level]; t != nullptr; t = t->next) ++n;
        return n;
    }

    TaskWork camera_{};
    LandWorld world_;
    LandBuilder b_;
};

TEST_F(BubbleTest, CeilingAndFloorAreTheNearestSurfacesAboveAndBelow) {
    FloorAndWater();
    PlacePlayer0(0, 10, 0);
    world_.Update();
    struct Case {
        float y;
        uint32_t mask;
        float above, below;
    };
    const Case cases[] = {
        {10.0f, 0x6, kSurface, 0.0f},
        {50.0f, 0x4, 1000000.0f, kSurface},  // above the water: nothing over it
        {-10.0f, 0x2, 0.0f, -1000000.0f},    // under the floor: the floor is above
    };
    for (const Case& c : cases) {
        float above = 7.0f, below = 7.0f;
        EXPECT_EQ(FindCeilingAndFloor(&above, &below, 3, c.y, 3), c.mask) << c.y;
        EXPECT_EQ(above, c.above) << c.y;
        EXPECT_EQ(below, c.below) << c.y;
        EXPECT_EQ(FindCeilingAndFloor(nullptr, nullptr, 3, c.y, 3), c.mask) << c.y;
    }
    // Outside the pieces nothing is found.
    EXPECT_EQ(FindCeilingAndFloor(nullptr, nullptr, 300, 10, 300), 0u);
}

TEST_F(BubbleTest, EmitterFillsItsPoolOnlyWhereFloorAndSurfaceAreFound) {
    struct Case {
        float poolSize;
        bool land;
        uint16_t live;
    };
    const Case cases[] = {
        {3.0f, true, 3},           // frequency 10: the pool runs dry at once
        {3.9f, true, 3},           // the size is truncated
        {0.5f, true, kNoBubblePool}, // no pool at all
        {3.0f, false, 0},          // nothing above or below: no bubbles
    };
    for (const Case& c : cases) {
        if (c.land) FloorAndWater();
        PlacePlayer0(0, 10, 120); // in range, far from the bubbles
        world_.Update();
        Task* e = Spawn(BubbleEmitterMain, {0, 10, 0}, {5.0f, 10.0f, c.poolSize});
        Pass();
        ASSERT_EQ(e->exec, BubbleEmitterExec);
        EXPECT_EQ(e->work->scale.z, c.poolSize >= 0.99f ? 0.0f : c.poolSize);
        Pass();
        EXPECT_EQ(e->work->spareWord, c.live) << c.poolSize << " " << c.land;
        for (const BubbleNode* n = FirstLiveBubble(e); n != nullptr; n = n->next) {
            EXPECT_EQ(n->surface, kSurface);
            EXPECT_GT(n->y, 0.0f);         // started at the floor, risen once
            EXPECT_LE(n->y, 0.8f);
            EXPECT_LE(std::fabs(n->centreX), 5.0f);
        }
        FreeTask(e);
        DropPlayer0();
        Pass();
        world_.Use(nullptr);
    }
}

TEST_F(BubbleTest, SmallBubblesPopOnAPlayerAndAtTheSurfaceWithoutGivingAir) {
    FloorAndWater();
    TaskWork* p0 = PlacePlayer0(0, 10, 120);
    world_.Update();
    Task* e = Spawn(BubbleEmitterMain, {0, 10, 0}, {0.0f, 1.0f, 1.0f});
    Pass();
    Pass();
    ASSERT_EQ(e->work->spareWord, 1);
    const BubbleNode* n = FirstLiveBubble(e);
    e->work->scale.y = 0.0f; // no new ones
    p0->position = {n->x, n->y, n->z};
    Pass();
    EXPECT_EQ(e->work->spareWord, 0);
    EXPECT_EQ(p0->subMode, 0);

    p0->position = {0, 10, 120};
    e->work->scale.y = 1.0f;
    Pass();
    e->work->scale.y = 0.0f;
    ASSERT_EQ(e->work->spareWord, 1);
    int passes = 0;
    while (e->work->spareWord != 0 && passes < 200) {
        Pass();
        ++passes;
    }
    EXPECT_EQ(e->work->spareWord, 0);
    EXPECT_GE(passes, 40);  // at most 0.8 a pass over 40 units
    EXPECT_LE(passes, 126); // at least 0.32 a pass
}

TEST_F(BubbleTest, AirBubbleComesEvery601PassesAndATouchRequestsAir) {
    FloorAndWater();
    TaskWork* p0 = PlacePlayer0(0, 10, 100);
    world_.Update();
    Task* s = Spawn(OBubbleSetup, {0, 2, 0}, {0.0f, 5.0f, 0.0f});
    Pass();
    ASSERT_EQ(s->exec, InitCollisionSearchObject);
    EXPECT_EQ(s->work->objectFloat, kSurface);
    Pass();
    Task* bubble = s->firstChild;
    ASSERT_NE(bubble, nullptr); // the first one at once
    Pass();
    ASSERT_NE(bubble->work->collision, nullptr);
    EXPECT_EQ(bubble->work->rotation.z, kBubbleLife - 1);

    // A player body over the bubble.
    static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
    ASSERT_NE(InitCollision(player0, &body, 1, 0), 0u);
    player0->exec = [](Task* t) { RegisterCollision(t->work); };
    p0->position = bubble->work->position;
    Pass(); // the check pass finds the touch
    Pass(); // the bubble reads it
    EXPECT_EQ(p0->subMode, kRequestTakeAir);
    EXPECT_NE(p0->flags & 0x1000, 0);
    EXPECT_EQ(bubble->exec, DestroyTask);
    EXPECT_EQ(TasksInList(6), 1); // the burst

    // The next bubble 601 passes after the first, made on the fifth pass
    // since the first one's.
    p0->position = {0, 10, 100};
    int since = 3;
    while (since < 700 && s->work->spareWord != 0) {
        Pass();
        ++since;
    }
    EXPECT_EQ(since, 601);
    EXPECT_NE(s->firstChild, nullptr);
}

TEST_F(BubbleTest, UntouchedAirBubbleGrowsRisesAndLeavesTwoRipples) {
    FloorAndWater();
    PlacePlayer0(0, 10, 100);
    world_.Update();
    Task* s = Spawn(OBubbleSetup, {0, 2, 0}, {0.0f, 5.0f, 0.0f});
    Pass();
    Pass();
    Task* bubble = s->firstChild;
    ASSERT_NE(bubble, nullptr);
    int passes = 0;
    float lastSize = 0.0f;
    while (bubble->exec != DestroyTask && passes < 600) {
        Pass();
        ++passes;
        const CollisionEntry* e = GetCollisionEntry(bubble->work, 0);
        if (e != nullptr) {
            EXPECT_EQ(e->a, bubble->work->scale.x);
        }
        EXPECT_GE(bubble->work->scale.x, lastSize);
        lastSize = bubble->work->scale.x;
        if (bubble->work->position.y > 12.5f) {
            EXPECT_TRUE(bubble->exec == AirBubbleExec || bubble->exec == DestroyTask); // grown
        }
    }
    ASSERT_EQ(bubble->exec, DestroyTask);
    EXPECT_EQ(bubble->work->position.y, kSurface); // set onto the surface
    EXPECT_EQ(TasksInList(6), 1);
    for (int i = 0; i < 15; ++i) Pass();
    EXPECT_EQ(TasksInList(6), 2);
    for (int i = 0; i < 40; ++i) Pass();
    EXPECT_EQ(TasksInList(6), 0); // both faded out; no third
}

TEST_F(BubbleTest, DrainedPlantBasinKeepsBothSetUpsWaitingUntilWaterComesBack) {
    // The plant's first act with character 7: emitters and air-bubble spawners
    // low in the basin wait while the water is at -80 or lower.
    struct Case {
        TaskFunc setUp, running;
        Vec3 at;
        bool waits;
    };
    const Case cases[] = {
        {BubbleEmitterMain, BubbleEmitterExec, {600, -60, 0}, true},
        {OBubbleSetup, InitCollisionSearchObject, {600, -60, 0}, true},
        {BubbleEmitterMain, BubbleEmitterExec, {400, -60, 0}, false}, // outside the basin
        {OBubbleSetup, InitCollisionSearchObject, {600, -40, 0}, false},
    };
    const uint16_t character = CurrentCharacter;
    CurrentLevel = 12;
    CurrentAct = 0;
    SetCurrentCharacterOnly(7);
    for (const Case& c : cases) {
        PlacePlayer0(c.at.x, c.at.y, c.at.z + 120);
        SteamvaultWaterHeight = -80.0f;
        Task* t = Spawn(c.setUp, c.at, {5.0f, 0.0f, 2.0f});
        Pass();
        Pass();
        EXPECT_EQ(t->exec, c.waits ? c.setUp : c.running) << c.at.x << "," << c.at.y;
        SteamvaultWaterHeight = -79.0f; // the water rises
        Pass();
        EXPECT_EQ(t->exec, c.running) << c.at.x << "," << c.at.y;
        FreeTask(t);
        DropPlayer0();
        Pass();
    }
    SteamvaultWaterHeight = 0.0f;
    SetCurrentCharacterOnly(character);
}

} // namespace

// The wind valley's own stage data once bound: land slots and packs, floors
// from the start to the whirlwind, the path lists beside the beach's, and
// the object pack list.
#include <gtest/gtest.h>

#include <cstring>

#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/ground_query.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "stages/gusteryn/gusteryn.h"
#include "stages/gusteryn/stage_data.h"
#include "stages/gusteryn/wind_paths.h"
#include "stages/tidemarl/stage_data.h"
#include "player/land/land_table.h"
#include "tests/player/land_fixture.h"

namespace {

class GusterynStageDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = ActPathListTable;
        BindTidemarlStageData();
        BindGusterynStageData();
    }
    void TearDown() override {
        for (int act = 0; act < 3; ++act) {
            ClearLandTableSlot(Level::Tidemarl, act);
            ClearLandTableSlot(Level::Gusteryn, act);
        }
        StageObjectTexTable[Level::Tidemarl] = nullptr;
        StageObjectTexTable[Level::Gusteryn] = nullptr;
        ActPathListTable = savedPaths_;
    }
    static PathData* const* PathsOf(int level, int act) {
        const uint32_t key = static_cast<uint32_t>(level << 8 | act);
        for (const ActPathList* e = ActPathListTable; e->key != 0xFFFF; ++e)
            if (e->key == key) return e->paths;
        return nullptr;
    }
    float FloorAt(LandWorld& world, int act, float x, float y, float z) {
        world.Use(LandTableSlots[Level::Gusteryn * kLandActCount + act]);
        world.PlayerAt({x, y, z});
        world.Update();
        return GetGroundHeightAt(x, y + 30.0f, z, nullptr);
    }
    const ActPathList* savedPaths_ = nullptr;
};

TEST_F(GusterynStageDataTest, EachActHasItsLandWithItsPack) {
    const char* packs[3] = {"GUSTERYN01", "GUSTERYN02", "GUSTERYN03"};
    for (int act = 0; act < 3; ++act) {
        const LandTable* t = LandTableSlots[Level::Gusteryn * kLandActCount + act];
        ASSERT_NE(t, nullptr) << act;
        EXPECT_STREQ(t->texPackName, packs[act]);
        EXPECT_GT(t->entryCount, 0);
    }
    ASSERT_NE(StageObjectTexTable[Level::Gusteryn], nullptr);
    EXPECT_STREQ(StageObjectTexTable[Level::Gusteryn][0].packName, "OBJ_GUSTERYN");
}

TEST_F(GusterynStageDataTest, ActZeroFloorRunsFromTheStartToTheWhirlwind) {
    LandWorld world;
    const StartPositionRecord* r = StartPositionTables[Character::Zibex];
    while (r->level != kLevelListEnd && !(r->level == Level::Gusteryn && r->act == 0)) ++r;
    ASSERT_NE(r->level, kLevelListEnd);
    const float ground = GusterynGrounds[0].centre.y;
    EXPECT_NEAR(FloorAt(world, 0, r->x, r->y, r->z), ground, 0.5f);
    EXPECT_GT(r->y, ground);
    EXPECT_NEAR(FloorAt(world, 0, kWhirlwindAnchor.x, kWhirlwindAnchor.y, kWhirlwindAnchor.z), ground, 0.5f);
    // Act 2's high ground lies above the height that ends act 1.
    EXPECT_GT(GusterynGrounds[2].centre.y, kGusterynAct1ExitHeight);
}

TEST_F(GusterynStageDataTest, PathListsSitBesideTheBeachsAndHoldTheRowsInOrder) {
    ASSERT_NE(PathsOf(Level::Tidemarl, 0), nullptr) << "binding the valley keeps the beach's lists";
    EXPECT_EQ(PathsOf(Level::Gusteryn, 1), nullptr) << "act 1 has no paths";
    int act0 = 0, act2 = 0;
    for (const GusterynPathRow& row : GusterynPathRows) {
        PathData* const* list = PathsOf(Level::Gusteryn, row.act);
        ASSERT_NE(list, nullptr);
        const PathData* p = list[row.act == 0 ? act0++ : act2++];
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pointCount, row.points);
        EXPECT_FLOAT_EQ(p->totalLength, row.length);
        EXPECT_EQ(p->startRoutine, row.start);
        float end = 0.0f;
        ASSERT_TRUE(GetPathDistanceToPoint(p, p->pointCount - 1u, &end));
        EXPECT_NEAR(end, row.length, 0.05f);
    }
    EXPECT_EQ(act0, 1);
    EXPECT_EQ(act2, 6);
    EXPECT_EQ(PathsOf(Level::Gusteryn, 0)[1], nullptr);
    EXPECT_EQ(PathsOf(Level::Gusteryn, 2)[6], nullptr);
    EXPECT_EQ(PathsOf(Level::Gusteryn, 2)[5]->startRoutine, WhirlwindCarryPathExec);
}

} // namespace

// The storage plant's own data once bound: each act's land and pack, the
// floors under the start rows and along the roads the runs take, and the
// act pack groups found by level and act.
#include <gtest/gtest.h>

#include <cstring>

#include "core/bind/bound_tex_packs.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/ground_query.h"
#include "player/land/land_table.h"
#include "stages/steamvault/stage_data.h"
#include "tests/player/land_fixture.h"

namespace {

class SteamvaultStageDataTest : public ::testing::Test {
  protected:
    void SetUp() override { BindSteamvaultStageData(); }
    void TearDown() override {
        for (int act = 0; act < 4; ++act)
            ClearLandTableSlot(Level::Steamvault, act);
        StageObjectTexTable[Level::Steamvault] = nullptr;
    }
    static float FloorAt(LandWorld& world, int act, float x, float y, float z) {
        world.Use(LandTableSlots[Level::Steamvault * kLandActCount + act]);
        world.PlayerAt({x, y, z});
        world.Update();
        return GetGroundHeightAt(x, y + 30.0f, z, nullptr);
    }
    // The bound group of the id, and how many times the table holds it.
    static const TexlistGroup* Group(int16_t id, int* copies = nullptr) {
        const TexlistGroup* found = nullptr;
        int n = 0;
        for (size_t i = 0; i < BoundTexlistGroupSlots; ++i) {
            if (BoundTexlistGroups[i] != nullptr && BoundTexlistGroups[i]->id == id) {
                found = BoundTexlistGroups[i];
                ++n;
            }
        }
        if (copies != nullptr) *copies = n;
        return found;
    }
};

TEST_F(SteamvaultStageDataTest, EachActHasItsLandAndItsPackGroup) {
    const char* land[4] = {"STEAMVAULT01", "STEAMVAULT02", "STEAMVAULT03", "STEAMVAULT04"};
    const int packs[4] = {10, 2, 4, 1};
    const char* first[4] = {"STEAMVAULT1", "STEAMVAULT2", "STEAMVAULT3", "STEAMVAULT4"};
    for (int act = 0; act < 4; ++act) {
        SCOPED_TRACE(act);
        const LandTable* t = LandTableSlots[Level::Steamvault * kLandActCount + act];
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->texPackName, land[act]);
        const TexlistGroup* g = Group(static_cast<int16_t>(Level::Steamvault << 8 | act));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->packCount, packs[act]);
        EXPECT_STREQ(g->packs[0].packName, first[act]);
        for (int i = 0; i < g->packCount; ++i)
            EXPECT_NE(g->packs[i].list, nullptr) << i;
    }
    // Binding again adds no second copy of a group.
    BindSteamvaultStageData();
    int copies = 0;
    Group(static_cast<int16_t>(Level::Steamvault << 8 | 2), &copies);
    EXPECT_EQ(copies, 1);
    // The last slot stays the table's end.
    EXPECT_EQ(BoundTexlistGroups[BoundTexlistGroupSlots - 1], nullptr);
    ASSERT_NE(StageObjectTexTable[Level::Steamvault], nullptr);
    EXPECT_STREQ(StageObjectTexTable[Level::Steamvault][0].packName, "Steamvault0");
}

TEST_F(SteamvaultStageDataTest, FloorsLieUnderTheCabinsAndAlongEachRoad) {
    struct Case {
        const char* where;
        int act;
        float x, y, z;
        float floor;
    };
    const Case cases[] = {
        {"act 0: under the cabin's way down", 0, 0.0f, 100.0f, 51.5f, 16.0f},
        {"act 0: the balance spot", 0, -36.0f, 40.0f, -205.0f, 16.0f},
        {"act 0: the rim by the tank hall", 0, 460.0f, 40.0f, -650.0f, 16.0f},
        {"act 0: the crossing's dip under the upper tank", 0, 710.0f, 40.0f, -650.0f, 2.0f},
        {"act 0: half-way down the crossing's slope", 0, 530.0f, 40.0f, -650.0f, 9.0f},
        {"act 0: the basin", 0, 600.0f, -60.0f, -500.0f, -80.0f},
        {"act 0: the upper tank's floor", 0, 850.0f, 100.0f, -750.0f, 82.5f},
        {"act 1: under the cabin", 1, -20.0f, 280.0f, 73.0f, 266.0f},
        {"act 1: by the first hole", 1, 540.0f, 170.0f, -2605.0f, 150.0f},
        {"act 1: by the second hole", 1, 885.0f, 390.0f, -3611.0f, 370.0f},
        // The boxes' holes lie level at their own heights.
        {"act 1: box hole 0", 1, 525.2f, 170.0f, -2564.0f, 150.0f},
        {"act 1: box hole 3", 1, 555.2f, 170.0f, -2646.0f, 150.0f},
        {"act 1: box hole 4", 1, 843.84f, 390.0f, -3626.5f, 370.0f},
        {"act 1: box hole 7", 1, 925.84f, 390.0f, -3596.5f, 370.0f},
        {"act 2: under the cabin's way down", 2, -20.0f, 300.0f, 73.0f, 266.0f},
        {"act 2: the foot of the way down to the gap", 2, 0.0f, 90.0f, -1495.0f, 68.9f},
        {"act 2: past the bridge", 2, 0.0f, 90.0f, -1870.0f, 68.0f},
        {"act 2: the robot's arena", 2, 100.0f, 170.0f, -3600.0f, 150.0f},
        {"act 2: the road onto the arena", 2, 0.0f, 170.0f, -3100.0f, 150.0f},
        {"act 2: the cargo hall", 2, 0.0f, 10020.0f, 1720.0f, 10000.0f},
        {"act 2: the ledge after the ride", 2, -850.0f, 3050.0f, -3183.0f, 3030.0f},
        {"act 3: the road", 3, 0.0f, 40.0f, -1000.0f, 16.0f},
    };
    LandWorld world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_NEAR(FloorAt(world, c.act, c.x, c.y, c.z), c.floor, 0.5f);
    }
    // The plug's hole stays open: the water falls through it past the upper
    // tank's floor, down to the crossing's dip under it, and beside the dip
    // on down to the basin.
    EXPECT_NEAR(FloorAt(world, 0, 750.0f, 100.0f, -650.0f), 2.0f, 0.5f);
    EXPECT_LT(FloorAt(world, 0, 750.0f, 100.0f, -679.0f), 0.0f);
    // Nothing but the bridge's deck spans act 2's gap.
    EXPECT_LT(FloorAt(world, 2, 0.0f, 90.0f, -1510.0f), 0.0f);
    EXPECT_LT(FloorAt(world, 2, 0.0f, 90.0f, -1750.0f), 0.0f);
}

TEST_F(SteamvaultStageDataTest, RynAndGubStartOverTheirActsGround) {
    LandWorld world;
    struct Case {
        int character, act;
    };
    for (const Case c : {Case{Character::Ryn, 0}, Case{Character::Ryn, 1}, Case{Character::Ryn, 2},
                         Case{Character::Ryn, 3}, Case{Character::Gub, 0}}) {
        SCOPED_TRACE(testing::Message() << "character " << c.character << " act " << c.act);
        const StartPositionRecord* r = StartPositionTables[c.character];
        while (r->level != kLevelListEnd && !(r->level == Level::Steamvault && r->act == c.act))
            ++r;
        ASSERT_NE(r->level, kLevelListEnd);
        // The cabin holds the player up; below it lies the floor it goes
        // down to (acts 0 and 2) or stands on (act 1).
        const float floor = SteamvaultGroundHeight(c.act, r->x, r->y, r->z, -1.0e6f);
        EXPECT_LE(floor, r->y);
        EXPECT_GT(floor, r->y - 300.0f);
        EXPECT_NEAR(FloorAt(world, c.act, r->x, floor + 10.0f, r->z), floor, 0.5f);
    }
}

} // namespace

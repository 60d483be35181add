// The park's own land once bound: every place where the level task moves the
// player to another stage area lies on the land of the act it is measured
// in, and where the act changes under the player's feet, the new act's land
// is there too.
#include <gtest/gtest.h>

#include <cmath>

#include "core/bind/bound_tex_packs.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/ground_query.h"
#include "player/land/land_table.h"
#include "stages/lumifair/attractions/attractions.h"
#include "stages/lumifair/lumifair.h"
#include "stages/lumifair/stage_data.h"
#include "tests/player/land_fixture.h"

namespace {

class LumifairStageDataTest : public ::testing::Test {
protected:
    void SetUp() override { BindLumifairStageData(); }
    void TearDown() override {
        for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Lumifair, act);
        StageObjectTexTable[Level::Lumifair] = nullptr;
    }
    // The floor a player standing about p would stand on in the act.
    static float FloorAt(LandWorld& world, int act, const Vec3& p) {
        world.Use(LandTableSlots[Level::Lumifair * kLandActCount + act]);
        world.PlayerAt(p);
        world.Update();
        return GetGroundHeightAt(p.x, p.y + 30.0f, p.z, nullptr);
    }
};

// The hall of mirrors loads its own pack with its land, and it is the list
// the candelabras draw their flames from; the other acts have none. Binding
// again adds no second copy.
TEST_F(LumifairStageDataTest, TheHallsPackGroupHoldsTheCandelabrasFlames) {
    BindLumifairStageData();
    int groups[3] = {};
    const TexlistGroup* hall = nullptr;
    for (size_t i = 0; i < BoundTexlistGroupSlots; ++i) {
        const TexlistGroup* g = BoundTexlistGroups[i];
        if (g == nullptr || (g->id >> 8) != Level::Lumifair) continue;
        ASSERT_LT(g->id & 0xFF, 3);
        ++groups[g->id & 0xFF];
        if ((g->id & 0xFF) == 2) hall = g;
    }
    EXPECT_EQ(groups[0], 0);
    EXPECT_EQ(groups[1], 0);
    ASSERT_EQ(groups[2], 1);
    ASSERT_EQ(hall->packCount, 1);
    EXPECT_STREQ(hall->packs[0].packName, "EFF_CANDLE");
    ASSERT_NE(LumifairAttractionModels.candleFlames, nullptr);
    EXPECT_EQ(hall->packs[0].list, LumifairAttractionModels.candleFlames);
}

TEST_F(LumifairStageDataTest, EveryAreaChangeLiesOnTheLandOfTheActThatMeasuresIt) {
    struct Case {
        const char* what;
        int act;      // the act whose land the player walks to the point on
        Vec3 at;
        float radius; // how near the level task wants the player
        int actAfter; // the act whose land must hold the player there afterwards (-1: moved away)
    };
    const Case cases[] = {
        {"the end of the cart ride", 0, kCartRideEnd, kAreaTriggerRadius, -1},
        {"the end of the coaster ride", 1, kCoasterRideEnd, kAreaTriggerRadius, 1},
        {"the mirror hall's door", 1, kMirrorHallDoor, kAreaTriggerRadius, 2},
        {"the mirror hall's exit", 2, kMirrorHallExit, kMirrorHallExitRadius, 1},
    };
    LandWorld world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A player standing on the floor below the point is within reach of it.
        const float floor = FloorAt(world, c.act, c.at);
        EXPECT_LT(std::fabs(floor - c.at.y), c.radius) << "floor " << floor;
        if (c.actAfter < 0) continue;
        const float after = FloorAt(world, c.actAfter, c.at);
        EXPECT_LT(std::fabs(after - c.at.y), c.radius) << "the next act's floor " << after;
    }
}

TEST_F(LumifairStageDataTest, TheRunInRailsAndTheRideEndShareTheYardAtTheFootOfTheRoad) {
    LandWorld world;
    // The rails lie on the yard's floor at the cart's ride height (5) ...
    const float railFloor = FloorAt(world, 0, kLumifairRailStart);
    EXPECT_NEAR(railFloor, kLumifairRailStart.y - 5.0f, 0.5f);
    const Vec3 railEnd{kLumifairRailStart.x, kLumifairRailStart.y,
                       kLumifairRailStart.z + kLumifairRailStep * (kLumifairRailPoints - 1)};
    EXPECT_NEAR(FloorAt(world, 0, railEnd), railFloor, 0.5f);
    // ... short of the ride's end, and the road from the start comes down to
    // them: its floor falls steadily from the start's height to the yard's.
    EXPECT_LT(railEnd.z, kCartRideEnd.z);
    EXPECT_NEAR(FloorAt(world, 0, {0.0f, 10.0f, 0.0f}), 0.0f, 0.5f);
    constexpr float kRoadFrom = 1200.0f, kRoadTo = 22900.0f;
    for (float z = kRoadFrom + 100.0f; z < kRoadTo; z += 1500.0f) {
        const float expected = kCartRideEnd.y * (z - kRoadFrom) / (kRoadTo - kRoadFrom);
        EXPECT_NEAR(FloorAt(world, 0, {-6550.0f, expected + 10.0f, z}), expected, 1.0f) << z;
    }
}

// Ryn's watcher in act 1 stands at (323, 0, -559) and wakes for a player
// within 80 of it; the robot it brings comes out at (207, -14, -657). A
// player walking south from the forecourt reaches it on a floor at its
// height all the way, and the robot's point has a floor of its own.
TEST_F(LumifairStageDataTest, RynsWatcherIsReachedOnFootFromTheForecourt) {
    const Vec3 watcher{323.0f, 0.0f, -559.0f}, robot{207.0f, -14.0f, -657.0f};
    LandWorld world;
    for (float z = -300.0f; z >= watcher.z; z -= 20.0f)
        EXPECT_NEAR(FloorAt(world, 1, {watcher.x, watcher.y, z}), watcher.y, 0.5f) << "z " << z;
    const float floor = FloorAt(world, 1, watcher);
    EXPECT_LT(std::fabs(floor - watcher.y), 80.0f) << "floor " << floor;
    EXPECT_NEAR(FloorAt(world, 1, robot), robot.y, 0.5f);
}

} // namespace

// The volcano and the storage plant lay their floors as roads: each road's
// land reaches its two edges and stops there, the same on both sides, so a
// player walking off either edge falls where the stage's own ground heights
// say nothing lies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/ground_query.h"
#include "player/land/land_table.h"
#include "stages/cindrel/stage_data.h"
#include "stages/common/road_height.h"
#include "stages/steamvault/stage_data.h"
#include "tests/player/land_fixture.h"

namespace {

struct Road {
    int act;
    Vec3 from, to;
    float width;
};

struct Stage {
    const char* name;
    int level, acts;
    std::vector<Road> roads;
    // Other floors of the act that cover (x, z) at height y.
    std::function<bool(int act, float x, float y, float z)> otherFloor;
    std::function<void()> bind;
};

template <typename R>
std::vector<Road> Roads(const R* roads, int count) {
    std::vector<Road> out;
    for (int i = 0; i < count; ++i) out.push_back({roads[i].act, roads[i].from, roads[i].to, roads[i].width});
    return out;
}

bool OnCindrelPad(int act, float x, float y, float z) {
    for (int i = 0; i < CindrelPadCount; ++i) {
        const CindrelPad& pad = CindrelPads[i];
        const float h = pad.side / 2;
        if (pad.act == act && std::fabs(pad.centre.y - y) < 2.0f && std::fabs(x - pad.centre.x) <= h &&
            std::fabs(z - pad.centre.z) <= h)
            return true;
    }
    return false;
}

std::vector<Stage> Stages() {
    return {
        {"volcano", Level::Cindrel, 3, Roads(CindrelRoads, CindrelRoadCount), OnCindrelPad, BindCindrelStageData},
        {"storage plant", Level::Steamvault, 4, Roads(SteamvaultRoads, SteamvaultRoadCount),
         [](int, float, float, float) { return false; }, BindSteamvaultStageData},
    };
}

// The first floor at or below y + 5 under (x, z).
float FloorBelow(LandWorld& world, float x, float y, float z) {
    world.PlayerAt({x, y, z});
    world.Update();
    return GetGroundHeightAt(x, y + 5.0f, z, nullptr);
}

// Halfway along each road, 4 inside either edge the player stands on the
// road; 6 outside it, where no other road or floor of the act lies at the
// road's height, he finds nothing there.
TEST(RoadLandTest, EveryRoadsLandReachesBothEdgesAndStopsThere) {
    for (const Stage& stage : Stages()) {
        SCOPED_TRACE(stage.name);
        stage.bind();
        LandWorld world;
        int outsideChecked = 0;
        for (size_t i = 0; i < stage.roads.size(); ++i) {
            const Road& r = stage.roads[i];
            SCOPED_TRACE(testing::Message() << "road " << i);
            world.Use(LandTableSlots[stage.level * kLandActCount + r.act]);
            const float dx = r.to.x - r.from.x, dz = r.to.z - r.from.z, length = std::hypot(dx, dz);
            const Vec3 across{-dz / length, 0.0f, dx / length};
            const Vec3 mid{(r.from.x + r.to.x) / 2, (r.from.y + r.to.y) / 2, (r.from.z + r.to.z) / 2};
            for (float side : {-1.0f, 1.0f}) {
                SCOPED_TRACE(testing::Message() << "side " << side);
                const float in = r.width / 2 - 4.0f, out = r.width / 2 + 6.0f;
                EXPECT_NEAR(FloorBelow(world, mid.x + across.x * in * side, mid.y, mid.z + across.z * in * side), mid.y,
                            0.5f)
                    << "inside the edge";
                const float x = mid.x + across.x * out * side, z = mid.z + across.z * out * side;
                bool covered = stage.otherFloor(r.act, x, mid.y, z);
                for (const Road& other : stage.roads) {
                    if (other.act != r.act) continue;
                    const std::optional<float> y = RoadHeightAt(other.from, other.to, other.width, x, z);
                    covered = covered || (y && *y > mid.y - 2.0f && *y < mid.y + 6.0f);
                }
                if (covered) continue;
                ++outsideChecked;
                EXPECT_LT(FloorBelow(world, x, mid.y, z), mid.y - 2.0f) << "outside the edge";
            }
        }
        // Most edges stand clear of the other floors.
        EXPECT_GT(outsideChecked, static_cast<int>(stage.roads.size()));
        for (int act = 0; act < stage.acts; ++act) ClearLandTableSlot(stage.level, act);
        StageObjectTexTable[stage.level] = nullptr;
    }
}

} // namespace

// The city's own stage data once bound: act 0's paths lie over its streets,
// where a player running from the act's start meets the first ride and the
// first camera, and the path helicopter waits over the roofs that call it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/common/path_objects.h"
#include "objects/ground_query.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "player/land/land_table.h"
#include "stages/common/spline_camera.h"
#include "stages/rushvane/helicopters.h"
#include "stages/rushvane/rushvane.h"
#include "stages/rushvane/stage_data.h"
#include "tests/player/land_fixture.h"

namespace {

class RushvaneStageDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = ActPathListTable;
        BindRushvaneStageData();
    }
    void TearDown() override {
        for (int act = 0; act < 3; ++act) ClearLandTableSlot(Level::Rushvane, act);
        StageObjectTexTable[Level::Rushvane] = nullptr;
        ActPathListTable = savedPaths_;
    }
    static std::vector<PathData*> PathsOf(int act) {
        const uint32_t key = static_cast<uint32_t>(Level::Rushvane << 8 | act);
        std::vector<PathData*> out;
        for (const ActPathList* e = ActPathListTable; e->key != 0xFFFF; ++e)
            if (e->key == key)
                for (PathData* const* p = e->paths; *p != nullptr; ++p) out.push_back(*p);
        return out;
    }
    static PathData* PathStartedBy(void (*start)(Task*)) {
        for (PathData* p : PathsOf(0))
            if (p->startRoutine == start) return p;
        return nullptr;
    }
    // The height of act 0's street where a player stands under a point.
    float StreetUnder(LandWorld& world, Vec3 at) {
        const Vec3 foot{at.x, kRushvaneAct0ExitY + 10.0f, at.z};
        world.Use(LandTableSlots[Level::Rushvane * kLandActCount + 0]);
        world.PlayerAt(foot);
        world.Update();
        return GetGroundHeightAt(foot.x, foot.y, foot.z, nullptr);
    }
    static Vec3 At(const PathData* path, float distance) {
        PathSample s{};
        s.distance = distance;
        GetPathPosition(path, &s);
        return s.position;
    }
    static Vec3 Point(const PathPoint& p) { return {p.x, p.y, p.z}; }
    // Distance from p to the segment a-b, across the ground (x and z).
    static float AcrossFromLine(Vec3 p, Vec3 a, Vec3 b) {
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
        const float ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z;
        return std::sqrt(ex * ex + ez * ez);
    }
    const ActPathList* savedPaths_ = nullptr;
};

// Every point of act 0's nine paths hangs over the act's own street, at its
// height or above it (the helicopter flies higher).
TEST_F(RushvaneStageDataTest, ActZeroPathsLieOverItsStreets) {
    LandWorld world;
    const std::vector<PathData*> paths = PathsOf(0);
    ASSERT_EQ(paths.size(), 9u);
    for (size_t n = 0; n < paths.size(); ++n) {
        SCOPED_TRACE(n);
        const PathData* path = paths[n];
        ASSERT_GE(path->pointCount, 2);
        float chords = 0.0f;
        for (uint16_t i = 0; i < path->pointCount; ++i) {
            const PathPoint& q = path->points[i];
            const float floor = StreetUnder(world, Point(q));
            ASSERT_NEAR(floor, kRushvaneAct0ExitY, 0.5f) << "point " << i << " at " << q.x << ", " << q.z;
            EXPECT_GE(q.y, floor);
            EXPECT_LT(q.y, floor + 250.0f);
            chords += q.length;
        }
        EXPECT_NEAR(chords, path->totalLength, 0.05f) << "the length is the built chords'";
    }
}

// A player running straight from the act's start to its exit point passes
// within a ride's reach (40) of the first ride's first point and within the
// reach of the first camera (60 from its points) all along it.
TEST_F(RushvaneStageDataTest, RunFromTheStartMeetsTheFirstRideAndCamera) {
    const StartPositionRecord* r = StartPositionTables[Character::Zibex];
    while (r->level != kLevelListEnd && !(r->level == Level::Rushvane && r->act == 0)) ++r;
    ASSERT_NE(r->level, kLevelListEnd);
    const Vec3 start{r->x, r->y, r->z}, exit{kRushvaneAct0ExitX, kRushvaneAct0ExitY, kRushvaneAct0ExitZ};
    const PathData* ride = PathStartedBy(PathRideTrigger); // the first of the three
    ASSERT_NE(ride, nullptr);
    EXPECT_LT(AcrossFromLine(Point(ride->points[0]), start, exit), 40.0f);
    EXPECT_LT(std::fabs(ride->points[0].y - exit.y), 40.0f);
    const PathData* camera = PathStartedBy(StartRushvaneSplineCamera1);
    ASSERT_NE(camera, nullptr);
    for (uint16_t i = 0; i < camera->pointCount; ++i)
        EXPECT_LT(AcrossFromLine(Point(camera->points[i]), start, exit), 60.0f) << i;
}

// The helicopter waits over the roofs that call it, low enough that a player
// standing there is in its grip, and drops him over a floor.
TEST_F(RushvaneStageDataTest, HelicopterWaitsOverTheRoofsThatCallIt) {
    LandWorld world;
    const PathData* path = PathStartedBy(StartPathHeli);
    ASSERT_NE(path, nullptr);
    const Vec3 wait = At(path, kHeliHoverDistance);
    EXPECT_GT(wait.x, kHeliCallMinX);
    EXPECT_LT(wait.x, kHeliCallMaxX);
    EXPECT_GT(wait.z, kHeliCallMinZ);
    EXPECT_LT(wait.z, kHeliCallMaxZ);
    const float floor = StreetUnder(world, wait);
    EXPECT_GT(floor, wait.y - kHeliCatchBelowMax);
    EXPECT_LT(floor, wait.y - kHeliCatchBelowMin);
    const Vec3 drop = At(path, kHeliDropDistance);
    EXPECT_NEAR(StreetUnder(world, drop), kRushvaneAct0ExitY, 0.5f);
    EXPECT_GT(drop.y, kRushvaneAct0ExitY + 100.0f) << "it carries him high";
}

// The camera that leads a player down the side street runs its middle, the
// line the helicopter flies: a player it leads on toward the yard passes
// within the helicopter's grip (20 across) of where it hovers.
TEST_F(RushvaneStageDataTest, SideStreetCameraLeadsUnderTheHoveringHelicopter) {
    const PathData* heli = PathStartedBy(StartPathHeli);
    const PathData* camera = PathStartedBy(StartRushvaneSplineCamera5);
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(camera, nullptr);
    ASSERT_GE(camera->pointCount, 2);
    const Vec3 wait = At(heli, kHeliHoverDistance);
    // Across from the line of the camera's last leg, carried on past its end.
    const Vec3 a = Point(camera->points[camera->pointCount - 2]), b = Point(camera->points[camera->pointCount - 1]);
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float across = std::fabs((wait.x - a.x) * dz - (wait.z - a.z) * dx) / std::sqrt(dx * dx + dz * dz);
    EXPECT_LT(across, 5.0f) << "the camera's line passes that far from the hover point";
    EXPECT_GT((wait.x - a.x) * dx + (wait.z - a.z) * dz, 0.0f) << "the hover point lies on ahead of the camera";
}

} // namespace

// The ice stage's rolling rock on a slope: it starts rolling toward player 0
// only while it lies less than 100 above him; a rock below him, or far
// above, stays where it came to rest.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/task.h"
#include "objects/object_movement.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "stages/glacimor/rolling_rock.h"
#include "tests/player/land_fixture.h"
#include "tests/stages/glacimor_fixture.h"

namespace {

class GlacimorRockTest : public GlacimorStageTest {
protected:
    void TearDown() override {
        ResetLandState();
        ResetGroundCollisionCache();
        GlacimorStageTest::TearDown();
    }
    // A slope of 45 degrees through (0, kTop, 0), falling toward `down`
    // (a unit vector across the ground), 600 on a side.
    void Slope(float downX, float downZ) {
        const auto y = [&](float x, float z) { return kTop - (x * downX + z * downZ); };
        const float h = 300.0f;
        land_ = std::make_unique<LandBuilder>();
        land_->Piece(land_->Node(land_->MeshModel({{-h, y(-h, -h), -h}, {-h, y(-h, h), h}, {h, y(h, -h), -h},
                                                  {h, y(h, h), h}},
                                                 kMeshQuads, {0, 1, 2, 3}, 1)),
                     kLandSolid);
        ResetLandState();
        ResetGroundCollisionCache();
        LandManager.current = land_->Table();
        LandManager.collisionSwitch = 1;
    }
    // Player 0 standing on the slope `along` the way it falls (negative:
    // up it), `up` above its surface; the rock placed at the slope's middle
    // and run for `passes` passes. Returns the rock.
    Task* RockWithPlayer(float downX, float downZ, float along, float up, int passes) {
        player_->work->position = {downX * along, kTop - along + up, downZ * along};
        UpdateGroundCollisionCache();
        Task* rock = CreateTask(kTaskMotionWork | kTaskWork, 3, RockMain);
        rock->work->position = {0.0f, kTop, 0.0f};
        RockMain(rock);
        for (int pass = 0; pass < passes; ++pass) rock->exec(rock);
        return rock;
    }
    static constexpr float kTop = 300.0f;
    std::unique_ptr<LandBuilder> land_;
};

// Player 0 60 down the slope stands 60 below it: the rock, at rest, rolls
// straight toward him at its rolling speed, whichever way the slope falls.
TEST_F(GlacimorRockTest, ARockLessThan100AboveThePlayerRollsTowardHim) {
    const float headings[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& d : headings) {
        SCOPED_TRACE(testing::Message() << d[0] << " " << d[1]);
        Slope(d[0], d[1]);
        Task* rock = RockWithPlayer(d[0], d[1], 60.0f, 0.0f, 12);
        const Vec3 v = ObjectMotion(rock->motionWork)->velocity;
        const float across = std::hypot(v.x, v.z);
        EXPECT_GT(across, 1.0f) << "it rolls";
        EXPECT_GT((v.x * d[0] + v.z * d[1]) / across, 0.95f) << "toward him";
        EXPECT_GT(rock->work->position.x * d[0] + rock->work->position.z * d[1], 10.0f) << "it came toward him";
    }
}

// Up the slope from him (the rock below him), or 300 down it (300 below),
// the rock does not roll toward him.
TEST_F(GlacimorRockTest, ARockBelowThePlayerOrFarAboveHimStaysPut) {
    const struct {
        const char* where;
        float along;
    } cases[] = {{"60 up the slope: the rock 60 below him", -60.0f}, {"300 down it: the rock 300 above", 300.0f}};
    Slope(1.0f, 0.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Task* rock = RockWithPlayer(1.0f, 0.0f, c.along, 0.0f, 12);
        const Vec3 v = ObjectMotion(rock->motionWork)->velocity;
        EXPECT_LT(std::hypot(v.x, v.z), 0.5f);
        EXPECT_LT(std::fabs(rock->work->position.x), 5.0f);
    }
}

} // namespace

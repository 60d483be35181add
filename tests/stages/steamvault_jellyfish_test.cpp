// Act 0's jellyfish tank.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/draw/scene_state.h"
#include "core/task.h"
#include "core/work.h"
#include "stages/steamvault/jellyfish.h"
#include "tests/stages/steamvault_fixture.h"

namespace {

class SteamvaultJellyfishTest : public SteamvaultObjectTest {
  protected:
    void SetUp() override {
        SteamvaultObjectTest::SetUp();
        CurrentAct = 0;
        view_ = std::make_unique<RecordedView>();
        camera_.position = {0.0f, 0.0f, 0.0f};
        CameraView = &camera_;
        player_->work->position = {0.0f, 0.0f, 500.0f};
    }
    void TearDown() override {
        CameraView = nullptr;
        view_.reset();
        SteamvaultObjectTest::TearDown();
    }
    // A tank of `count` jellyfish (its z rotation's low byte), 40 x 30 x 40
    // each way from its middle at the origin (in front of the view).
    static Task* Start(int32_t count) {
        Task* t = Place(JellyfishTankMain, kTaskWork, {0.0f, 0.0f, 0.0f}, 0, {40.0f, 30.0f, 40.0f});
        t->work->rotation.z = count;
        JellyfishTankMain(t);
        return t;
    }
    std::unique_ptr<RecordedView> view_;
    TaskWork camera_{};
};

// None beyond the largest half size + 300 from the camera, all within it +
// 85, falling off in between: 10 of 20 halfway. A tank of count 0 holds none.
TEST_F(SteamvaultJellyfishTest, FewerShowTheFartherTheCameraIs) {
    Task* empty = Start(0);
    int32_t n = -1;
    EXPECT_EQ(TankJellyfish(empty, &n), nullptr);
    EXPECT_EQ(n, 0);
    empty->exec(empty);
    EXPECT_EQ(ActiveJellyfish(empty), 0);
    Task* tank = Start(20 | 0x300); // only the low byte counts
    TankJellyfish(tank, &n);
    EXPECT_EQ(n, 20);
    struct Case {
        float distance;
        int32_t active;
    };
    const Case cases[] = {{100.0f, 20}, {125.0f, 20}, {(125.0f + 340.0f) / 2.0f, 10}, {339.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        camera_.position = {0.0f, 0.0f, c.distance};
        tank->exec(tank);
        EXPECT_EQ(ActiveJellyfish(tank), c.active);
    }
}

// However long they swim, they stay inside the box; one right on player 0
// flees straight up at 0.3 a pass.
TEST_F(SteamvaultJellyfishTest, TheyStayInTheBoxAndFleePlayerZero) {
    Task* tank = Start(12);
    int32_t n = 0;
    Jellyfish* swarm = TankJellyfish(tank, &n);
    ASSERT_NE(swarm, nullptr);
    camera_.position = {0.0f, 0.0f, 60.0f};
    for (int pass = 0; pass < 3000; ++pass) {
        tank->exec(tank);
        for (int i = 0; i < n; ++i) {
            ASSERT_LT(std::fabs(swarm[i].position.x), 40.0f);
            ASSERT_LT(std::fabs(swarm[i].position.y), 30.0f);
            ASSERT_LT(std::fabs(swarm[i].position.z), 40.0f);
        }
    }
    // On a deciding pass (its count + index a multiple of 16) with its timer
    // run out, the last one meets player 0 where it is.
    Jellyfish& last = swarm[n - 1];
    last.flags = 0;
    last.timer = 0;
    last.velocity = {0.0f, 0.0f, 0.0f};
    while ((tank->work->spareWord + static_cast<uint32_t>(n - 1)) % 16 != 0)
        tank->exec(tank);
    last.timer = 0;
    player_->work->position = last.position;
    tank->exec(tank);
    EXPECT_NEAR(last.velocity.y, 0.3f, 0.05f);
    EXPECT_NEAR(last.velocity.x, 0.0f, 0.03f);
}

} // namespace

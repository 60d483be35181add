// The factory's rubber fence as the set manager spawns it: player 0 runs
// into its band through the collision pass, is held and pulled, and thrown
// back out by a spring fence once he stops pushing in.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/action_requests.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "objects/set_manager.h"
#include "objects/set_status.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/forgemaw/fence.h"
#include "stages/forgemaw/stage_data.h"
#include "tests/objects/object_fixture.h"
#include "tests/stages/aerolune_player.h"
#include "tests/stages/forgemaw_fixture.h"
#include "tests/stages/forgemaw_kind_index.h"

namespace {

using namespace objtest;

constexpr Vec3 kAt{200.0f, 0.0f, 200.0f};
constexpr CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};

class ForgemawFenceTest : public ForgemawObjectTest {
  protected:
    ForgemawFenceTest() : ForgemawObjectTest(1) {}
    Task* Spawn(const std::vector<Placement>& records, Vec3 player) {
        Task* first = ForgemawObjectTest::Spawn(records, player);
        InitCollision(player0, &kBody, 1, 0);
        return first;
    }
    // One pass with player 0 at `at` moving by `velocity`; the bounce it
    // was given, if any.
    std::optional<Vec3> Pass(Vec3 at, Vec3 velocity) {
        MovePlayer(at);
        player0->work->flags &= static_cast<uint16_t>(~kPlayerRequestPending);
        player0->work->subMode = 0;
        PlayerMotion(player0->motionWork)->velocity = velocity;
        ResetCollisionLists();
        RegisterCollision(player0->work);
        RunAllTasks();
        RunCollisionChecks();
        if ((player0->work->flags & kPlayerRequestPending) == 0 || player0->work->subMode != kRequestBounce)
            return std::nullopt;
        return PlayerMotion(player0->motionWork)->velocity;
    }
};

// Player 0 runs along the fence's -x into its band from 12 out at `speed`
// a pass, pushes it 4 in and stands there: a spring fence throws him back
// out along its +x at 1.1 x his speed + 1.5 (6 at most), whatever its yaw;
// a rubber fence and a slow walker are never thrown. The 45-degree spring
// snaps his incoming angle (32768 here) to a multiple of 8192 and so throws
// him back out too, not through the band.
TEST_F(ForgemawFenceTest, SpringFenceThrowsBackOutAtFourHeadingsRubberAndSlowWalkersNot) {
    struct Case {
        float mode, speed, thrown; // 0: not thrown
    } const cases[] = {
        {0.0f, 1.0f, 2.6f}, {0.0f, 5.0f, 6.0f}, {0.0f, 0.15f, 0.0f}, {0.0f, 0.2f, 0.0f},
        {2.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 2.6f},
    };
    for (const Case& c : cases) {
        for (const int16_t yaw : {int16_t{0}, int16_t{16384}, int16_t{-32768}, int16_t{-16384}}) {
            SCOPED_TRACE("mode " + std::to_string(c.mode) + " speed " + std::to_string(c.speed) + " yaw " +
                         std::to_string(yaw));
            Restart();
            const ObjectYaw fence(yaw);
            const Vec3 x = fence.XDirection();
            const auto along = [&](float d) { return Vec3{kAt.x + x.x * d, kAt.y + 3.6f, kAt.z + x.z * d}; };
            Placement p{ForgemawKindIndex("O FSAKU"), kAt.x, kAt.y, kAt.z, c.mode};
            p.yaw = yaw;
            Task* task = Spawn({p}, along(12.0f));
            ASSERT_NE(task, nullptr);
            ASSERT_EQ(task->exec, FenceMain);
            const Vec3 v{-x.x * c.speed, 0.0f, -x.z * c.speed};
            float d = 12.0f;
            std::optional<Vec3> bounce;
            bool held = false;
            for (int i = 0; i < 400 && !bounce; ++i) {
                if (d > -4.0f) d -= c.speed;
                bounce = Pass(along(d), v);
                held |= FenceContactTimer(task->work) <= 1 && FenceBandOf(task->work).stretch < -1.0f;
            }
            EXPECT_TRUE(held) << "the band never followed him in";
            if (c.thrown == 0.0f) {
                EXPECT_FALSE(bounce.has_value());
                continue;
            }
            ASSERT_TRUE(bounce.has_value());
            EXPECT_NEAR(bounce->x * x.x + bounce->z * x.z, c.thrown, 1e-3f) << "out along the fence's +x";
            EXPECT_NEAR(bounce->x * x.z - bounce->z * x.x, 0.0f, 1e-3f);
        }
    }
}

// The throw is 1.1 x his speed + 1.5 out of the band, never more than 6.
TEST_F(ForgemawFenceTest, ThrowSpeedGrowsWithHisSpeedUpToSix) {
    struct Case {
        float speed, thrown;
    } const cases[] = {{0.0f, -1.5f}, {0.3f, -1.83f}, {2.0f, -3.7f}, {4.0f, -5.9f}, {4.1f, -6.0f}, {20.0f, -6.0f}};
    for (const Case& c : cases) EXPECT_NEAR(FenceThrowSpeed(c.speed), c.thrown, 1e-4f) << c.speed;
}

// Released, the band swings back and comes to rest.
TEST_F(ForgemawFenceTest, ReleasedBandSwingsBackToRest) {
    Placement p{ForgemawKindIndex("O FSAKU"), kAt.x, kAt.y, kAt.z, 2.0f};
    Task* task = Spawn({p}, {kAt.x + 12.0f, kAt.y + 3.6f, kAt.z});
    ASSERT_NE(task, nullptr);
    float d = 12.0f;
    for (int i = 0; i < 20; ++i) Pass({kAt.x + (d -= 1.0f), kAt.y + 3.6f, kAt.z}, {-1.0f, 0.0f, 0.0f});
    ASSERT_LT(FenceBandOf(task->work).stretch, -2.0f);
    bool crossed = false;
    for (int i = 0; i < 300; ++i) {
        Pass({kAt.x + 60.0f, kAt.y + 3.6f, kAt.z}, {});
        crossed |= FenceBandOf(task->work).stretch > 0.0f;
    }
    EXPECT_TRUE(crossed) << "it swings past its rest line";
    EXPECT_NEAR(FenceBandOf(task->work).stretch, 0.0f, 0.1f);
    EXPECT_EQ(FenceBandOf(task->work).side, 0.0f);
}

// Chained fences (scale z 1 to 21) take the list's twenty slots as they
// start (the newest placed first): the one that starts twenty-first is not
// found by its predecessor; an unnumbered one never enters.
TEST_F(ForgemawFenceTest, OnlyTwentyChainedFencesAreFound) {
    std::vector<Placement> records;
    for (int n = 21; n >= 0; --n) {
        Placement p{ForgemawKindIndex("O FSAKU"), kAt.x + 20.0f * static_cast<float>(n), kAt.y, kAt.z};
        p.p3 = static_cast<float>(n);
        records.push_back(p);
    }
    Spawn(records, {kAt.x + 200.0f, kAt.y + 50.0f, kAt.z + 60.0f});
    for (int n = 1; n <= 20; ++n) {
        const Task* t = FindChainedFence(n);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_FLOAT_EQ(t->work->position.x, kAt.x + 20.0f * static_cast<float>(n));
    }
    EXPECT_EQ(FindChainedFence(21), nullptr);
    EXPECT_EQ(FindChainedFence(0), nullptr);
}

} // namespace

// Zibex turning on what he attacks: the homing attack and the straight dash
// each turn toward a target placed by the set manager, whichever way he
// faces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "zibex_fixture.h"
#include "placed_objects.h"
#include "core/math/game_math.h"
#include "enemies/kinds/robo.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "stages/rushvane/street_props.h"

using namespace zibex;

namespace {

constexpr ObjectListEntry kRobotKind{2, 3, kSpawnOwnRange, 360000.0f, 0, EnemyRoboInit, "E ROBO"};
constexpr ObjectListEntry kSpinRingKind{2, 3, kSpawnOwnRange, 360000.0f, 0, SpinRingMain, "O RING2"};

// A point `distance` from `from` along the heading `yaw`, as a facing of
// that yaw points (the object matrix turns (1, 0, 0) into the facing).
Vec3 along(const Vec3& from, int32_t yaw, float distance, float height) {
    TaskWork facing{};
    facing.rotation.y = yaw;
    Vec3 d{distance, 0.0f, 0.0f};
    SetupObjectMatrix(&facing, &d);
    return {from.x + d.x, height, from.z + d.z};
}

// Turns him to the yaw `yaw` as an event turns a player.
void Face(int32_t yaw) { SetPlayerYaw(0, PlayerYaw(yaw)); }

// How far and which way his yaw turned from `before` (signed, 16 bits).
int32_t turned(int32_t before, const TaskWork* tw) { return AngleDiff(before, tw->rotation.y); }

struct Facing {
    int32_t facing;   // his yaw as the stage start sets it
    int32_t offset;   // the target's heading from his facing
};

// Jumps, and presses jump again in the air: the homing attack's first pass.
void StartHoming(ZibexCourse& c) {
    c.Press(kJumpButton);
    ASSERT_EQ(c.mode(), kBallJump);
    c.Pass({kJumpButton});
    c.Press(kJumpButton);
    ASSERT_EQ(c.mode(), kHoming);
}

// The homing attack locks onto the robot and turns him toward it by its
// 2048 a pass, to the robot's side, for a robot to either side whichever
// way he faces (a flight with no target turns nothing).
TEST(ZibexHomingTarget, TurnsTowardTheRobot) {
    for (const Facing k : {Facing{0, 0x3000}, Facing{0x8000, -0x3000}, Facing{0x4000, 0x1000},
                            Facing{0xC000, -0x1000}}) {
        SCOPED_TRACE(testing::Message() << "facing " << k.facing << " target at " << k.offset);
        ZibexCourse c;
        Face(k.facing);
        ASSERT_EQ(AngleDiff(k.facing, c.tw()->rotation.y), 0);
        const Vec3 at = along(c.tw()->position, k.facing + k.offset, 60.0f, 5.0f);
        PlacedObjects placed({kRobotKind}, {{0, at.x, at.y, at.z, 0.0f}});
        ASSERT_TRUE(placed.Read());
        for (int i = 0; i < 3; ++i) c.Pass();
        Task* robot = placed.Spawned(0);
        ASSERT_NE(robot, nullptr) << "the set manager placed no robot";
        ASSERT_EQ(robot->exec, EnemyRoboExec);

        StartHoming(c);
        const int32_t turn = turned(k.facing, c.tw());
        EXPECT_EQ(turn, k.offset > 0 ? 2048 : -2048) << "the first pass turns 2048 toward the robot";
    }
}

// The straight dash turns toward the nearest spinning ring within its
// cone, by up to 6144 a pass, to the ring's side, whichever way he faces.
TEST(ZibexStraightDashTarget, TurnsTowardTheRing) {
    for (const Facing k : {Facing{0, 0x2800}, Facing{0x8000, -0x2800}, Facing{0x4000, 0x2800},
                            Facing{0xC000, -0x2800}}) {
        SCOPED_TRACE(testing::Message() << "facing " << k.facing << " ring at " << k.offset);
        ZibexCourse c(0x03);
        Face(k.facing);
        ASSERT_EQ(AngleDiff(k.facing, c.tw()->rotation.y), 0);
        // Charged until the light dash is armed; letting go dashes.
        c.Press(kAttackButton);
        for (int i = 0; i < 130 && !(c.tw()->flags & 0x0200); ++i) c.Pass({kAttackButton});
        ASSERT_TRUE(c.tw()->flags & 0x0200) << "the charge did not arm the dash";
        const int32_t before = c.tw()->rotation.y;
        const Vec3 at = along(c.tw()->position, before + k.offset, 50.0f, 6.0f);
        PlacedObjects placed({kSpinRingKind}, {{0, at.x, at.y, at.z, 0.0f}});
        ASSERT_TRUE(placed.Read());
        c.Pass({kAttackButton});
        c.Pass({kAttackButton});
        ASSERT_NE(placed.Spawned(0), nullptr) << "the set manager placed no ring";
        const int32_t held = c.tw()->rotation.y;
        c.Pass({0, 0, kAttackButton});
        ASSERT_EQ(c.mode(), kStraightDash);
        c.Pass();
        // At most 6144 a pass, the ring's way, and not past the ring.
        const int32_t turn = turned(held, c.tw());
        EXPECT_GE(k.offset > 0 ? turn : -turn, 6144) << "the dash turns toward the ring";
        EXPECT_LE(k.offset > 0 ? turn : -turn, std::abs(k.offset));
    }
}

} // namespace

// The robot trigger box: its held ranges, the turned box test, the way out
// of it and where it spawns the robot.
#include <gtest/gtest.h>

#include "core/work.h"
#include "objects/common/robot_trigger.h"
#include "object_fixture.h"

namespace {

using objtest::ObjectTest;

// Only position, size and yaw are filled and the rest is zero, so the box functions can be tested
// on a plain work without any task running.
TaskWork Box(Vec3 at, Vec3 size, Angle yaw) {
    TaskWork tw{};
    tw.position = at;
    tw.scale = size;
    tw.rotation.y = yaw;
    return tw;
}

// The type is read from rotation x and kept in the spare word: 0x106 gives 6 from its low byte,
// while 10 and 255 both end at 7. Each size is held to 1 to 40 without rounding, so 39.5 stays.
// Rotation z loses its low four bits.
TEST(RobotTriggerBox, TypeSizesAndOffsetAreHeldToTheirRanges) {
    struct Case { Angle rx; Vec3 size; Angle rz; uint16_t type; Vec3 kept; Angle keptRz; };
    const Case cases[] = {
        {3, {2, 3, 4}, 0x1234, 3, {2, 3, 4}, 0x1230},
        {0x106, {0, 100, -3}, 0, 6, {1, 40, 1}, 0},  // only the low byte is the type
        {0x0A, {0.5f, 40.5f, 1}, 0xFFFF, 7, {1, 40, 1}, 0xFFF0},
        {255, {40, 1, 39.5f}, 0x000F, 7, {40, 1, 39.5f}, 0},
    };
    for (const Case& c : cases) {
        TaskWork tw = Box({0, 0, 0}, c.size, 0);
        tw.rotation.x = c.rx;
        tw.rotation.z = c.rz;
        ClampRobotTrigger(&tw);
        EXPECT_EQ(tw.spareWord, c.type) << c.rx;
        EXPECT_EQ(tw.scale.x, c.kept.x) << c.rx;
        EXPECT_EQ(tw.scale.y, c.kept.y) << c.rx;
        EXPECT_EQ(tw.scale.z, c.kept.z) << c.rx;
        EXPECT_EQ(tw.rotation.z, c.keptRz) << c.rx;
    }
}

// A size unit is 5 of half length, so {2, 1, 4} gives 10, 5 and 20. The margin widens every side:
// the player margin must cover 3 (y -8 against 5) but not 4 (x 14 against 10), which the robot
// margin does cover.
TEST(RobotTriggerBox, PointsAreTestedInTheTurnedBoxGrownByTheMargin) {
    // Half sizes 10, 5, 20 around (100, 0, 100).
    struct Case { Angle yaw; Vec3 point; float margin; bool inside; };
    // The quarter turns pass whichever way the yaw runs; only the two diagonal rows fix its
    // direction. An offset of (13, 13) is 18.4 long, inside 20 along the long side but outside 10
    // across it.
    const Case cases[] = {
        {0, {100, 0, 100}, 0, true},
        {0, {112, 0, 100}, 0, false},
        {0, {112, 0, 100}, kTriggerPlayerMargin, true},
        {0, {114, 0, 100}, kTriggerPlayerMargin, false},
        {0, {114, 0, 100}, kTriggerRobotMargin, true},
        {0, {100, 0, 118}, 0, true},
        {0, {100, 6, 100}, 0, false},
        {0, {100, -8, 100}, kTriggerPlayerMargin, true},
        {16384, {118, 0, 100}, 0, true},  // a quarter turn swaps the long side
        {16384, {100, 0, 118}, 0, false},
        {8192, {113, 0, 113}, 0, true},   // along the diagonal the long side reaches 20
        {8192, {113, 0, 87}, 0, false},
    };
    for (const Case& c : cases) {
        const TaskWork tw = Box({100, 0, 100}, {2, 1, 4}, c.yaw);
        EXPECT_EQ(IsInRobotTrigger(&tw, &c.point, c.margin), c.inside)
            << c.yaw << " " << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

// The way is a world vector along one box axis, through the face with the least distance left. At
// (9, 4.5, 0) x has 1 left and y 0.5, so y wins.
TEST(RobotTriggerBox, WayOutLeadsThroughTheNearestFace) {
    struct Case { Angle yaw; Vec3 point; Vec3 way; };
    const Case cases[] = {
        {0, {8, 0, 0}, {2, 0, 0}},      // x face is 2 away, z 20, y 5
        {0, {-9, 0, 5}, {-1, 0, 0}},
        {0, {0, 0, -17}, {0, 0, -3}},
        {0, {0, 4, 0}, {0, 1, 0}},      // y nearest
        {0, {9, 4.5f, 0}, {0, 0.5f, 0}},
        {16384, {0, 0, 8}, {0, 0, 2}},  // the box's x runs along world z after a quarter turn
    };
    for (const Case& c : cases) {
        const TaskWork tw = Box({0, 0, 0}, {2, 1, 4}, c.yaw);
        const Vec3 w = RobotTriggerWayOut(&tw, &c.point, 0.0f);
        EXPECT_NEAR(w.x, c.way.x, 1e-3f) << c.point.x << " " << c.point.z;
        EXPECT_NEAR(w.y, c.way.y, 1e-3f) << c.point.x << " " << c.point.z;
        EXPECT_NEAR(w.z, c.way.z, 1e-3f) << c.point.x << " " << c.point.z;
        // The way itself ends right on the face, where rounding could decide the test; one percent
        // more is clearly outside, as 8 + 2.02 is past 10.
        const Vec3 out{c.point.x + w.x * 1.01f, c.point.y + w.y * 1.01f, c.point.z + w.z * 1.01f};
        EXPECT_FALSE(IsInRobotTrigger(&tw, &out, 0.0f));
    }
}

// Rotation z holds, from its top nibble down, an angle in sixteenths of a turn, a distance and a
// height in tens. With no offset the point is 50 above the player and the box's position plays no
// part.
TEST(RobotTriggerBox, SpawnPointIsAbovePlayerZeroWithoutAnOffset) {
    const Vec3 player{10, 20, 30};
    struct Case { Angle rz; Vec3 want; };
    const Case cases[] = {
        {0, {10, 70, 30}},
        {0x000F, {10, 70, 30}},           // the low nibble is no offset
        {0x0320, {100 + 30, 220, 100}},   // angle 0, distance 3, height 2 (tens)
        {0x4320, {100, 220, 100 + 30}},   // a quarter turn
        {0x8100, {100 - 10, 200, 100}},
    };
    for (const Case& c : cases) {
        TaskWork tw = Box({100, 200, 100}, {1, 1, 1}, 0);
        tw.rotation.z = c.rz;
        const Vec3 at = RobotTriggerSpawnPoint(&tw, &player);
        EXPECT_NEAR(at.x, c.want.x, 1e-3f) << c.rz;
        EXPECT_NEAR(at.y, c.want.y, 1e-3f) << c.rz;
        EXPECT_NEAR(at.z, c.want.z, 1e-3f) << c.rz;
    }
}

class RobotTriggerTest : public ObjectTest {};

TEST_F(RobotTriggerTest, BoxLeavesWithoutPlayerZeroAndIsClampedEveryPass) {
    // The player must stand before the first pass, since the box ends itself without player zero.
    PlacePlayer0(0, 0, 0);
    Task* t = CreateTask(kTaskWork, 3, RobotTriggerMain);
    t->work->rotation.x = 2;
    t->work->scale = {0, 0, 0};
    RunAllTasks();
    EXPECT_EQ(t->exec, RobotTriggerExec);
    EXPECT_EQ(t->work->spareWord, kTriggerSpawnOnPlayer);
    // These change after the first pass has clamped the work, so only a clamp repeated on the next
    // pass can correct them.
    t->work->scale.x = 99.0f;
    t->work->rotation.x = 9;
    RunAllTasks();
    EXPECT_EQ(t->work->scale.x, kTriggerSizeMax);
    EXPECT_EQ(t->work->spareWord, kTriggerNothing);
    EXPECT_EQ(IsTaskLive(t), 1);
    PlayerTaskWorks[0] = nullptr;
    RunAllTasks();
    RunAllTasks();
    EXPECT_EQ(IsTaskLive(t), 0);
}

} // namespace

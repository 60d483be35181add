/*
 * Checks the unseen collision objects by building each one as a task from its placement parameters
 * and stepping its routine by hand. The first step sets the object up and a later one does its
 * work: colliders and sensors add their shape to the collision lists, while the water zone edits a
 * player's ground query directly and owns no shape. Steps must therefore run in that order before
 * any contact check. Global player pointers aimed at locals are cleared again before those locals
 * end.
 */
#include <gtest/gtest.h>

#include "objects/common/invisible_colliders.h"
#include "tests/player/collision_fixture.h"

namespace {

using InvisibleColliders = CollisionWorld;

// Finds the task by comparing work pointers along each list's next chain, so child tasks are not
// searched, and gives null when no task owns the work.
Task* TaskOf(const TaskWork* w) {
    for (Task* head : TaskListHeads)
        for (Task* x = head; x; x = x->next)
            if (x->work == w) return x;
    return nullptr;
}

// Placement parameters travel in the scale field and yaw in rotation.y. They are filled in after
// creation, which is early enough because the routine first reads them on its set-up step.
TaskWork* Placed(TaskFunc exec, Vec3 pos, Vec3 params, int32_t yaw = 0) {
    Task* t = CreateTask(kTaskWork, 2, exec);
    t->work->position = pos;
    t->work->scale = params;
    t->work->rotation.y = yaw;
    return t->work;
}

TEST_F(InvisibleColliders, SetUpSizesTheEntryFromThePlacementParameters) {
    struct Case {
        TaskFunc exec;
        Vec3 params;
        uint16_t kind;
        uint8_t shape;
        Vec3 sizes;
        uint8_t objectClass;
    };
    // Each size is the parameter plus 10, even for a zero parameter: the cube's {30, 10, 20}
    // becomes {40, 20, 30}.
    const Case cases[] = {
        {CollisionSphereExec, {0, 0, 0}, 4, kShapeSphere, {10, 10, 10}, 0},
        {CollisionCylinderExec, {5, 20, 0}, 4, kShapeUprightCylinder, {15, 30, 10}, 0},
        {CollisionCubeExec, {30, 10, 20}, 4, kShapeBox, {40, 20, 30}, 0},
        {CollisionWallExec, {40, 30, 0}, 8, kShapeWall, {50, 40, 10}, 0},
        {OttottoExec, {1, 2, 3}, 4, kShapeBox, {11, 12, 13}, kClassOttottoSensor},
        {GubWJumpExec, {1, 2, 3}, 4, kShapeBox, {11, 12, 13}, kClassGubWJumpSensor},
        {EventActorObjectExec, {100, 0, 0}, 8, kShapeKeepInsideRing, {110, 10, 10}, 0},
    };
    // Objects range out without a player or camera near: player 0 stands at
    // the placements.
    TaskWork viewer {};
    for (const Case& c : cases) {
        SetUp();
        PlayerTaskWorks[0] = &viewer;
        TaskWork* w = Placed(c.exec, {0, 0, 0}, c.params);
        // First pass: set-up; second: registration.
        Task* owner = TaskOf(w);
        ASSERT_NE(owner, nullptr);
        owner->exec(owner);
        ASSERT_NE(w->collision, nullptr);
        EXPECT_EQ(w->mode, 1);
        EXPECT_EQ(w->collision->kind, c.kind);
        const CollisionEntry* e = GetCollisionEntry(w, 0);
        EXPECT_EQ(e->shape, c.shape);
        EXPECT_FLOAT_EQ(e->a, c.sizes.x);
        EXPECT_FLOAT_EQ(e->b, c.sizes.y);
        EXPECT_FLOAT_EQ(e->c, c.sizes.z);
        EXPECT_EQ(w->spareByteA, c.objectClass);
        // Set-up alone must leave the kind's count at 0; the shape enters the list only on the
        // next step.
        EXPECT_EQ(CollisionKindCounts[c.kind], 0);
        owner->exec(owner);
        EXPECT_EQ(CollisionKindCounts[c.kind], 1);
    }
    // "C SPHERE" with parameters (0, 0, 0): radius 10, bounding radius 10.1.
    SetUp();
    PlayerTaskWorks[0] = &viewer;
    TaskWork* w = Placed(CollisionSphereExec, {0, 0, 0}, {0, 0, 0});
    TaskOf(w)->exec(TaskOf(w));
    EXPECT_FLOAT_EQ(w->collision->radius, 10.1f);
    PlayerTaskWorks[0] = nullptr;
}

TEST_F(InvisibleColliders, PlayersStandOnCubesAndFindSensorsByClass) {
    TaskWork* cube = Placed(CollisionCubeExec, {0, -20, 0}, {30, 10, 20});
    TaskWork* sensor = Placed(OttottoExec, {100, 0, 0}, {10, 10, 10});
    // The cube's top is at -20 + (10 + 10) = 0, so this player starts 1 below it and has to be
    // pushed up.
    TaskWork* onCube = Player(0, {0, -1, 0});
    TaskWork* inSensor = Player(1, {100, 0, 0});
    for (int pass = 0; pass < 2; ++pass) // set-up, then registration
        for (TaskWork* w : {cube, sensor}) TaskOf(w)->exec(TaskOf(w));
    Register({onCube, inSensor});
    RunCollisionChecks();
    EXPECT_NEAR(onCube->position.y, -0.01f, 1e-4);        // top of a 20-high half box at -20
    // Cube and sensor are both kind 4, so the class byte is what tells them apart.
    TaskWork* touched = GetHitWorkOfKind4(inSensor);
    ASSERT_EQ(touched, sensor);
    EXPECT_EQ(touched->spareByteA, kClassOttottoSensor);
    EXPECT_FLOAT_EQ(inSensor->position.x, 100.0f);        // a sensor pushes nothing
}

TEST_F(InvisibleColliders, NoWaterZoneClearsTheWaterBitsOnlyInside) {
    struct Case {
        Vec3 body;
        bool inside;
    };
    // A zone of parameters (20, 20, 20) at the origin, turned a quarter about Y:
    // its half extent is |scale| = 34.64 and the body point is shifted by the
    // body radius 5 on every axis of the zone's frame, where world +X is +Z
    // and world +Z is -X.
    const Case cases[] = {{{0, 0, 0}, true},   {{20, 0, 0}, true},   {{-30, 0, 0}, true}, {{30, 0, 0}, false},
                          {{0, 0, 30}, true},  {{0, 0, -30}, false}, {{60, 0, 0}, false}};
    for (const Case& c : cases) {
        SetUp();
        TaskWork* zone = Placed(NoWaterExec, {0, 0, 0}, {20, 20, 20}, 16384);
        Task* zoneTask = TaskListHeads[2];
        TaskWork* player = Player(0, c.body);
        CollisionEntry* body = GetCollisionEntry(player, 0);
        body->flags |= kEntryWorldCentre;
        body->centre = c.body;
        PlayerWork pw{};
        // Bit 0x10 is a witness: only 0x00400002 may be cleared.
        pw.groundQuery.aboveFlags = 0x00400002 | 0x10;
        PlayerWorks[0] = &pw;
        zoneTask->exec(zoneTask); // set-up
        EXPECT_EQ(pw.groundQuery.aboveFlags, 0x00400012u);
        zoneTask->exec(zoneTask);
        EXPECT_EQ(pw.groundQuery.aboveFlags, c.inside ? 0x10u : 0x00400012u) << c.body.x << " " << c.body.z;
        EXPECT_EQ(zone->collision, nullptr);
        PlayerWorks[0] = nullptr;
    }
}

} // namespace

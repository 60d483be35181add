// Zibex homes in on a hover robot from the air: it breaks, pays the enemy
// bonus, bounces him up, and the creature it sets free is his to capture.
#include <gtest/gtest.h>

#include "characters/zibex_fixture.h"
#include "enemies/base/enemy_base.h"
#include "enemies/creatures/creatures.h"
#include "enemies/kinds/robo.h"
#include "frontend/hud/counters.h"
#include "objects/common/pickup_queue.h"

namespace {

int TasksRunning(TaskFunc exec) {
    int n = 0;
    for (int list = 0; list < kTaskOrdinaryLists; ++list) {
        for (Task* t = TaskListHeads[list]; t; t = t->next) n += t->exec == exec ? 1 : 0;
    }
    return n;
}

TEST(EnemyRoad, HomingAttackBreaksARobotAndItsCreatureIsCaptured) {
    ZibexCourse c;
    // Tiles over the course's floor for the enemies' ground probes, whose
    // reach is shorter than its one big quad.
    for (float x = -150.0f; x < 250.0f; x += 100.0f) {
        for (float z = -150.0f; z < 150.0f; z += 100.0f) {
            c.land_.Piece(c.land_.Node(c.land_.FloorQuad(x, z, x + 100.0f, z + 100.0f, 0.0f)), 0x1);
        }
    }
    c.world_.Use(c.land_.Table());
    c.Pass();
    ResetResultCounters();
    ClearPickupQueue();
    CurrentLevel = 1;
    Task* robot = CreateTask(kTaskWork, 3, EnemyRoboInit);
    robot->work->position = {45, 5, 0};
    robot->work->scale = {0.0f, 1.0f, 1.0f};
    c.Pass();
    ASSERT_EQ(robot->exec, EnemyRoboExec);

    // A held jump to its top, then the homing attack down onto the robot.
    c.Press(kJumpButton);
    float top = 0.0f;
    for (int i = 0; i < 60 && c.tw()->position.y >= top; ++i) {
        top = c.tw()->position.y;
        c.Pass({kJumpButton});
    }
    c.Pass();
    c.Press(kJumpButton);
    ASSERT_EQ(c.mode(), zibex::kHoming);
    bool killed = false;
    float bounce = 0.0f;
    for (int i = 0; i < 60 && !killed; ++i) {
        c.Pass();
        const auto* ew = EnemyWorkOf(robot);
        if (IsTaskLive(robot) && ew != nullptr && (ew->flags & kEnemyDead)) {
            killed = true;
            bounce = PlayerMotion(c.mw())->velocity.y;
        }
    }
    ASSERT_TRUE(killed);
    EXPECT_FLOAT_EQ(bounce, 2.0f);
    EXPECT_EQ(EnemyBonus, 10u);
    for (int i = 0; i < 3; ++i) c.Pass();
    EXPECT_EQ(TasksRunning(EnemyRoboExec), 0);
    EXPECT_GT(TasksRunning(EnemySmallPieceExec), 0);

    Task* creature = TaskListHeads[4];
    ASSERT_NE(creature, nullptr);
    ASSERT_EQ(creature->exec, CreatureExec);
    const uint8_t kind = CreatureWorkOf(creature->work)->kind;
    for (int i = 0; i < 200 && TasksRunning(CreatureExec) > 0; ++i) {
        c.tw()->position = creature->work->position;  // he walks into it
        c.Pass();
    }
    EXPECT_EQ(TasksRunning(CreatureExec), 0);
    ASSERT_EQ(GetPickupCount(), 1);
    EXPECT_EQ(PopPickupIcon(), kind);
}

} // namespace

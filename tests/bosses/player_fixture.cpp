/*
 * Sets up a small world for a boss fight, with one player in slot 0, and steps it pass by pass.
 * AddTestPlayer creates a task, so the heap and task system must be up first, which StartBossTest
 * sees to; EndBossTest destroys the tasks and empties the slots. StrikeBoss adds a task that
 * follows the boss and registers a hit shape as passes run.
 */
#include "player_fixture.h"

#include "bosses/common/boss_actions.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/level_state.h"
#include "core/task.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "support/startup_drawing.h"
#include "player/player_slots.h"

namespace {
PlayerWork testPlayer{};
}

TaskWork* AddTestPlayer(Vec3 at) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 1, NullFunction);
    PlayerTasks[0] = t;
    PlayerTaskWorks[0] = t->work;
    PlayerMotionWorks[0] = t->motionWork;
    // The record is static and outlives a test, so it is cleared for the new player.
    testPlayer = {};
    PlayerWorks[0] = &testPlayer;
    t->work->position = at;
    return t->work;
}

void ClearTestPlayers() { ClearPlayerSlotTables(); }

Task* TestPlayerTask() { return PlayerTasks[0]; }

void StartBossTest(int level, int act, int character) {
    InitGameHeap();
    InitTaskSystem();
    InitStartupMatrixStack();
    ClearTestPlayers();
    CurrentLevel = level;
    CurrentAct = act;
    CurrentCharacter = character;
    LogicPassesLeft = 1;
    BossIntroCameraDone = 0;
}

void EndBossTest() {
    DestroyAllTasks();
    ClearTestPlayers();
    LogicPassesLeft = 0;
}

void RunBossPass() {
    if (CameraSpin.task != nullptr) CameraModeSpinAroundPoint(nullptr);
    RunAllTasks();
}

int RunBossPassesUntil(TaskWork* (*boss)(), int action, int limit) {
    for (int i = 0; i < limit; ++i) {
        const TaskWork* b = boss();
        // Tested before each pass: 0 means already there, and limit comes back even if the last
        // pass got there.
        if (b == nullptr || static_cast<uint8_t>(b->mode) == action) return i;
        RunBossPass();
    }
    return limit;
}

namespace {
const CollisionEntry kStrike = {0, kShapeSphere, 0xF0, 0xCF, 0x400, {0.0f, 0.0f, 0.0f}, 8.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

void StrikeExec(Task* task) {
    // With no boss to follow, the strike stays where it last was and still registers.
    if (Task* boss = static_cast<Task*>(task->work->workPtrA); boss != nullptr && boss->work != nullptr)
        task->work->position = boss->work->position;
    RegisterCollision(task->work);
}
} // namespace

Task* StrikeBoss(Task* boss) {
    Task* t = CreateTask(kTaskWork, 4, StrikeExec);
    t->work->workPtrA = boss;
    InitCollision(t, &kStrike, 1, 1);
    return t;
}

#include "player_fixture.h"

#include "core/task.h"
#include "player/player_slots.h"

namespace {
PlayerWork testPlayer{};
}

TaskWork* AddTestPlayer(Vec3 at) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 1, NullFunction);
    PlayerTasks[0] = t;
    PlayerTaskWorks[0] = t->work;
    PlayerMotionWorks[0] = t->motionWork;
    testPlayer = {};
    PlayerWorks[0] = &testPlayer;
    t->work->position = at;
    return t->work;
}

void ClearTestPlayers() { ClearPlayerSlotTables(); }

Task* TestPlayerTask() { return PlayerTasks[0]; }

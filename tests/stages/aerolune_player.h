#pragma once
// Player 0 as the game keeps him on the fortress's decks: his work, motion
// record and player record, for the tests that run the fortress's objects.
#include <memory>

#include "core/task.h"
#include "player/player_slots.h"

// Replaces the fixture's bare player task with one that has them all;
// `record` owns the player record.
inline Task* MakeDeckPlayer0(Task* bare, std::unique_ptr<PlayerWork>& record) {
    DestroyTask(bare);
    Task* player = CreateTask(kTaskMotionWork | kTaskWork, 1, NullFunction);
    PlayerTasks[0] = player;
    PlayerTaskWorks[0] = player->work;
    PlayerMotionWorks[0] = player->motionWork;
    record = std::make_unique<PlayerWork>();
    PlayerWorks[0] = record.get();
    PlayerMotion(player->motionWork)->player = record.get();
    return player;
}

#pragma once
// Player 0 for the boss tests, kept apart from the boss headers (the player
// slots' header and the motion control's cannot meet in one file).
#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// A player task in slot 0 at the point; its records are the fixture's own.
TaskWork* AddTestPlayer(Vec3 at);
void ClearTestPlayers();
// The task of player 0 (null before AddTestPlayer).
Task* TestPlayerTask();

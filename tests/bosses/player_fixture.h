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

// The fight tests' start: heap, tasks, a matrix stack and the player slots
// fresh, the level, act and character set, passes that do not draw (the
// fight's logic is the same) and the opening's camera not yet done.
void StartBossTest(int level, int act, int character);
void EndBossTest();
// One game pass as a stage runs it, the opening's orbit camera stepped too.
void RunBossPass();
// Passes until the boss is gone or its action is `action`: the passes run,
// at most `limit`.
int RunBossPassesUntil(TaskWork* (*boss)(), int action, int limit);

// A player's attack on a boss: the lock-on's shot (kind 1, attribute 0xF0,
// attack and defence 3), registered at the boss every pass as the shot is
// when it reaches its target. Free it to end the strike.
Task* StrikeBoss(Task* boss);

#pragma once
// One logic pass as the game runs it for a stage: the level's top list (the
// set manager), every ordinary task list, the collision checks and the
// ground cache; the pad is whatever the caller wrote before it.
#include "core/task.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"

inline void RunOneGamePass() {
    RunTaskList(kTaskLevelTop);
    for (int list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
    ClearNearbyTargetLists();
    RunCollisionChecks();
    UpdateGroundCollisionCache();
}

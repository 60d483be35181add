#pragma once
// The game state a benchmark of whole logic passes starts from: a fresh
// heap, thread list and task system, no land but the course, an empty
// ground cache, the standard gravity, no players, empty collision lists, and
// a camera record for the ground cache to follow; and the state it leaves.
#include "core/draw/scene_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/thread.h"
#include "platform/kv/device.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"

inline void StartLogicPasses(LandTable* course, TaskWork* camera) {
    InitGameHeap();
    ResetThreadList();
    InitTaskSystem();
    ResetLandState();
    ResetGroundCollisionCache();
    ResetGroundGatherRadius();
    ResetGravityVector();
    ClearPlayerSlotTables();
    ResetCollisionLists();
    LandManager.current = course;
    LandManager.collisionSwitch = 1;
    CameraView = camera;
}

inline void EndLogicPasses() {
    CameraView = nullptr;
    DestroyAllTasks();
    ClearPlayerSlotTables();
    ResetLandState();
    kvSetDevice(nullptr);
}

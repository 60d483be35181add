#pragma once
// Provisional: the least the stage objects need of the robot companion until
// the villain's machines and robots are built: there is no robot yet, so
// none is found, deleted, hidden or created. Replaced by the robot's own code.
#include <cstdint>

#include "platform/kv/math.h"

// Where a robot companion is made: {1, position}, or for a watcher that
// brings it {2, position, player 0's position when it fired}.
struct GraxrobSpawnRecord {
    int32_t kind;
    Vec3 position;
    Vec3 playerPosition{};
};

// 1 when a robot companion was created (any current one is freed first).
int32_t SpawnGraxrob(const GraxrobSpawnRecord* record);
// Nonzero while the robot companion exists; its position goes to out.
int32_t GetGraxrobPosition(Vec3* out);
// Above 0 when the robot was deleted.
int32_t DeleteGraxrob();
// 1 when the robot was hidden.
int32_t HideGraxrob();
// The robot gives up its chase.
void SetGraxrobEscapeFlag();
// A correction that moves the robot out of a forbidden box.
void SetGraxrobGoal(const Vec3* way);

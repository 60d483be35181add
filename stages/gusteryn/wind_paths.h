#pragma once
// Gusteryn's wind paths: the path starts that catch a player and send it
// along the path, the carrying path of the high winds that holds the player
// on itself and throws it off at the end, and the leaves that stream along
// the paths. The act's path list starts one task per path.
#include <cstdint>

#include "platform/kv/math.h"

struct PathData;
struct Task;
struct TaskWork;

// A player must stay away this long before a path start catches it again.
constexpr uint16_t kWindPathRecatchFrames = 60;
constexpr float kWindPathCatchDistanceSq = 2500.0f;
constexpr int32_t kWindPathSound = 59;
// A carried player further than this from the path is let go.
constexpr float kCarryHoldDistanceSq = 40000.0f;
constexpr float kCarryStep = 10.0f;
constexpr Vec3 kCarryPathCollider{5281.0f, -6748.0f, 881.0f};
// TaskWork flag a player keeps while it rides a path.
constexpr uint16_t kPlayerOnPathFlag = 0x2000;

void WindPathExec(Task* task);
void WhirlwindCarryPathExec(Task* task);
int32_t HoldPlayerOnPath(float distance, const PathData* path, int slot);
void PathLeafExec(Task* task);
void DrawPathLeaf(Task* task);

// Work views shared with the tests.
uint8_t WindPathCaughtBits(const TaskWork* tw);
uint16_t WindPathWait(const TaskWork* tw, int slot);
uint16_t CarryDistance(const TaskWork* tw, int slot);

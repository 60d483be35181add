#pragma once
// The invisible box that steers the villain's robot companion where it
// chases Ryn: entered by player 0 or by the robot, it deletes, hides or
// spawns the robot, makes it give up the chase, or keeps it out.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

enum RobotTriggerType : uint16_t {
    kTriggerDeleteOnPlayer = 0,
    kTriggerHideOnPlayer = 1,
    kTriggerSpawnOnPlayer = 2,
    kTriggerEscapeWhilePlayer = 3,
    kTriggerDeleteOnRobot = 4,
    kTriggerHideOnRobot = 5,
    kTriggerKeepRobotOut = 6,
    kTriggerNothing = 7,
};

// Sizes are in units of 5; the tested point gets a margin for its body.
constexpr float kTriggerSizeMin = 1.0f;
constexpr float kTriggerSizeMax = 40.0f;
constexpr float kTriggerPlayerMargin = 3.55f;
constexpr float kTriggerRobotMargin = 7.1f;

void RobotTriggerMain(Task* task);
void RobotTriggerSetup(Task* task);
void RobotTriggerExec(Task* task);
void RobotTriggerSpent(Task* task);

// Type, sizes and spawn offset held to their ranges.
void ClampRobotTrigger(TaskWork* work);
// Whether the point lies in the box grown by the margin.
bool IsInRobotTrigger(const TaskWork* work, const Vec3* point, float margin);
// The shortest way from a point inside the grown box out through its
// nearest face, in world axes.
Vec3 RobotTriggerWayOut(const TaskWork* work, const Vec3* point, float margin);
// Where a spawning box puts the robot: 50 above player 0 without an
// offset, else at the offset's angle, distance and height from the box.
Vec3 RobotTriggerSpawnPoint(const TaskWork* work, const Vec3* player0);

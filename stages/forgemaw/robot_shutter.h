#pragma once
// The robot shutter ("O ROBO SHUTTER"): a shutter that waits for robot
// appearance flag 0, bulges over 29 frames, bursts into its panels, scraps
// and a ring of puffs, and lets the robot out. An opened shutter stays open
// for the visit and never lets a second robot out.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;

enum RobotShutterMode : signed char {
    kShutterSetUp = 0,
    kShutterClosed = 1,
    kShutterDeforming = 2,
    kShutterReleasing = 3,
    kShutterOpen = 4,
};

constexpr float kShutterBurstFrame = 28.99f;
constexpr int32_t kShutterBurstSound = 293;
constexpr int kShutterScrapsPerPanel = 3;
constexpr int kShutterRingPuffs = 16;
constexpr float kShutterPanelFloorLift = 3.0f;
// Where the robot is made and walks toward, in the shutter's own frame.
constexpr Vec3 kShutterRobotFrom{-10.0f, 0.0f, 0.0f};
constexpr Vec3 kShutterRobotToward{40.0f, 1.0f, 0.0f};

struct RobotShutterModelSet {
    ObjectNode* closed;
    ObjectNode* broken;
    ObjectNode* panels; // the pieces it bursts into, siblings at their offsets
};
extern RobotShutterModelSet RobotShutterModels;
void BuildRobotShutterModels();

float RobotShutterFrame(const TaskWork* tw);
// A point of the shutter's own frame in the world.
Vec3 RobotShutterPoint(const TaskWork* tw, Vec3 local);

void RobotShutterMain(Task* task);
void RobotShutterPanelMain(Task* task);
void RobotShutterScrapMain(Task* task);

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
// A point of an object's own frame (moved to its place, turned by its yaw)
// in the world, and a direction of that frame.
Vec3 RobotShutterPoint(const TaskWork* tw, Vec3 local);
Vec3 TurnedByObjectYaw(int32_t yaw, Vec3 local);
// Sixteen puffs from `desc` in a ring in the object's own y-z plane, 10 to
// 30 out, each blown out along its own x at `outBase` + `outRange` x r and
// outward at 0.5 to 1.3; 6 to 9 big. The record outlives its puffs.
struct ShardSpriteRecord;
void SpawnRingPuffs(const TaskWork* tw, ShardSpriteRecord* desc, float outBase, float outRange);

void RobotShutterMain(Task* task);
void RobotShutterPanelMain(Task* task);
void RobotShutterScrapMain(Task* task);

#pragma once
// The robot wall ("O ROBO WALL"): a wall that waits for the robot
// appearance flag its record names, then bursts into pieces that tumble
// back off its rear and lie flat, and lets the robot out. A wall opened
// once stays broken for the visit.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;

enum RobotWallMode : signed char {
    kWallSetUp = 0,
    kWallStanding = 1,
    kWallBreaking = 2,
    kWallBroken = 3,
};

constexpr uint16_t kWallBrokenFlag = 0x0200;
constexpr int32_t kWallBurstSound = 292;
// Lying flat: a piece's z rotation settles at one of these.
constexpr int32_t kWallFlatUp = 16384, kWallFlatDown = 49152;

struct RobotWallModelSet {
    ObjectNode* intact;
    ObjectNode* broken;
    ObjectNode* pieces; // siblings at their offsets in the wall
};
extern RobotWallModelSet RobotWallModels;
void BuildRobotWallModels();

uint8_t RobotWallUnit(const TaskWork* tw);
// The flat z rotation a piece turns to from `rotationZ`: the nearer of
// 16384 and 49152, 49152 on a tie.
int32_t WallPieceFlatAngle(int32_t rotationZ);

void RobotWallMain(Task* task);
void RobotWallPieceMain(Task* task);

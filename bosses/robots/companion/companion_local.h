#pragma once
// What the robot companion's files share among themselves.
#include <cstdint>

#include "bosses/robots/companion/companion.h"

struct AxisProbe;

// The stage robot's states (the TaskWork mode byte).
enum GraxrobRobotState : int8_t {
    kRobotDrop = 1,
    kRobotStand = 5,
    kRobotLookAround = 6,
    kRobotTurnBody = 8,
    kRobotTurnFeet = 9,
    kRobotChase = 10,
    kRobotWalkIn = 11,
    kRobotKnockedBack = 12,
    kRobotKnockedForward = 13,
    kRobotStamp = 14,
    kRobotLeaving = 15,
    kRobotSpotted = 16,
    kRobotLaser = 17,
    kRobotArmWindUp = 18,
    kRobotArmOut = 19,
    kRobotArmBack = 20,
    kRobotSteered = 21,
};

// Motions of the robot's table.
enum GraxrobMotion : uint16_t {
    kMotionKnockedForward = 0,
    kMotionUpFromForward = 1,
    kMotionKnockedBack = 2,
    kMotionUpFromBack = 3,
    kMotionSpotting = 4,
    kMotionRunning = 5,
    kMotionArmWindUp = 9,
    kMotionArmWindUp2 = 10,
    kMotionArmThrow = 11,
    kMotionLaser = 12,
    kMotionLaserEnd = 13,
    kMotionTurnAround = 14,
    kMotionLookAround = 15,
    kMotionTurnBack = 16,
    kMotionStampWindUp = 17,
    kMotionStamp = 18,
    kMotionLeaving = 19,
    kMotionStand = 20,
};

constexpr uint8_t kLeaveRequest = 0x01;        // in the TaskWork's fourth byte
constexpr uint16_t kRobotGroundContact = 0x0001;
constexpr uint16_t kRobotHitBit = 0x0004;
constexpr uint16_t kRobotCeilingContact = 0x0002; // only between the land helpers
constexpr uint16_t kRobotWallContact = 0x0100;
constexpr uint32_t kArmShapeOff = 0x10;
constexpr uint32_t kSeeThroughAttribute = 0x100000;
constexpr int kNoRobotLevel = 23;
constexpr int kHandNode = 30;
constexpr int kEmitterNode = 10;

// Heading of a move by (dx, dz): x -= cos, z += sin walks along it.
int32_t HeadingOf(float dx, float dz);
// Turns the current matrix so that a chain link, which lies along its +x
// and is 10 long, reaches from a to b.
void TurnArmChainLink(const Vec3& a, const Vec3& b);
void RobotSound(TaskWork* tw, int32_t sound);
float DistanceToPlayer2(const TaskWork* tw);
void MoveRobot(TaskWork* tw);
uint16_t KeepPointOffLand(Vec3* p, float margin);
void InitRobotCollisionForActor(Task* task);
// Runs the state of the pass; true when the robot is gone.
bool RunGraxrobState(Task* task);
// Turns the upper body toward the wanted angle, then the feet back under it:
// true when both are done.
bool TurnBodyStep(TaskWork* tw);
bool TurnFeetStep(TaskWork* tw);

// The model's nodes.
void SetBodyTurnNodes(int32_t bodyTurn);
void ShowHandNodes(bool onBody);
void SetArmShape(TaskWork* tw, bool on);
void SetRingTexture(uint32_t texture);
// The nearest surface in each of the six directions within reach of the point.
AxisProbe ProbeSurroundingSurfaces(const Vec3& p, float reach);

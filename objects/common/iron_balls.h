#pragma once
// The iron ball that rises and crashes down on its spot, the ring of
// sparkles its landing throws, and the iron balls swinging on chains around
// a bobbing pivot.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct ObjectNode;

// Exported for tests.
extern ObjectNode* IronBallPivotModel;
// The ball and one link of its chain; bound at start-up.
extern ObjectNode* IronBallModel;
extern ObjectNode* IronBallChainModel;

extern uint8_t IronBallStaggerCounter;

enum BobbingBallMode : int8_t { kBallRising = 0, kBallTop = 1, kBallFalling = 2, kBallBottom = 3 };
constexpr uint16_t kBallWaitPasses = 31;
constexpr uint8_t kBallNoGroundWatch = 255;

void InitBobbingIronBall(Task* task);
void BobbingIronBallExec(Task* task);
void BobbingIronBallDisplay(Task* task);
void LooseIronBallExec(Task* task);
void RingCircleLayout(int32_t count, const Vec3* centre, float radius, float size);

// Swinging balls. The pivot keeps its options in its sub-mode byte, read
// from the last three decimal digits of scale z; each ball marks in its own
// sub-mode byte that it found the ground for its shadow.
constexpr uint8_t kPivotOneBall = 0x01;
constexpr uint8_t kPivotNoShadow = 0x02;
constexpr uint8_t kPivotNoChain = 0x04;
constexpr uint8_t kBallGroundFound = 0x08;
constexpr uint8_t kPivotShadowEveryPass = 0x10;
constexpr float kArmLengthMin = -5.0f;
constexpr float kArmLengthMax = 50.0f;
constexpr Angle kBallSpinLimit = 0x1000;
constexpr uint16_t kBallShadowInterval = 40;

void InitSwingingIronBall(Task* task);
void IronBallSetup(Task* task);
void SwingingIronBallExec(Task* task);
void IronBallPivotDisplay(Task* task);
void SwingingBallInit(Task* task);
void SwingingBallExec(Task* task);
void SwingingBallDisplay(Task* task);
void ChainLinkExec(Task* task);
void ChainLinkDisplay(Task* task);

#pragma once
// The iron ball that rises and crashes down on its spot, and the ring of
// sparkles its landing throws.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct ObjectNode;

extern ObjectNode* IronBallModel;
extern uint8_t IronBallStaggerCounter;

enum BobbingBallMode : int8_t { kBallRising = 0, kBallTop = 1, kBallFalling = 2, kBallBottom = 3 };
constexpr uint16_t kBallWaitPasses = 31;
constexpr uint8_t kBallNoGroundWatch = 255;

void InitBobbingIronBall(Task* task);
void BobbingIronBallExec(Task* task);
void BobbingIronBallDisplay(Task* task);
void LooseIronBallExec(Task* task);
void RingCircleLayout(int32_t count, const Vec3* centre, float radius, float size);

#pragma once
// A line of rings that appears ring by ring, one every four passes, along a
// straight line when its switch comes on ("O LINE RING", "O LINERING"),
// stands for 600 passes (or until every ring is taken), then goes and waits
// for the switch again.
//
// Set parameters: scale (length along the facing, rise, ring interval less
// 20); the switch is the low byte of rotation x. TaskWork: spareWord the pass
// counter, workIntA the ring count, workIntB the rings made; the motion work
// holds the step and the next ring's place.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

constexpr int32_t kRingLineMax = 30, kRingLineStandPasses = 600;
constexpr float kRingLineIntervalBase = 20.0f, kRingLineMinInterval = 2.0f;
enum RingLineMode : int8_t { kRingLineWaiting = 0, kRingLineLaying = 1, kRingLineStanding = 2, kRingLineClearing = 3 };

struct RingLineWork {
    Vec3 step;
    Vec3 next;
};

// While not 0 each ring a line lays rises with a sparkle; 0 at load.
extern uint32_t RingLineSparkle;
void SetSplineFlag(int32_t value);

void RingLineMain(Task* task);
void SetupRingLine(Task* task);
void RingLineExec(Task* task);
void RingLineDisplay(Task* task);

#pragma once
// Formations of rings made as child tasks of one placed object.
//
// A line of rings that appears ring by ring, one every four passes, along a
// straight line when its switch comes on ("O LINE RING", "O LINERING"),
// stands for 600 passes (or until every ring is taken), then goes and waits
// for the switch again.
//
// A loop ("O LINE RING V", "O LINERING V") appears the same way along a
// quarter circle that curves up and away along the facing, then straight up.
// Set parameters: scale (loop radius less 20, straight height, ring interval
// less 24). TaskWork: objectFloat the arc's length, workFloatB the distance
// travelled; the motion work holds the next ring's place, the angle and its
// step, the radius and the interval.
//
// A group ("O GROUP RING", "O GRING", "O_GRING") stands at once: scale (ring
// count less 1, at most 7; distance; pattern 0 a row, 1 a circle). Rings
// taken are kept in the placement's user byte, one bit a ring, so they do
// not come back when the group is made again.
//
// Set parameters: scale (length along the facing, rise, ring interval less
// 20); the switch is the low byte of rotation x. TaskWork: spareWord the pass
// counter, workIntA the ring count, workIntB the rings made; the motion work
// holds the step and the next ring's place.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct ObjectNode;

constexpr int32_t kRingLineMax = 30, kRingLineStandPasses = 600;
constexpr float kRingLineIntervalBase = 20.0f, kRingLineMinInterval = 2.0f;
enum RingLineMode : int8_t { kRingLineWaiting = 0, kRingLineLaying = 1, kRingLineStanding = 2, kRingLineClearing = 3 };

struct RingLineWork {
    Vec3 step;
    Vec3 next;
};

constexpr float kRingLoopRadiusBase = 20.0f, kRingLoopIntervalBase = 24.0f, kRingLoopMinimum = 10.0f;
enum RingLoopMode : int8_t {
    kRingLoopWaiting = 0, kRingLoopArc = 1, kRingLoopColumn = 2, kRingLoopStanding = 3, kRingLoopClearing = 4
};
struct RingLoopWork {
    Vec3 next;          // the column's next ring
    int32_t angle;      // on the arc, from -16384 (the first ring, at the foot)
    int32_t angleStep;
    float radius;
    float interval;
    float height;       // the straight part above the arc
};

constexpr int32_t kRingGroupMaxCount = 7;
enum RingGroupPattern : uint8_t { kRingGroupRow = 0, kRingGroupCircle = 1 };
enum RingGroupMode : int8_t { kRingGroupSetUp = 0, kRingGroupLive = 1, kRingGroupLeaving = 3, kRingGroupGone = 4 };
// Where ring i of a group stands before the group's turn, and whether it
// stands at all (a circle has none at its centre).
bool RingGroupOffset(uint8_t pattern, int32_t i, int32_t count, float distance, Vec3* offset);

// The formations' start marker; null until loaded (nothing is drawn then).
extern ObjectNode* RingFormationMarkerModel;

// While not 0 each ring a line lays rises with a sparkle; 0 at load.
extern uint32_t RingLineSparkle;
void SetSplineFlag(int32_t value);

void RingLineMain(Task* task);
void SetupRingLine(Task* task);
void RingLineExec(Task* task);
void RingLineDisplay(Task* task);

void RingLoopMain(Task* task);
void SetupRingLoop(Task* task);
void RingLoopExec(Task* task);
void RingLoopDisplay(Task* task);

void RingGroupMain(Task* task);

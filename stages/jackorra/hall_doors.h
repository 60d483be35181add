#pragma once
// The hall's automatic doors ("O TSDOOR", "O SRDOOR", "O KKDOOR"): each
// opens by its motion when the nearest player comes near (sound 268) and
// shuts again once every player has gone farther; its two leaves carry a
// box each.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;
struct TaskWork;

namespace HallDoorMode {
enum : int8_t { Closed = 0, Opening = 1, Open = 2, Closing = 3 };
}

constexpr int kHallDoorKinds = 3;
constexpr float kHallDoorRangeSq = 360010.0f;
constexpr int32_t kHallDoorSound = 268, kHallDoorVoice = 270;
constexpr uint16_t kHallDoorVoiceAfter = 20;

// A door kind: its rate, the distances it opens within and shuts beyond,
// its motion's length and its two leaves' boxes.
struct HallDoorKind {
    float rate;
    float opensWithin, shutsBeyond;
    uint32_t frames;
    Vec3 half;          // both leaves' box half sizes
    Vec3 centre[2];     // the leaves' box centres, closed
};
extern const HallDoorKind kHallDoorKindTable[kHallDoorKinds];

struct HallDoorModels {
    ObjectNode* closed[kHallDoorKinds];
    Action* opening[kHallDoorKinds];
};
extern HallDoorModels JackorraDoors;

float HallDoorFrame(const TaskWork* tw);
template <int Kind>
void HallDoorMain(Task* task);
void HallDoorExec(Task* task);
void HallDoorDisplay(Task* task);
void BuildHallDoorModels();

#pragma once
// The hull's walkway sections ("O RANE A" to "O RANE F") and the hole
// pieces ("O ANA A", "O ANA B"): variants 0-7 of one routine. A section
// placed with a negative second parameter gives way when player 0 comes
// near: it shudders, drops, hangs, then falls into the clouds and blows
// up. Some variants carry railings; one carries a launch lift enemy.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;

constexpr int kWalkwayVariants = 8;
constexpr int kRailingLists = 3;
constexpr int kRailingsPerList = 4;

enum WalkwayMode : int8_t {
    kWalkwaySetUp, kWalkwayStill, kWalkwayShuddering, kWalkwayDropping, kWalkwayHanging, kWalkwayFalling
};

// A railing of a variant's list: where it stands in the section's frame.
struct RailingPlacement {
    Vec3 offset;
    int32_t yaw;
};
struct RailingList {
    int32_t count;
    RailingPlacement railings[kRailingsPerList];
};
struct WalkwayVariant {
    Action* action;        // the section's model; null: nothing drawn or stood on
    int32_t liftEnemy;     // 1: a launch lift enemy stands on it
    int32_t railingList;   // -1: none
};
// Filled by the stage data.
extern WalkwayVariant WalkwayVariants[kWalkwayVariants];
extern RailingList WalkwayRailingLists[kRailingLists];
extern ObjectNode* RailingObject;

// Distances and times of the fall.
constexpr float kWalkwayNearSq = 300.0f * 300.0f;
constexpr uint16_t kWalkwayShudderFrames = 31;
constexpr uint16_t kWalkwayDropFrames = 10;
constexpr uint16_t kWalkwayHangFrames = 61;
constexpr float kWalkwaySlowFallDepth = 80.0f;
constexpr float kWalkwayBlastDepth = 350.0f;
constexpr float kWalkwayRangeSq = 9060100.0f;

void WalkwayMain(Task* task, int32_t variant);
void WalkwayExec(Task* task);
void RailingExec(Task* task);

template <int32_t Variant>
void WalkwayEntry(Task* task) {
    WalkwayMain(task, Variant);
}

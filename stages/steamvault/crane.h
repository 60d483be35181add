#pragma once
// Act 2's crane: on its switch flag it lowers its hook, closes its claws,
// and when player 0 stands under them lifts him, carries him along its line,
// sets him down and comes back; an empty grab opens again and waits.
#include <cstdint>

struct ObjectNode;
struct Task;

// The crane's frame, and its hook whose child and that child's sibling are
// the two claws.
struct SteamvaultCraneModels {
    ObjectNode* frame;
    ObjectNode* hook;
};
extern SteamvaultCraneModels SteamvaultCrane;

// The crane's motion record.
struct CraneMotion {
    uint16_t switchFlag; // 7, or 8 with the low bit of rotation x
    float clawX, clawZ;  // the claw point's offset from the crane
    float carriedOffset; // the rider's height under the hook
    float stepX, stepZ;  // its move per pass along the line
    float ground;        // under the claws, 0.1 up
    int32_t clawAngle;   // 0 open .. 5632 closed
    float travelLength;
    float startX, startZ;
};
static_assert(sizeof(CraneMotion) == 44);

constexpr int32_t kCraneClawClosed = 5632, kCraneClawStep = 224;
constexpr float kCraneGrabReach = 10.0f, kCraneClawDrop = 113.0f, kCraneTravelStep = 2.0f;
constexpr uint8_t kCraneGrabAction = 12, kCraneReleaseAction = 24;

void SteamvaultCraneMain(Task* task);

#pragma once
// The tilting room: the player pushes the lever of "O LEVER" and the room's
// gravity tips 20 degrees that way; the loose things in its two strips (two
// patrolling robots, a bucket, a box and a potted plant) slide with it and,
// once it is level again, right themselves and go back to their places.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;

// The lever's tilt, kept over a respawn of the lever.
struct SavedTilt {
    int32_t x, z;
};
extern SavedTilt SavedLeverTilt;

constexpr float kTiltRoomRangeSq = 1020100.0f;
constexpr int32_t kLeverTilt = 0x0E38; // 20 degrees
constexpr int32_t kLeverTurn = 0xB6;

enum TiltLeverMode : int8_t { kLeverSetUp, kLeverIdle, kLeverTilting };
enum SlidingMode : int8_t { kSlidingSetUp, kSlidingStill, kSlidingSliding, kSlidingRighting, kSlidingHoming, kSlidingTurning };
enum SlidingKind : uint8_t { kRobotA, kRobotB, kBucket, kBox, kPlant, kSlidingKinds };

// Filled by the stage data.
struct TiltRoomModels {
    ObjectNode* leverBase;
    ObjectNode* lever;
    ObjectNode* sliding[kSlidingKinds];
};
extern TiltRoomModels AeroluneTiltRoom;

// What a sliding object keeps of where it was placed (robots walk back there).
struct SlidingHome {
    Vec3 position;
    int32_t heading;
};
static_assert(sizeof(SlidingHome) <= 16);

void TiltLeverMain(Task* task);
void TiltLeverExec(Task* task);
void RobotAMain(Task* task);
void RobotBMain(Task* task);
// "O BUKET" (Rushvane already has a BucketMain).
void TiltBucketMain(Task* task);
void BoxMain(Task* task);
void PlantMain(Task* task);
// Keeps an object inside its strip of the room, at its placed height.
void ClampToTiltRoom(Task* task);
// Turns the yaw toward home by 0x200 a pass; the difference left.
int32_t TurnTowardHome(Task* task);
// The tilt a push on the lever asks for, from the side the player stands.
void LeverTarget(int32_t towardPlayer, const Vec3& push, int32_t ownX, int32_t ownZ, int32_t* x, int32_t* z);

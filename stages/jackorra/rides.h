#pragma once
// The tables' rides: the second table's transfer paths ("Path"), four
// zones that carry the ball along a stage path onto a table, and the first
// table's two lift ramps ("JdaiL", "JdaiR"), which carry a fast enough ball
// up, tilt and throw it along a long path back over the table.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct PathData;
struct PathPoint;
struct Task;
struct TaskWork;

constexpr int kRideZones = 4;
constexpr uint8_t kNoZoneTouched = 100;
constexpr uint8_t kPathBallAction = 13;

namespace RideCarrier {
enum : uint8_t { None = 0, Small = 1, Large = 2 };
}
namespace RideMode {
enum : int8_t { Waiting = 0, Carrying = 1 };
}
// The transfer path's flags: path 1's middle stretch, where the player sees
// the normal camera.
constexpr uint16_t kRideMiddleStretch = 0x8000;

struct RideZone {
    Vec3 centre;
    bool box;         // a box of half sizes `size`, else a sphere of radius size.x
    Vec3 size;
    float raised;     // the shape's centre above the zone's centre
};
struct Ride {
    uint16_t points;      // of its stage path
    float pathLength;
    float rideLength;     // the ride ends at this distance
    float speed;          // a frame
    uint8_t carrier;      // RideCarrier
    int32_t cameraAdjust; // the table camera's adjust, or -1 for the camera left as it is
    int32_t sound;        // or -1
    Vec3 end;             // where the ball is set down
};
extern const RideZone RideZones[kRideZones];
extern const Ride TransferRides[kRideZones];
constexpr Vec3 kLargeCarrierAt{-67.0f, 446.0f, -2924.0f};
constexpr float kSmallCarrierAhead = 28.0f, kCameraBehind = 30.0f, kCameraRaise = 5.0f, kCameraNear = 20.0f;
constexpr float kCarrierFrameStep = 0.3f, kSmallCarrierFrames = 120.0f, kLargeCarrierFrames = 100.0f;
constexpr float kLargeCarrierScale = 5.0f;
// Path 1's middle stretch and where on it the idea lamp is taken.
constexpr float kMiddleFrom = 2200.0f, kMiddleTo = 5200.0f, kIdeaTakenFrom = 3600.0f;
constexpr uint8_t kTopIdeacapLevel = 5, kIdeaCapPayouts = 6, kIdeaCapRings = 50;
constexpr int32_t kIdeaCapSound = 241;
constexpr uint8_t kPathBonusRingsEach = 10;

// The lift ramps: side 0 "JdaiL", side 1 "JdaiR".
namespace RampMode {
enum : int8_t { Waiting = 0, Climbing = 1, Tilting = 2, Throwing = 3, Falling = 4 };
}
struct RampSide {
    uint16_t climbPoints;
    float climbLength;
    float rideLength;     // the top of the climb
    uint16_t throwPoints;
    float throwLength;
    uint8_t topPreset;    // TableCameraPreset at the top
    uint32_t armsKicker;  // JackorraFlag armed once the ball is back on the table
    int32_t rollBackHeading;
    Vec3 target;          // the ramp target, from the ramp's place
};
extern const RampSide RampSides[2];
// Where the ramps stand: their paths start at their foot there.
extern const Vec3 RampPlaces[2];
constexpr float kRampSlowDown = 0.05f, kThrowStep = 5.0f, kThrowLowered = 4.0f;
constexpr float kThrowCameraTarget = 10.0f, kThrowCameraBehind = 20.0f;
constexpr int32_t kTiltStep = 256, kFullTilt = -16384, kTiltBack = 1024;
constexpr float kSideCameraDistance = 64.0f, kFallenHeight = 35.0f;
constexpr int32_t kSideCameraAngles[2] = {49152, 16384};
constexpr uint16_t kRampTargetCamera = 0x0100; // the target has taken the camera
constexpr int16_t kRampJackpotFrames = 60;
constexpr uint8_t kRampTargetRings = 20, kRampJackpotRings = 150;
constexpr Vec3 kRampBox{0.0f, -61.5f, 15.0f};
constexpr float kRampRadius = 80.0f;

struct RideModels {
    PathData* zonePaths[kRideZones];
    PathData* rampPaths[2][2]; // side; the climb, then the throw
    ObjectNode* carriers[2];   // small, large
    ObjectNode* ramps[2];
};
extern RideModels JackorraRides;

// The transfer path's work by name.
uint8_t RideZoneOf(const TaskWork* tw);
float RideDistance(const TaskWork* tw);
float CarrierFrame(const TaskWork* tw);
void TransferPathMain(Task* task);
void TransferPathExec(Task* task);
void TransferPathDisplay(Task* task);
void PathZoneExec(Task* task);
void PathHoldExec(Task* task);

float RampDistance(const TaskWork* tw);
template <uint8_t Side>
void LiftRampMain(Task* task);
void LiftRampExec(Task* task);
void LiftRampDisplay(Task* task);
void RampTargetExec(Task* task);
void RampJackpotTimerExec(Task* task);

// Open paths of `points` points from `from` to `to`, exactly `length` long:
// the straight way with hops over it.
// `store` holds at least `points` points.
constexpr uint16_t kRidePathPoints = 201;
PathData* BuildRidePath(PathData* path, PathPoint* store, uint16_t points, Vec3 from, Vec3 to, float length);
void BuildRideModels();

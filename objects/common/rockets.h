#pragma once
// Rocket launchers: a base that offers a carrier whose handle the player
// grabs; the carrier then flies off with the player, level toward the
// base's target or straight up. The switched kinds wait for their switch
// and turn it off again after each ride.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Action;
struct Model;
struct ObjectNode;
struct TexList;
struct SpriteFrame;

// The base's mode byte.
enum RocketBaseMode : int8_t {
    kRocketBaseInit = 0,
    kRocketBaseIdle = 1,
    kRocketBaseOpening = 2,
    kRocketBaseOpen = 3,
    kRocketBaseClosing = 4,
};
// The base's spare byte B.
constexpr uint8_t kRocketNoCollision = 0x02; // no dynamic collision node could be had
constexpr uint8_t kRocketLiftedOff = 0x04;   // the carrier left: close (plain kinds: and offer the next)
constexpr uint8_t kRocketBaseGone = 0x08;    // retired by range

// The carrier's mode byte.
enum RocketCarrierMode : int8_t {
    kCarrierSetUp = 0,
    kCarrierSlide = 1,
    kCarrierReady = 2,
    kCarrierAlign = 3,
    kCarrierLift = 4,
    kCarrierFlight = 5,
    kCarrierReleased = 6,
    kCarrierEnding = 7,
    kCarrierCancelled = 8,
};
// The carrier's spare byte B.
constexpr uint8_t kCarrierJumpOffAllowed = 0x04;
constexpr uint8_t kCarrierCancel = 0x08;
constexpr uint8_t kCarrierUpward = 0x10;
constexpr uint8_t kCarrierLifted = 0x20;

// Passes of flight before the rider may let go.
constexpr uint16_t kRocketHoldPassesH = 10;
constexpr uint16_t kRocketHoldPassesV = 15;
// How close the hand must come to the handle.
constexpr float kRocketGrabHeight = 2.0f;
constexpr float kRocketGrabRadiusSq = 30.25f;
// An upward ride ends this far above the target's height.
constexpr float kRocketClimbAboveTarget = 300.0f;

// The carrier's MotionWork.
struct RocketCarrierWork {
    TaskWork* baseWork;  // the base's TaskWork when the carrier was made
    Task* base;          // the base task; null once the carrier let it go
    uint32_t baseSerial; // the base task's serial: a new task in its slot has another
    Vec3 alignStep;      // y: the slide step until the carrier is in place
    Vec3 grab;           // x: the flight speed once flying
    float targetDistanceSq;
    float alignCounter;
    float slideCounter;  // later the last frame of the lift-off
};
RocketCarrierWork* CarrierWork(Task* carrier);

// Horizontal carriers now flying or waiting; stage code may cancel them all.
constexpr int kRocketCarrierSlots = 10;

// Exported for tests.
extern Task* RocketCarrierTable[kRocketCarrierSlots];

// The base with its opening animation and its solid shape, the two carriers
// and the flame sprite; bound at start-up (null: nothing drawn and nothing
// animates).
extern Action* RocketBaseAction;
extern Model* RocketBaseCollisionModel;
extern Action* RocketCarrierActionH;
extern Action* RocketCarrierActionV;
extern TexList* RocketFlameTexlist;
extern const SpriteFrame* RocketFlameFrames;

void ResetRocketTable();
void CancelAllRocketCarriers();

// Per character 0-7, in the player's own frame.
// Exported for tests.
extern const Vec3 RocketHandOffsetTable[8];

void RocketHMain(Task* task);
void RocketHSMain(Task* task);
void RocketVMain(Task* task);
void RocketVSMain(Task* task);
void InitRocketH(Task* task);
void InitRocketV(Task* task);
void RocketDisplay(Task* task);
void RocketDestructor(Task* task);
void SpawnRocketCarrierH(Task* base);
void SpawnRocketCarrierV(Task* base);

// The base's dynamic collision: a node made from the model, and the player
// test that moves it to the base while someone is near.
ObjectNode* AddRocketCollision(Task* task, Model* model);
void UpdateRocketCollisionNode(TaskWork* work, ObjectNode* node);

void RocketCarrierExec(Task* task);
void RocketCarrierAlignExec(Task* task);
void RocketCarrierLiftExec(Task* task);
void RocketCarrierFlightExec(Task* task);
void RocketCarrierAfterH(Task* task);
void RocketCarrierAfterV(Task* task);
void RocketCarrierEndV(Task* task);
void RocketCarrierDisplay(Task* task);
void RocketCarrierDestructor(Task* task);
// 1 when player n took the handle.
int32_t RocketCarrierGrabTest(Task* carrier, int32_t n);

void VectorToAnglesB(const Vec3* v, int32_t* outYaw, int32_t* outPitch);
// Where the handle node of the carrier's model is at the frame, turned by
// the carrier's yaw and then its pitch; zero without a motion.
void GetRocketNodePoint(const TaskWork* carrier, const Action* model, float frame, Vec3* out);

#pragma once
// The act-2 street traffic: nine cars around the loop road, started by the
// loop path of the act's path list. Each car keeps its lane, its distance to
// the car ahead and each road zone's speed, brakes hard (screech, nose dip,
// horn) for a player just ahead of it, hums while player 0 is near, pushes
// a player it runs into aside, and is moving land a player can ride.
#include <cstdint>

#include "core/work.h"
#include "stages/common/address_word.h"

struct Action;
struct ObjectNode;
struct Task;
struct TexList;

constexpr int kRushvaneCarCount = 9;
constexpr float kRushvaneLoopLength = 8112.7256f;
constexpr float kRushvaneCarTopSpeed = 4.8f;

struct RushvaneCarSlot {
    uint8_t kind;
    float start;
    float lane;
};
extern const RushvaneCarSlot RushvaneCarSlots[kRushvaneCarCount];

// The car kinds' stage data: land-collision model, drawn action, texture
// list; null until bound (the car then drives undrawn and is no ground).
struct RushvaneCarKind {
    ObjectNode* land;
    const Action* action;
    TexList* texlist;
    float topSpeed;
};
extern RushvaneCarKind RushvaneCarKinds[4];

// Car TaskWork mode bits.
constexpr int8_t kCarEmergencyStop = 0x01;
constexpr int8_t kCarHumWanted = 0x40;
constexpr uint8_t kCarHumPlaying = 0x80;

constexpr int32_t kCarScreechSound = 98, kCarHornSound = 119, kCarHumSound = 97, kCarPushSound = 99;

// Where the manager last found player 0 on the loop, before the cars run.
extern float RushvanePlayerLoopDistance;
extern int32_t RushvanePlayerLoopOffset;

void StartRushvaneTraffic(Task* task);
void CreateRushvaneCars(Task* manager);
void RushvaneTrafficExec(Task* task);
void RushvaneTrafficDestroy(Task* task);
void RushvaneCarInit(Task* task);
void RushvaneCarExec(Task* task);
void RushvaneCarDisplay(Task* task);
void RushvaneCarDestroy(Task* task);
// The glare toward the camera: head lights at the front, brake lights while
// the brake-light frames run (one is taken each time).
void DrawCarHeadlightGlare(Task* task);
void DrawCarBrakeLightGlare(Task* task);
// The glare brightness from how squarely the lights face the camera (d).
float CarHeadlightIntensity(float d);
float CarBrakeLightIntensity(float d, uint16_t framesLeft);
extern TexList* RushvaneGlareTexlist; // one texture, shared with other effects
void DrawRushvaneCar(Task* task);
void FollowCarPath(Task* task);
void AddCarRiderTurn(Task* task);
void UpdateCarContact(Task* task);
void PushPlayerFromCar(Task* car, int32_t slot);
void UpdateCarSpeed(Task* task);
void UpdateCarEmergencyStop(Task* task);
void UpdateCarEngineSound(Task* task);

// The gap from a car at `own` to the car ahead at `ahead` along the loop.
// The gap to the car ahead along a loop of the given length.
float RushvaneCarGap(float own, float ahead, float loopLength = kRushvaneLoopLength);
// The speed a car of `kind` aims for (zones, the car ahead, a player in the lane).
float RushvaneCarTargetSpeed(int kind, float distance, float speed, float gap, float aheadSpeed);

// Car work: mode bits, car number in byte 1, kind in byte 3, brake-light
// frames beside the flags, lean in the per-object word, the car ahead and
// the land node in the work words; scale x distance along the loop, y speed,
// z top speed. The motion block keeps the last position, the nose dip and
// the stop timer; the ext block the carry records a rider reads.
float& CarDistance(TaskWork* tw);
float& CarSpeed(TaskWork* tw);
AddressWord<TaskWork> CarAhead(TaskWork* tw);
float& CarStopTimer(Task* car);
int32_t& CarNoseDip(Task* car);

#pragma once
// The ruin's switch-worked things: the blue floor switch "AokiSwitch" with
// its own 32 switch bytes, the door of three floor switches ("O SW DOOR"),
// each of which shows the door from a fixed camera and lights a lamp of its
// frame, the side door that slides up before the player ("O SW DOOR X"),
// and two invisible markers ("O Dou1", "O Dou2").
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;

constexpr int kAokiSwitchCount = 32;
// Bit 0 on, bit 1 changed; only the blue switches read or write these.
extern uint8_t AokiSwitchTable[kAokiSwitchCount];

// The blue switch's kinds, as its first parameter gives them.
constexpr uint16_t kAokiToggle = 0, kAokiPush = 1, kAokiOffAfterAWhile = 2, kAokiTurnOnOnly = 3, kAokiUndefined = 4;
constexpr uint8_t kAokiPressHold = 15;
constexpr float kAokiDrawRange = 410.0f, kAokiNearRange = 30.0f;
constexpr int32_t kAokiClickSound = 13;

// The parameters as the switch reads them: the kind 0-4 and the id 0-31.
// A negative parameter counts as 0 (it would index before the table).
uint16_t AokiSwitchKind(float scaleX);
int16_t AokiSwitchId(float scaleY);
// Kind 2's off time from its third parameter: 5 unless 5 < it < 30000.
uint16_t AokiSwitchOffTime(float scaleZ);

void AokiSwitchMain(Task* task);
void DrawAokiSwitch(Task* task);

// The three-switch door, its switches' fixed places and its shot.
constexpr int kTripleDoorSwitchCount = 3;
struct DoorSwitchPlace {
    Vec3 position;
    int32_t yaw;
};
extern const DoorSwitchPlace TripleDoorSwitchPlaces[kTripleDoorSwitchCount];
extern Task* TripleDoorSwitches[kTripleDoorSwitchCount];
constexpr Vec3 kDoorShotCamera{5861.0f, -2436.0f, 1327.0f}, kDoorShotTarget{6004.0f, -2426.0f, 1332.0f};
constexpr Vec3 kDoorFramePlace{6040.0f, -2413.0f, 1335.0f};
constexpr int32_t kDoorShotFirst = 100, kDoorShotShort = 49, kDoorShotLong = 230;
constexpr float kDoorRise = 44.0f, kDoorRiseStep = 0.2f, kDoorSwitchSink = -1.7f;
constexpr int32_t kDoorPressSound = 200, kDoorLampSound = 6, kDoorMoveSound = 194;
constexpr int8_t kDoorClosed = 0, kDoorRising = 4, kDoorOpen = 6;
constexpr int8_t kDoorSwitchUp = 0, kDoorSwitchSinking = 1, kDoorSwitchShot = 2, kDoorSwitchShotEnd = 3,
                 kDoorSwitchDown = 6;

void TripleSwitchDoorMain(Task* task);
void TripleSwitchDoorExec(Task* task);
void DrawTripleSwitchDoor(Task* task);
void DoorSwitchExec(Task* task);
void DrawDoorSwitch(Task* task);

constexpr float kSideDoorRadius = 26.0f, kSideDoorHalfHeight = 3.0f;
constexpr int8_t kSideDoorClosed = 0, kSideDoorOpening = 2, kSideDoorOpen = 3, kSideDoorClosing = 4;
void SideDoorMain(Task* task);
void SideDoorExec(Task* task);
void DrawSideDoor(Task* task);

void DoorMarkerMain(Task* task);
void DoorMarker2Main(Task* task);

// The models; null until bound.
struct VinecryptSwitchModels {
    Model* aokiBase;
    Model* aokiButton;      // its materials 1 and 2 are the lamp
    ObjectNode* door;
    ObjectNode* doorFrame;  // its materials hold the three lamps
    Model* doorSwitchBase;
    Model* doorSwitchButton;
    Vec3 doorSwitchButtonAt; // the button's place on the base
};
extern VinecryptSwitchModels VinecryptSwitches;

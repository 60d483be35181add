#pragma once
// The plant's elevator cabin ("O ELEVATOR"): placed once per act, it stands
// where its act's row says, carries a player standing in it down to the
// act's bottom and opens its two doors there.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;

// The cabin's drawing and its floor; null until the stage data binds them.
struct SteamvaultElevatorModels {
    ObjectNode* cabin;     // drawn at the task
    ObjectNode* collision; // the floor a rider stands on (10.5 up), placed at the task plus its position
    ObjectNode* door;      // each door, drawn at its offset
};
extern SteamvaultElevatorModels SteamvaultElevator;

// Where each act's cabin stands and how far down it goes. Act 1's never
// moves; act 3's stands a step above the head of its road.
struct ElevatorRow {
    Vec3 start;
    float bottom;
};
extern const ElevatorRow ElevatorRows[4];

constexpr float kElevatorFloorHeight = 10.5f;
constexpr float kElevatorSpeed = 0.6f;
constexpr int32_t kElevatorMoveSound = 306, kElevatorStopSound = 307;

// Modes.
constexpr int8_t kElevatorInit = 0, kElevatorOpen = 1, kElevatorWaiting = 2, kElevatorGoingDown = 3,
                 kElevatorOpening = 4, kElevatorStanding = 5;

void ElevatorMain(Task* task);

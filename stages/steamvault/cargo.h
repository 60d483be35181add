#pragma once
// The cargo cars of acts 2 and 3 and act 2's train ride in the hall high
// above the plant (round (0, 10000, 1720)): the hall's task, which makes the
// train when a player comes near, holds player 0 inside the hall and ends
// the ride when the lever is pulled; and the train, which runs along +z to
// its rest, then shuttles back and forth.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

constexpr Vec3 kCargoHall{0.0f, 10000.0f, 1720.0f};
constexpr float kCargoHallNear = 3000.0f, kCargoHallLeave = 2500.0f;
constexpr float kCargoHallEnd = 3440.0f; // player 0 goes no further along z
constexpr int32_t kCargoRideSound = 325;
constexpr Vec3 kRideDropPoint{-70.0f, 10007.0f, 3250.0f};
constexpr Vec3 kRideLedge{-850.0f, 3030.0f, -3183.0f};

// The train: its head's start, speeds and the points it rests at.
constexpr Vec3 kTrainStart{55.0f, 9990.0f, -500.0f};
constexpr float kTrainTopSpeed = 5.0f, kTrainAcceleration = 0.1f;
constexpr float kTrainRestBack = 2924.0f, kTrainRestFront = 3440.0f;
constexpr int32_t kTrainStop = 400, kTrainFirstStop = 200;

// The hall task's modes.
constexpr int8_t kHallWaiting = 0, kHallOpen = 1, kHallRideCalled = 2, kHallRideEnding = 3;
// The train's modes.
constexpr int8_t kTrainForward = 0, kTrainRunning = 1, kTrainBraking = 2, kTrainStopped = 3,
                 kTrainBackward = 4, kTrainRunningBack = 5, kTrainBrakingBack = 6;

// The braking distance from full speed at 0.1 a pass.
float TrainBrakingDistance();

void CreateSteamvaultCargoAreaTask();
void CargoAreaTask(Task* task);
void InitTrainTask(Task* task);
void TrainTask(Task* task);

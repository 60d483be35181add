#pragma once
// The cargo kinds of acts 2 and 3: cars, their tops, containers, couplings
// and the enemy container whose door opens as a player comes by. Placed by
// the set files they stand where they are; the hall's train builds the same
// kinds into a train that moves with it and carries whoever stands on it.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;

// Stand-ins until the data binds the cars' models.
struct SteamvaultCargoModels {
    ObjectNode* car;
    Action* top;
    ObjectNode* coupling;
    ObjectNode* container[2];
    Action* enemyContainer;
    ObjectNode* enemyDoor;
};
extern SteamvaultCargoModels SteamvaultCargo;

// The sub-mode each kind is started with: placed by a set file or built into
// the train.
constexpr uint8_t kCargoPlaced = 0, kCargoTrainCar = 1;
// The train's cars, head first.
constexpr int kTrainListLength = 22;
extern const int8_t TrainList[kTrainListLength];
constexpr float kTrainCarStep = -172.0f, kTrainTopBack = -86.0f;
constexpr float kCargoNear = 100.0f;
constexpr int32_t kEnemyContainerSound = 327;
constexpr float kEnemyContainerReach = 55.0f;

// The object-list entries.
void CargoMain(Task* task);
void CargoTopMain(Task* task);
void ConnectionMain(Task* task);
void CargoContainerMain(Task* task);
void EnemyContainerMain(Task* task);
// The start car that takes player 0 up to the hall (cargo_start.cpp).
void CargoStartMain(Task* task);
constexpr int32_t kCargoStartSound = 325;
constexpr int8_t kCargoStartWaiting = 0, kCargoStartBoarding = 1, kCargoStartRumbling = 2, kCargoStartPulling = 3,
                 kCargoStartAway = 4, kCargoStartDone = 6;
// Builds the train's cars as children of the train from its list.
void BuildTrainCars(Task* train);

// ---- the ride's hall (cargo_ride.cpp) ----

// Rail pieces and the two ride floors, stand-ins until the data binds them.
struct SteamvaultRideModels {
    ObjectNode* railA;
    ObjectNode* railB;
    ObjectNode* floorA; // stands still under the train
    ObjectNode* floorB; // the strip that carries a rider back
};
extern SteamvaultRideModels SteamvaultRide;

constexpr float kRailStep = 520.0f, kRailSpeed = 20.0f, kRailSlowest = 2.0f;
constexpr float kFloorDrift = -2.0f, kFloorRush = -5.0f, kFloorLaunch = 1.8f;
constexpr int32_t kFloorSpin = 2000;
// The floor carrying a rider's modes.
constexpr int8_t kFloorWaiting = 2, kFloorHeld = 3, kFloorReady = 4, kFloorRushing = 5;

Task* InitCargoRails();
void CargoRails(Task* task);
void CreateRideFloors();
void RideFloor(Task* task);
Task* InitCargoFade();
void CargoFadeTask(Task* task);

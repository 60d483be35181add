#pragma once
// Gusteryn's plants: dandelions whose fluff the players blow off and whose
// seeds drift on the whirlwind's wind, the pompom flower, the bouncing
// flower that throws a player higher on each bounce ("O POLINE"), swaying
// plants and trees, flowers, and the act-1 rocks flying up around the
// whirlwind's axis ("O SETIFF").
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;

constexpr int kDandelionFluffCount = 13;
constexpr int kFlyingRockModels = 10;

// The stage models; null until bound.
struct GusterynPlantModels {
    Model* dandelionStem;
    Model* dandelionHead;
    ObjectNode* fluff;
    Model* pompomBase;
    ObjectNode* pompomHeads[2]; // model at its offset
    Model* flowerBase;
    Model* springs[2];
    Vec3 springOffset;
    Action* swayPlant;
    Action* swayTree;
    ObjectNode* flowerA;
    ObjectNode* flowerB;
    ObjectNode* rockSourceMarker;
    Model* flyingRocks[kFlyingRockModels];
};
extern GusterynPlantModels GusterynPlants;

// Bounce flower modes and throw speeds by bounce count.
constexpr int8_t kFlowerSetUp = 0, kFlowerWaiting = 1, kFlowerPressed = 3, kFlowerThrowing = 4, kFlowerRearm = 5,
                 kFlowerGone = 6;
constexpr int32_t kBounceSound = 55;

void DandelionExec(Task* task);
void DrawDandelion(Task* task);
void UpdateDandelionHead(Task* task);
void DandelionFluffExec(Task* task);
void DrawDandelionFluff(Task* task);
void DandelionSeedExec(Task* task);

void PompomFlowerExec(Task* task);
void DrawPompomFlower(Task* task);

void BounceFlowerExec(Task* task);
void WaitBounceFlowerLanding(Task* task);
void BounceFlowerHoldGuard(Task* task);
void BounceFlowerPress(Task* task);
void BounceFlowerThrow(Task* task);
void BounceFlowerRearm(Task* task);
void DrawBounceFlower(Task* task);

void SwayPlantExec(Task* task);
void DrawSwayPlant(Task* task);
void SwayTreeExec(Task* task);
void DrawSwayTree(Task* task);
void FlowerAExec(Task* task);
void FlowerBExec(Task* task);

void FlyingRocksSourceExec(Task* task);
void FlyingRocksBurstExec(Task* task);
void FlyingRockExec(Task* task);
void DrawFlyingRock(Task* task);

// Work views shared with the tests.
uint16_t& DandelionFluffLeft(TaskWork* tw);
uint16_t& BounceCount(TaskWork* tw);

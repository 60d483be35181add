#pragma once
// Four simple machines of the factory: the pendulum hammer ("O HAMMER")
// that knocks away a player it hits, the hanging spiked weight
// ("O MOVA_THORN") that bobs and spins, the container ("O CONTAINER") of
// any size and the step block ("O SETSTEP").
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;

constexpr float kHammerSwing = 14848.0f;
constexpr float kHammerHeadRadius = 150.89459075f;
constexpr float kAngleUnitRadians = 9.5873779296875e-5f;
constexpr int32_t kHammerCooldown = 30;
constexpr int32_t kThornBobStep = 512, kThornSpinStep = 1024;
constexpr float kThornBob = 15.0f;
constexpr float kContainerSmallest = 1.0f, kContainerLargest = 15.0f;

struct HazardModelSet {
    ObjectNode* hammerFrame;
    ObjectNode* hammer;
    ObjectNode* thornMount;
    ObjectNode* thornChain;
    ObjectNode* thornBall;
    ObjectNode* container;
    ObjectNode* step;
};
extern HazardModelSet HazardModels;

// The hammer's knock speed at its swing phase for its step (scale x).
float HammerKnockSpeed(int32_t phase, float step);
int32_t HammerCooldown(const TaskWork* hammer);
float ThornBobOffset(const TaskWork* thorn);
// The container's size from its scale x: a tenth of it, within 1 to 15.
float ContainerSize(float scaleX);

void FactoryHammerMain(Task* task);
void HangingThornMain(Task* task);
void FactoryContainerMain(Task* task);
void FactoryStepMain(Task* task);

void BuildHazardModels();

#pragma once
// The fountain ("O FOUNT"): a water jet rising and falling in a slow cycle
// that throws a player who steps into it, drawn from the jet and two parts
// that pulse and wobble; it also steps the water texture of the land around it.
#include <cstdint>

#include "platform/kv/math.h"

struct ModelMaterial;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;

struct FountainModels {
    ObjectNode* jet;     // a model with a child node and the child's sibling
    ObjectNode* wobble;
    ObjectNode* pulse;
    TexList* texlists[4]; // by texture frame
    ModelMaterial* water; // the land's water material; null: none
};
extern FountainModels RushvaneFountain;

enum FountainPhase : uint8_t { kJetLow = 0, kJetRising = 1, kJetHigh = 2, kJetFalling = 3 };
constexpr int32_t kFountainSound = 105, kFountainLaunchSound = 106;

// The fountain's small work: the launch a jet gives a player this phase.
struct FountainLaunchWork {
    Vec3 velocity;
};
void FountainMain(Task* task);
void ComputeFountainLaunch(Task* task);
void LaunchPlayerFromFountain(Task* task);
void CycleFountainJet(TaskWork* tw);
void WobbleFountainJet(TaskWork* tw);
void DrawFountainJet(Task* task);
void FountainWobblePartExec(Task* task);
void DrawFountainWobblePart(Task* task);
void FountainPulsePartExec(Task* task);
void DrawFountainPulsePart(Task* task);

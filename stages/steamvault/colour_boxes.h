#pragma once
// Act 1's carrying puzzle: eight colour boxes ("O BOX SWITCH") a player
// carries and sets down at their holes, where each slides in, turns a
// quarter and sinks, marking its colour's slot; the two hole groups ("O Box
// Ana") turn their switch on (4, 17) once all four of their boxes are in.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;

// Their shapes; null until the stage data binds them.
struct SteamvaultBoxModels {
    ObjectNode* boxes[4]; // A-D
    Action* hole;         // 30 frames
    ObjectNode* lids[4];  // nodes of the hole's tree, A-D: colours c and c + 4 share one
    ObjectNode* holeShape;
};
extern SteamvaultBoxModels SteamvaultBoxes;

struct BoxHole {
    Vec3 position;
};
extern const BoxHole kBoxHoles[8];

constexpr int32_t kBoxColours = 8, kHoleFrames = 30;
constexpr float kBoxRangeSq = 40000.0f, kHoleRangeSq = 250000.0f;
constexpr float kBoxTakeReachSq = 25.0f, kBoxBreakDrop = 1.0f, kBoxSunk = 5.0f;
constexpr int32_t kBoxSlideSteps = 45, kBoxTurnSteps = 16, kBoxTurnStep = 1024, kBoxWaitSteps = 5,
                  kBoxSinkSteps = 90;
constexpr int32_t kHoleGroupSwitch[2] = {4, 17};
constexpr uint32_t kHoleLandFlags = 0x20000000;

// The box's modes.
constexpr int8_t kBoxFree = 1, kBoxSliding = 2, kBoxTurning = 3, kBoxWaiting = 4, kBoxSinking = 5,
                 kBoxPlaced = 6, kBoxBroken = 7;

void ColourBoxMain(Task* task);
void BoxHoleMain(Task* task);
int32_t ColourBoxColour(const Task* box);

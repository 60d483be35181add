#pragma once
// The plant's sliding door ("O GATE1"), whose two leaves slide apart for
// player 0 coming at its front and close once he has gone; the electric
// field ("O BIRIBIRI"), a spark that never stops; and the dynamite
// container ("O CONTAINER"), which bursts into tumbling pieces when the
// charges of its id are armed.
#include <cstdint>

struct ObjectNode;
struct Sprite;
struct Task;

struct SteamvaultDoorFieldModels {
    ObjectNode* leafA;
    ObjectNode* leafB;
    ObjectNode* fieldBase;
    const Sprite* spark; // 16 frames
    ObjectNode* container;
    ObjectNode* pieces; // the container's piece tree, siblings in order
};
extern SteamvaultDoorFieldModels SteamvaultDoorField;

constexpr float kDoorLeafHalf = 22.4f, kDoorOpenMost = 35.0f, kDoorOpenStep = 0.1f;
constexpr float kDoorReach = 22.4f, kDoorHalfHeight = 30.0f, kDoorRangeSq = 250000.0f;
constexpr int32_t kDoorSound = 313;
constexpr int8_t kSlidingShut = 1, kSlidingOpening = 2, kSlidingOpen = 3, kSlidingClosing = 4;

constexpr int32_t kSparkFrames = 16;
constexpr float kContainerRangeSq = 250000.0f, kPieceSpeed = 3.0f, kPieceFall = 0.05f;
constexpr int32_t kPieceLife = 240, kPiecePuffEvery = 8;

void SlidingDoorMain(Task* task);
void ElectricFieldMain(Task* task);
void DynamiteContainerMain(Task* task);
// How far the door's leaves stand apart from shut (0-35).
float SlidingDoorOpening(const Task* door);

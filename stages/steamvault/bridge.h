#pragma once
// The hall's turning bridge ("O BRIDGE"): on switch flag 6 it draws its deck
// back along its axis, turns it nearly a quarter turn and pushes it out
// again; the next press of the flag takes it back the same way. A player
// standing on it moves and turns with it.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;

struct SteamvaultBridgeModels {
    ObjectNode* deck;  // the sliding and turning span
    ObjectNode* deckA; // the turntable under it, turning with it
    ObjectNode* deckB; // the fixed landing
};
extern SteamvaultBridgeModels SteamvaultBridge;

// It always stands here, wherever it was placed.
constexpr Vec3 kBridgePlace = {0.0f, 68.0f, -1810.0f};
constexpr float kBridgeStartOffset = 39.0f;
constexpr float kBridgeSlideBack = -0.325f, kBridgeSlideOut = 0.34166667f;
constexpr int32_t kBridgeTurnSpeed = 68;
constexpr int32_t kBridgeSlidePasses = 120, kBridgeTurnPasses = 240;
constexpr int32_t kBridgeSwitchFlag = 6;
constexpr int32_t kBridgeStopSound = 307, kBridgeMoveSound = 328;

// Modes: at rest out, drawing back, pushing out, turning, at rest turned,
// then the same on the way back.
constexpr int8_t kBridgeInit = 0, kBridgeRestOut = 1, kBridgeBack = 2, kBridgeOut = 3, kBridgeTurning = 4,
                 kBridgeRestTurned = 5, kBridgeBackAgain = 6, kBridgeOutAgain = 7, kBridgeTurningBack = 8;

void SteamvaultBridgeMain(Task* task);

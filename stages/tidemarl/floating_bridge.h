#pragma once
// The act-0 floating bridge: 25 planks between two end pieces that ride the
// water, creak while they move and are solid ground while a player is near.
#include <cstdint>

struct CollisionEntry;
struct ObjectNode;
struct Task;

constexpr int kBridgePlanks = 25;
constexpr float kBridgeX = 2803.0f, kBridgeY = -1.0f, kBridgeZ = 365.0f;
constexpr float kBridgeLength = 1150.0f;

struct BridgeHeights {
    float end[2];
    float plank[kBridgePlanks];
    int32_t tilt[kBridgePlanks];
};
extern BridgeHeights FloatingBridgeHeights;
extern Task* FloatingBridgeTask;

// Stage data; null until bound (then nothing is drawn and nothing is solid).
struct FloatingBridgeModels {
    ObjectNode* endPiece[2];
    ObjectNode* endPieceLand[2];
    const CollisionEntry* endPieceShapes[2]; // four each
    ObjectNode* plank;
    ObjectNode* plankLand;
    const CollisionEntry* plankShapes; // two
};
extern FloatingBridgeModels FloatingBridgeData;

void CreateFloatingBridge();
void FloatingBridgeInit(Task* task);
void FloatingBridgeExec(Task* task);
void BridgeEndPieceInit(Task* task);
void BridgeEndPieceExec(Task* task);
void BridgeEndPieceDisplay(Task* task);
void BridgePlankInit(Task* task);
void BridgePlankExec(Task* task);
void BridgePlankDisplay(Task* task);

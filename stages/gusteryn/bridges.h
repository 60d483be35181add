#pragma once
// Gusteryn's bridges and breakable rocks: the plain hanging bridge, the
// hanging bridges that break plank by plank when a player runs onto their
// far anchor, the bridge Q-702 shoots down, the stone bridge, and the rocks
// that break when attacked, alone or with every rock of their broken id.
#include <cstdint>

#include "platform/kv/math.h"

struct BridgeData;
struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;

// A linked rock group shares one entry here; ids outside it link nothing.
constexpr int kBrokenIdCount = 64;
extern uint32_t GusterynBrokenIds[kBrokenIdCount];

constexpr int32_t kBreakSound = 64;
constexpr float kRockBreakSpeed = 1.2f;
constexpr float kBridgeCollisionRadius = 500.0f;
constexpr int8_t kBridgeFallState = 3, kBridgeNearOffState = 30, kBridgeRetireState = 100;

// Stage records; null until bound (the bridges then only range out).
struct GusterynBridgeModels {
    BridgeData* hanging[2]; // records 1 and 2
    Model* target;          // the shot bridge's target
    ObjectNode* const* targetPieces; // null-ended: what it breaks into
    TexList* targetTexlist;          // "E_SAI"
    ObjectNode* stoneBridge;
    Model* breakRocks[3];   // "O BROCU" by parts
    ObjectNode* rockNodes[12];
};
extern GusterynBridgeModels GusterynBridges;

void HangingBridgeInit(Task* task);
void CollapsingBridgeInit(Task* task);
void CollapsingBridge2Init(Task* task);
void CollapsingBridgeExec(Task* task);
void ShotBridgeInit(Task* task);
void ShotBridgeExec(Task* task);
void DropBridgePlanks(Task* task);
void BothFloatingPieceDisplays(Task* task);
void StoneBridgeExec(Task* task);

void BreakRockInit(Task* task);
void BreakRockExec(Task* task);
void DrawBreakRock(Task* task);
void BreakRockBody(Task* task);
void TurningRockInit(Task* task);
void TurningRockExec(Task* task);
void DrawTurningRock(Task* task);
Task* CreateRockPieces(const TaskWork* at, uint8_t count, uint8_t firstNode);
void RockPiecesExec(Task* task);

// The broken id a rock links to (its scale z); -1 outside the table.
int32_t RockBrokenId(const TaskWork* tw);

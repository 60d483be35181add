#pragma once
// The loose pieces Gusteryn's objects come apart into, and the two objects
// the whirlwind tears apart: the bridge it lifts away ("O TORBRI") and the
// rocks it pulls in ("O_VCROK"). DrawGusterynPart is the piece display the
// other stages use for their own pieces too.
#include <cstdint>

#include "core/work.h"
#include "stages/common/address_word.h"
#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;

constexpr int kBridgePieceCount = 18;
constexpr int kRockPieceSetCount = 5;
constexpr Vec3 kWhirlwindRockGoal{3859.0f, -400.0f, -1965.0f};

// The stage models of the pieces and the two objects; null until bound.
struct GusterynPieceModels {
    ObjectNode* bridgePieces[kBridgePieceCount];
    ObjectNode* rockPieces[kRockPieceSetCount];
    ObjectNode* bridges[4];
    Model* rocks[2];
};
extern GusterynPieceModels GusterynPieces;

// A piece task's node (the model it draws, its offset from the object).
inline AddressWord<ObjectNode> PieceNode(TaskWork* tw) { return AddressWord<ObjectNode>(tw->objectPtr); }

// Piece modes.
constexpr int8_t kPieceWaiting = 2, kPieceThrown = 3, kPieceCarried = 4, kPieceSwirling = 5, kPieceGone = 6;

void DrawGusterynPart(Task* task);
void InitGusterynPiece(Task* task);
void GusterynPieceExec(Task* task);
void SpawnBridgePieces(Task* object, uint8_t carried);
void SpawnBridgePiecesAt(const Vec3* point, uint8_t carried, Task* parent);

void WhirlwindBridgeInit(Task* task);
void WhirlwindBridgeExec(Task* task);
void DrawWhirlwindBridge(Task* task);
void LiftWhirlwindBridge(Task* task);

void WhirlwindRockExec(Task* task);
void DrawWhirlwindRock(Task* task);

// Work views shared with the tests.
int16_t& PieceCounter(TaskWork* tw);

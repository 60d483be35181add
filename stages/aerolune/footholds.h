#pragma once
// The walkway pieces the cannons shoot away ("EDGE_1", "TALAP_0",
// "CONNECT_0") and the plates and cylinders that stay ("TALAP_1", "CYL_0" to
// "CYL_2"): moving land the player stands on. The breakable ones enter the
// cannons' target registry by their number and break into pieces, with a
// burst of chunks, when a shell hits them.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

enum FootholdKind : uint8_t { kEdge1, kTalap0, kConnect0, kTalap1, kCyl0, kCyl1, kCyl2, kFootholdKinds };

constexpr int kMaxFootholdPieces = 10;
constexpr float kFootholdRangeSq = 4410000.0f;
constexpr float kPieceGoneDistance = 300.0f;

// Filled by the stage data: the whole model (stood on) and the pieces it
// breaks into, each placed in the foothold's frame by its node's position.
struct FootholdModel {
    ObjectNode* whole;
    ObjectNode* pieces[kMaxFootholdPieces];
    int32_t pieceCount;
};
extern FootholdModel FootholdModels[kFootholdKinds];
extern ObjectNode* ChunkObject;

struct FootholdPiece {
    int32_t gone;
    Vec3 velocity;
    Vec3 position;
    int16_t spinX, spinZ;
    int16_t angleX, angleZ;
};

enum FootholdMode : int8_t { kFootholdSetUp, kFootholdWhole, kFootholdGone };

void FootholdMain(Task* task, FootholdKind kind);
template <FootholdKind Kind>
void FootholdEntry(Task* task) {
    FootholdMain(task, Kind);
}
// The registry's break callback: the foothold flies apart from the hit.
void BreakFoothold(TaskWork* owner, const Vec3* point, const Vec3* velocity);
// The pieces a foothold flies apart into; null while it is whole.
const FootholdPiece* FootholdPieces(const TaskWork* tw);

// A burst of tumbling chunks from a point; null when the heap is spent.
Task* SpawnChunks(const Vec3* point, float speed, float gravity, int32_t count, int32_t flags);

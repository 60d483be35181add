#pragma once
// Debris: the pieces a breakable object bursts into (a drum, a shutter, a
// wall, glass, a monitor). Every piece is a child task of the broken object
// and moves with the same few helpers: drag and bounce from a shared record,
// gravity, the move, the bounce, the floor clamp, a random small debris model
// coloured like the object, and that model's draw. The breaking object
// chooses the pieces' start values and calls the helpers in its own order;
// RunDebrisPiece is the life all of them follow.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Model;
struct ModelMaterial;

struct DebrisParams {
    float drag;   // share of the horizontal speed lost per pass
    float bounce; // share of the vertical speed kept, reversed, at a bounce
};
extern const DebrisParams DefaultDebrisParams; // drag 0.02, bounce 0.6

// The piece's physics, a view of its task's motion block.
struct DebrisPiece {
    const DebrisParams* params;
    Vec3 velocity;     // units per pass
    Vec3 pending;      // added to the velocity at the next move, then cleared
    int32_t spinX;     // angle units per pass, added to rotation x
    int32_t spinZ;     // and to rotation z
    float floorHeight; // the piece never goes below it
    float factor;      // 1.0 for the small scraps
};

constexpr float kDebrisGravity = 0.08f;
constexpr float kDebrisFloorLift = 0.1f;
constexpr uint16_t kDebrisLandedFlag = 0x0001; // the last clamp touched the floor
constexpr int kDebrisLandingsToRest = 4;
constexpr int kDebrisModelCount = 4;

// The small debris models, one material each, bound by the stage that
// bursts objects into them.
extern Model* DebrisModelTable[kDebrisModelCount];

DebrisPiece* DebrisPieceOf(Task* task);

// What a piece draws, kept in its task work: the material chosen from the
// broken object's model (or, for a piece cut from the object's tree, the
// node's model), the debris model and the landings so far.
ModelMaterial* DebrisMaterialOf(const TaskWork* tw);
Model* DebrisModelOf(const TaskWork* tw);
int DebrisLandingsOf(const TaskWork* tw);
void SetDebrisCutModel(TaskWork* tw, Model* model);
Model* DebrisCutModelOf(const TaskWork* tw);

void SetDebrisParams(Task* task, const DebrisParams* params);
void ApplyDebrisGravity(TaskWork* tw, DebrisPiece* piece);
void MoveDebrisPiece(TaskWork* tw, DebrisPiece* piece);
void BounceDebrisPiece(TaskWork* tw, DebrisPiece* piece);
void ClampDebrisToFloor(TaskWork* tw, DebrisPiece* piece);
// A random debris model and a random material of the source model; nothing
// without a source model or when it has no materials to give.
void PickDebrisModel(TaskWork* tw, const Model* source);
void DrawDebrisPiece(TaskWork* tw);

// How a piece turns as it flies: pieces cut from the object's tree tumble
// about x and z, small scraps only about z.
enum class DebrisSpin : uint8_t { XZ, ZOnly };

// One pass of the shared life: the set-up on the first pass (params and
// display), then bounce or come to rest at the fourth landing, gravity,
// move and spin; in every mode the floor clamp. Answers whether the piece
// landed this pass, for creators that react to a landing.
bool RunDebrisPiece(Task* task, DebrisSpin spin, void (*display)(Task*));
bool DebrisPieceResting(const TaskWork* tw);

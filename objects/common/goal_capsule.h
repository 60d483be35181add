#pragma once
// The capsule at the end of a stage: a player landing on its button takes
// both players' control away, the glass bursts, small creatures go free and
// the stage is cleared a second later.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;
struct Model;
struct ModelMesh;

// Exported for tests.
extern ObjectNode* GoalCapsuleGlassModel;
// The stand the glass sits on and the button on top; bound at start-up.
extern ObjectNode* GoalCapsuleBaseModel;
extern ObjectNode* GoalCapsuleButtonModel;

enum GoalCapsuleMode : int8_t { kCapsuleClosed = 0, kCapsuleOpening = 1, kCapsuleCounting = 2, kCapsuleDone = 3 };
constexpr int32_t kCapsuleClearDelay = 60;

void GoalCapsuleMain(Task* task);
void GoalCapsuleExec(Task* task);
void GoalCapsuleDisplay(Task* task);
void ReleaseGoalCapsule(Task* task);
void GoalCapsuleButton(Task* button);
void CapsuleButtonDisplay(Task* button);
void ReleaseCapsuleButton(Task* button);
Task* GetGoalCapsuleTask();
int32_t GetGoalCapsuleButtonSlot();
void ClearGoalCapsuleRecord();
int32_t FindPlayerOnCapsuleButton(Task* button);

// One flying triangle of the burst glass, in the capsule's frame.
struct CapsulePiece {
    Vec3 position;        // the triangle's centre
    Angle rotation[3];
    Vec3 velocity;
    Angle spin;           // added to rotation x every pass
    Vec3 vertex[3];       // relative to the centre
    const int16_t* uvs;   // the triangle's texture coordinates in its mesh
    uint32_t texture;
    uint32_t countdown;   // the first piece holds the piece count, each next one less
};
constexpr int32_t kCapsulePiecePasses = 120;
// Triangles of the model's strip meshes.
uint32_t CountModelTriangles(const Model* model);
// Fills the pieces of one mesh; returns the next free piece.
CapsulePiece* FillCapsulePieces(const Model* model, const ModelMesh* mesh, CapsulePiece* piece, uint32_t* countdown);
// The pieces block of the glass model (null when it has no triangles or no memory).
CapsulePiece* BuildCapsulePieces(const ObjectNode* glass);
void UpdateCapsulePieces(TaskWork* tw);
void DrawCapsulePieces(const TaskWork* tw);

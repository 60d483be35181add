#pragma once
// The ice lids over holes: stood on until they break, which the rolling
// rock does by rolling into one, and Gub by dropping onto one or jumping up
// into it. A broken lid flies apart into its pieces, which rise, spread and
// fall away, leaving the rim.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct ObjectNode;
struct Model;

constexpr float kLidRangeSq = 1000000.0f;
constexpr float kLidBreakSpeed = 1.5f, kLidRockSpeed = 0.1f;
constexpr int32_t kLidBreakSound = 224;
constexpr float kLidPiecesGone = -200.0f;

enum LidMode : int8_t { kLidIntact = 0, kLidBreaking = 1, kLidBroken = 2 };

struct LidPiece {
    Vec3 offset;
    Vec3 velocity;
    int32_t rotation[3];
    int32_t spin[3];
};
// The lid's record on the game heap.
struct LidRecord {
    LidPiece* pieces;  // null until the break
    int32_t count;
    ObjectNode* intact;
    ObjectNode* broken; // its root is the rim, its children the pieces
};

struct LidModelSet {
    ObjectNode* medium;
    ObjectNode* large;
    ObjectNode* mediumBrokenA;
    ObjectNode* mediumBrokenB;
    ObjectNode* largeBroken;
};
extern LidModelSet LidModels;

// The dynamic-land flags of a lid by how far its model reaches.
uint32_t LidNodeFlags(float size);

void LidMainM(Task* task);
void LidMainM2(Task* task);
void LidMainL(Task* task);
void InitLid(Task* task, ObjectNode* intact, ObjectNode* broken, int32_t pieces);
void LidExec(Task* task);
void DrawLid(Task* task);
void LidDestructor(Task* task);
void AddLidNode(Task* task, const Model* intact);
void UpdateLidNode(const Model* model, LidRecord* record, Task* task);
int32_t LidBreakCheck(Task* task);
bool IsInsideLidCylinder(const Vec3* point, const Vec3* lid, float radius, float height);

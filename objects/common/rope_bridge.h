#pragma once
// Rope bridges: planks hung between posts that sag and twist under player 0.
// Every plank is a small spring-damper; the bridge bends its own copy of its
// model every pass and registers it for ground collision, so players walk on
// the bent planks. A stage can also make a bridge collapse: its planks fall
// away one after another, starting in the middle.
//
// Stage objects fill in a BridgeData record, store it in work word B and
// either run InitFloatingPieceC or call BridgeSetup and one of the execs.
#include <cstdint>

#include "core/work.h"
#include "platform/kv/math.h"

struct Task;
struct Model;
struct TexList;

// Ten tuning values; the bridge reads only the half width.
struct BridgeParams {
    float values[10];
};
constexpr int kBridgeHalfWidth = 7;

struct BridgeData {
    uint16_t firstPlank[4];      // vertex indices of plank 0
    uint16_t secondPlank[4];     // of plank 1
    uint16_t secondLastPlank[4]; // of the plank before the last
    uint16_t lastPlank[4];       // of the last plank
    uint16_t base[4];            // plank k in between uses 4k + base[j]
    float box[6];                // x min, x max, y min, y max, z min, z max in the bridge's frame
    float length;                // along x
    float plankScale;
    TexList* texlist;
    Model* model;                // four vertices per plank; the collision shape
    Model* postModel;
    Model* ropeModel;
    Model* plankModel;
    const BridgeParams* params;  // null: DefaultBridgeParams
};

// Vertex 1 and 2 are the plank's lower edge (side +z and -z); vertex 0 and 3
// are the rope tops above them.
struct BridgePlank {
    uint16_t anchored;
    uint16_t vertex[4];
    float height;      // y of the lower vertices
    float heightSpeed;
    float force;
    float torque;
    float twist;       // degrees about the bridge's x axis
    float twistSpeed;
    float railHeight;  // rope height above the plank
};

// Fewer planks leave no plank that can move between the two anchored ends.
constexpr uint16_t kBridgeMinPlanks = 4;
constexpr uint16_t kBridgePlayerNear = 0x0100;
constexpr float kBridgeRangeOutSq = 4000000.0f;
constexpr uint32_t kBridgeCollisionFlags = 0x38000000;

// The work words of a bridge task.
inline BridgePlank* BridgePlanks(const TaskWork* tw) { return static_cast<BridgePlank*>(tw->workPtrA); }
inline const BridgeData* BridgeDataOf(const TaskWork* tw) { return static_cast<const BridgeData*>(tw->workPtrB); }

// Returns false (and builds nothing) for a model with fewer than four
// planks, plank vertex indices outside the model, or no memory; such a
// bridge only ranges itself out.
bool BridgeSetup(Task* task);
void InitFloatingPieceC(Task* task);
void InitFloatingPieceA(Task* task);
void FloatingPieceExecB(Task* task);
void BridgeExecC(Task* task);
void FloatingPieceDisplayA(Task* task);
void FloatingPieceDisplayB(Task* task);
void BridgeDestructor(Task* task);
void DrawModelAtObjectY(TaskWork* tw);
void DrawSharedPiece(TaskWork* tw);
// How the planks of a breaking bridge fly off: each drifts at drift +
// spread x (three randoms 0..1, one per axis), turned by the bridge's yaw or
// not, with a puff of dust at every plank or at every odd one.
struct PlankDropRule {
    Vec3 drift;
    Vec3 spread;
    bool turnedByYaw;
    bool dustOnEveryPlank;
};
// The planks thrown sideways (DrawSharedPiece's rule).
constexpr PlankDropRule kSharedPlankDrop{{-3.8f, -1.5f, -1.0f}, {-1.4f, 2.0f, -0.5f}, true, false};
// Planks 1 .. n - 2 fall away as spinning pieces, the middle ones first.
void DropBridgePlanksWith(TaskWork* tw, const PlankDropRule& rule);

// The steps of a pass, exposed for the stage objects that drive a bridge.
void SetupPlankVertexIndices(TaskWork* tw);
void InitBridgePlanks(TaskWork* tw);
Vec3 GetPlayerInBridgeFrame(const TaskWork* tw);
bool IsPlayerOnBridgeBox(const TaskWork* tw, const Vec3* p);
void BridgeWeightStep(TaskWork* tw);
void AddBridgeWeight(TaskWork* tw, float x, float z);
void SimulateBridgePlanks(TaskWork* tw);
void UpdateBridgeVertices(TaskWork* tw);
void BridgeDisplayPlanks(TaskWork* tw);
void BridgeDisplayRails(TaskWork* tw);

// A fallen plank of a collapsing bridge.
void SpinningPieceExec(Task* task);
void SpinningPieceDisplay(Task* task);

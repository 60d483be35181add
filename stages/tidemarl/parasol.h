#pragma once
// Beach parasols and props ("O PARASOL") that break when attacked: the
// whole object stands until a hit, then its pieces fly apart and fade.
#include <cstdint>

struct ObjectNode;
struct Task;

constexpr int kParasolKinds = 5;
constexpr int kParasolObjects = 9; // the whole object, its pieces, then null

// Stage data, per kind: the whole object, then its pieces; null until bound.
struct ParasolModels {
    ObjectNode* objects[kParasolKinds][kParasolObjects];
};
extern ParasolModels ParasolData;

enum : int8_t { kParasolStanding = 0, kParasolBroken = 1 };
constexpr uint16_t kParasolBreakLife = 300;     // frames the pieces fly
constexpr uint16_t kParasolPieceSolidFrames = 21; // before they start to fade

void ParasolMain(Task* task); // "O PARASOL"; parameter x: kind
void ParasolExec(Task* task);
void DrawParasol(Task* task);
void ParasolBreakExec(Task* task);
void ParasolPieceExec(Task* task);
int ParasolKind(float parameter);

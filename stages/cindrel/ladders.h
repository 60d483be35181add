#pragma once
// Cindrel's ladders ("o_untei1", "o_untei2", "o_untei3", "o_untei6"): each
// lays an open path up its rungs, a point every 6 units, and hangs a path
// starter on it that puts player 0 on the path near its lower end.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;

constexpr int kLadderTypes = 4;
constexpr float kLadderRungStep = 6.0f;

struct LadderType {
    uint16_t points;
    Vec3 firstPoint; // local
    Vec3 centre;     // of its collision cylinder
    float radius, height;
};
extern const LadderType LadderTypes[kLadderTypes];
// The ladders' trees; a ladder without one is not drawn.
extern ObjectNode* LadderModels[kLadderTypes];

void Untei1Main(Task* task);
void Untei2Main(Task* task);
void Untei3Main(Task* task);
void Untei6Main(Task* task);
void LadderExec(Task* task);
void DrawLadder(Task* task);

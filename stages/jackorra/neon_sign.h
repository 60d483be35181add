#pragma once
// The hall's big neon sign: a base, a light panel whose lamps step through
// four light patterns by shifting their texture pairs, and two ornaments on
// its sides spinning at the speeds of its placement.
#include <cstdint>

#include "stages/jackorra/hall_kinds.h"

struct ModelMesh;
struct ObjectNode;
struct Task;

// Three rows of 13 meshes: row k serves pattern k + 1.
constexpr int kNeonMeshes = 13, kNeonPatternRows = 3;
constexpr int kNeonEntries = kNeonMeshes * kNeonPatternRows;
constexpr int kNeonPanelMeshes = 11, kNeonOrnamentMeshes = 3;
// The -x ornament starts turned, the +x one at 0.
constexpr uint16_t kNeonLeftStart = 62351;

struct NeonSignModels {
    ObjectNode* base;
    ObjectNode* panel;        // the panel's eleven lamps
    ObjectNode* ornaments[2]; // at +x, at -x
    ModelMesh* panelMeshes[kNeonPanelMeshes];
    ModelMesh* ornamentMeshes[2][kNeonOrnamentMeshes];
    UvFrameEntry patterns[kNeonEntries];
};
extern NeonSignModels JackorraNeonSign;

// The sign's work: its pattern, the step counter and the ornaments' angles.
uint8_t NeonPattern(const TaskWork* tw);
uint16_t NeonOrnamentAngle(const TaskWork* tw, int side); // 0: +x, 1: -x

void NeonSignMain(Task* task);
void NeonSignExec(Task* task);
void NeonSignDisplay(Task* task);
void NeonSignDestructor(Task* task);

void BuildNeonSignModels();

#pragma once
// Grass that only the right attacks cut: it drops a ring or an item box now
// and then and throws blades that drift off with the blow and fade.
#include <cstdint>

#include "objects/common/object_helpers.h"

struct Task;
struct ObjectNode;
struct TexList;

// The standing and cut grass, a thrown blade and their texture list; bound
// at start-up (null: nothing drawn).
extern ObjectNode* GrassModel;
extern ObjectNode* GrassCutModel;
extern ObjectNode* GrassPieceModel;
extern TexList* GrassTexlist;

enum GrassMode : int8_t { kGrassInit = 0, kGrassStanding = 1, kGrassCut = 2 };
enum GrassPieceMode : int8_t { kPieceInit = 0, kPieceDrifting = 1, kPieceFading = 2 };

// Set in the status entry of a cut grass, next to the cleared mark.
constexpr uint16_t kSetStatusGrassCut = 0x0020;
// Work word A bit of character 2's attack that cuts grass.
constexpr uint32_t kGrassCuttingAttack = 0x00020000;
constexpr int32_t kGrassRynCuttingClass = 5;
constexpr int kGrassPieceCount = 5;

void GrassMain(Task* task);
void CutGrassExec(Task* task);
void GrassDisplay(Task* task);
// The attack the grass is following (its task's extension block).
GroundObjectDelta* GrassHitRecord(Task* task);

void GrassPieceExec(Task* task);
void GrassPieceInit(Task* task);
void GrassPieceMove(Task* task);
void GrassPieceDisplay(Task* task);

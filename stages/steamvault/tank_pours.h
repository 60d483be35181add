#pragma once
// The water that falls between act 0's tanks and what it stirs: the upper
// tank's column with its splash rings and foam, the column of the tank hall
// that stands in for the water as it rises, and the two floats that ride the
// lower tank up for Gub. The scrolled sheets keep their meshes' own pairs and
// put them back when they end.
#include <cstdint>

#include "platform/kv/math.h"

struct ModelMesh;
struct ObjectNode;
struct Task;

// A mesh whose v coordinates a pour scrolls: at most kScrolledMax of them,
// never more than the mesh holds.
constexpr int kScrolledMax = 68;
struct ScrolledMesh {
    ModelMesh* mesh;
    int32_t count;
    float offset; // in 1/255 units, kept within 512
    int16_t saved[kScrolledMax];
};
// The number of texture pairs a mesh holds (one per polygon corner).
int32_t MeshPairCount(const ModelMesh* mesh);
// Keeps up to `want` v coordinates of the first mesh of the node's model.
void SaveMeshVs(ScrolledMesh& s, ObjectNode* node, int32_t want);
void ScrollMeshVs(ScrolledMesh& s, float step);
void RestoreMeshVs(ScrolledMesh& s);

// The upper pour's modes.
constexpr int8_t kPourWaiting = 0, kPourFalling = 1, kPourSteady = 2, kPourEnded = 6;
constexpr int kLongColumnVs[2] = {68, 28}, kShortColumnVs = 34, kSideSheetVs[2] = {56, 20};
constexpr int32_t kColumnPourSound = 315;

Task* CreateUpperTankPour(Task* upperTank);
void UpperTankPour(Task* task);
void PourSplashRing(Task* task);
void PourFoam(Task* task);
void DrawSideTankPour(Task* task);
// The side pour's sheets scroll; their pairs come back when it ends.
void StartSideTankPourSheets(Task* pour);
void ScrollSideTankPourSheets();
void EndSideTankPour(Task* pour);
// The spray where the sheets meet the lower tank: sixteen sprites a pass.
void SpraySideTankPour();

Task* CreateTankColumn();
void TankColumn(Task* task);
void CreateTankFloats();
void TankFloat(Task* task);

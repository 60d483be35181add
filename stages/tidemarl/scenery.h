#pragma once
// Tidemarl's palms and static beach scenery (floats, huts, rocks, fences,
// coral, grass): each hands its model to the common object routines.
#include <cstdint>

struct ObjectNode;
struct Task;

enum TidemarlScenery : int {
    kSceneryBFloot, kSceneryBunga, kSceneryRock, kSceneryIwapo, kScenerySekityu, kSceneryRock2, kSceneryKomomo,
    kSceneryGrasA, kSceneryGrasB, kSceneryGrasC, kSceneryGrasD, kSceneryCorA, kSceneryCorB, kSceneryFenA,
    kSceneryFenB, kSceneryFenC, kSceneryFenD, kSceneryCount
};

// Stage data; null until bound (nothing drawn, nothing solid but the collision shapes).
extern ObjectNode* TidemarlSceneryModels[kSceneryCount];
extern ObjectNode* TidemarlPalmModels[4];

template <int Kind>
void TidemarlSceneryMain(Task* task);

// Palms "YASI0" to "YASI3".
template <int Kind>
void PalmExec(Task* task);
void DrawPalm(Task* task, ObjectNode* tree, int variant);
void DrawFrondPalm(Task* task);

#pragma once
// Rocks in the act-0 sea that the chasing sea creature knocks over: they
// topple away from its course and break into sinking pieces. A rock arch
// stands on two of them and breaks when either falls.
#include <cstdint>

struct ObjectNode;
struct Task;

enum : int8_t { kRockStanding = 0, kRockToppling = 1, kRockBroken = 2, kRockGone = 4 };
enum : int8_t { kArchStanding = 0, kArchBreaking = 1, kArchBroken = 3 };

constexpr int kRockKinds = 2;
constexpr int kArchPieces = 7;
constexpr uint16_t kRockPiecesLife = 400;

// Stage data; null until bound (nothing drawn, no pieces).
struct SeaRockModels {
    ObjectNode* whole[kRockKinds];
    ObjectNode* pieces[kRockKinds][10]; // 9 for kind 0, 10 for kind 1; null ends the list
    ObjectNode* archTop;
    ObjectNode* archPieces[kArchPieces];
};
extern SeaRockModels SeaRockData;

// The rock's MotionWork.
struct RockMotion {
    float driftX, driftZ;
    int32_t tilt;
    int32_t fallHeading;
};
RockMotion* GetRockMotion(Task* task);

void BigRockMain(Task* task); // "O BIGROCK"
void RockInit(Task* task);
void RockExec(Task* task);
void DrawRock(Task* task);
void RockPieceExec(Task* task);
void ArchRockInit(Task* task); // "O ARCHROCK"
void ArchRockExec(Task* task);
void DrawArchRock(Task* task);
void ArchPieceExec(Task* task);

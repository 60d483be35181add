#pragma once
// The launch rock, whose spinning part throws a player who touches it, and
// the rock floating in the sea that tilts toward player 0 and dips under the
// player's weight.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;

// Stage data; null until bound (nothing drawn, no land node).
struct BeachRockModels {
    ObjectNode* jumpRock; // root (the rock) with a fixed and a spinning child
    Model* floatRock;
};
extern BeachRockModels BeachRockData;

enum : int8_t { kJumpRockSetUp = 0, kJumpRockWatching = 1, kJumpRockLaunch = 2, kJumpRockResting = 3 };

void JumpRockExec(Task* task); // "O JUMP"
void RegisterJumpRockNode(Task* task);
void JumpRockWatch(Task* task);
void DrawJumpRock(Task* task);
void FloatRockExec(Task* task); // "O IWA"
void RegisterFloatRockNode(Task* task);
void FloatRockStep(Task* task);
bool IsPlayerOnFloatRock(const Task* task);
void DrawFloatRock(Task* task);
void ReleaseDynamicObjectNoCheck2(Task* task);

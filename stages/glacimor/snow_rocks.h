#pragma once
// The solid snow scenery of the ice stage that players stand on: fifteen
// kinds of snow mounds, rocks and stones scaled freely by their parameters
// (one routine serves them all), the post with its collision shape, and the
// water rocks, each drawn and stood on through its own scaled model copy.
#include <cstdint>

struct Task;
struct ObjectNode;

constexpr int32_t kSnowRockKinds = 15;
constexpr uint32_t kSnowRockLandFlags = 0x20000001;
constexpr float kSnowRockNear = 20.0f;

struct SnowRockModelSet {
    ObjectNode* rocks[kSnowRockKinds]; // "O SnowNewA" .. "O SnowStoneF"
    ObjectNode* post;
    ObjectNode* waterRocks[3];         // "O MIZUIWAA" .. "O MIZUIWAC"
};
extern SnowRockModelSet SnowRockModels;

// The dynamic-land flags of a water rock by its reach.
uint32_t WaterRockLandFlags(float reach);

void SnowRockMain0(Task* task);
void SnowRockMain1(Task* task);
void SnowRockMain2(Task* task);
void SnowRockMain3(Task* task);
void SnowRockMain4(Task* task);
void SnowRockMain5(Task* task);
void SnowRockMain6(Task* task);
void SnowRockMain7(Task* task);
void SnowRockMain8(Task* task);
void SnowRockMain9(Task* task);
void SnowRockMain10(Task* task);
void SnowRockMain11(Task* task);
void SnowRockMain12(Task* task);
void SnowRockMain13(Task* task);
void SnowRockMain14(Task* task);
// An index of 15 or more registers no land.
void InitSnowRock(int32_t index, Task* task);
void SnowRockExec(Task* task);

void PostMain(Task* task);
void InitPost(Task* task);
void PostExec(Task* task);
// Other stages have their own of this name.
namespace glacimor {
void DrawPost(Task* task);
}

void WaterRockMainA(Task* task);
void WaterRockMainB(Task* task);
void WaterRockMainC(Task* task);
void InitWaterRock(Task* task, const ObjectNode* tree);
void WaterRockExec(Task* task);
void DrawWaterRock(Task* task);

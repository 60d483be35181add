#pragma once
// The factory's arm wall ("O ARM WALL"): a panel hanging below its place
// that breaks into spinning chunks, each trailing sparks, and a cloud of
// smoke when anything hits it. It comes back when placed again.
#include <cstdint>

struct Task;
struct TaskWork;
struct ObjectNode;

constexpr int32_t kArmWallSmoke = 40;
constexpr int32_t kChunkSparkFrames = 8;
// A chunk ends on the pass its counter has passed this.
constexpr uint16_t kChunkLife = 200;
constexpr float kChunkKeep = 0.95f, kChunkFall = 0.05f;

struct ArmWallModelSet {
    ObjectNode* wall;
    ObjectNode* chunks; // siblings, each at its place in the wall
};
extern ArmWallModelSet ArmWallModels;

void ArmWallMain(Task* task);
void ArmWallChunkMain(Task* task);
// A chunk's spark colour (0-7, counting over the chunks of one break) and
// its spark picture (0-7).
int32_t ChunkSparkColour(const TaskWork* chunk);
int32_t ChunkSparkFrame(const TaskWork* chunk);

void BuildArmWallModels();

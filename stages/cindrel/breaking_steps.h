#pragma once
// The breaking-step floors ("O BREAKSTEP", "O BREAKSTEP2"): strips of stone
// blocks, four a row, that tremble, and fall once touched, each falling
// block taking its neighbours with it.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct Task;

constexpr int kBreakStepShapes = 12;
// The blocks' models, one per shape; a block without a model is not drawn.
extern Model* BreakStepModels[kBreakStepShapes];
extern const Vec3 BreakStepOffsets[kBreakStepShapes];

// A block's fall record, allocated from the game heap when it is set up.
struct BreakStepFall {
    Vec3 velocity;
    float spinX;
    float unused;
    float spinZ;
    int32_t angleX, angleZ;
    int8_t trembleX, trembleZ;     // tenths of a unit
    int8_t amplitudeX, amplitudeZ;
};
static_assert(sizeof(BreakStepFall) == 36);

// Block states.
enum BreakStepMode : int8_t { kBlockSetUp, kBlockLive, kBlockGone };
enum BreakStepState : uint8_t { kBlockStill, kBlockTouched, kBlockFalling };
constexpr uint16_t kBlockShakePasses = 30; // touched: falls after this many
constexpr uint16_t kBlockPullPasses = 8;   // a falling neighbour past this pulls the block down
constexpr uint16_t kBlockFallPasses = 240;
constexpr int32_t kBlockRattleSound = 127;

void BreakStepMain(Task* task);
void BreakStepAssemblyExec(Task* task);
void BreakStepBlockExec(Task* task);
void DrawBreakStepBlock(Task* task);
// The block's fall record, or null when it has none.
BreakStepFall* BreakStepFallOf(Task* block);
// The assembly's grid of block tasks (rows x 4, row after row), or null.
Task** BreakStepGridOf(Task* assembly);
void StartBreakStepFall(Task* block);

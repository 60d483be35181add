#pragma once
// The goal gem "O MURKOE" that ends the stage when the player reaches it
// (and decides a race), shared by the valley, the ice stage and the
// gambling hall; and the ice stage's water shimmer "YuraYura", which cycles
// the texture of the water materials of its land. The valley's gem
// routines (GoalGemExec, CheckGoalGemTouch, DrawGoalGem) are these: GemMain,
// GemTouch and DrawGem.
#include <cstdint>

struct Task;
struct ObjectNode;
struct TexList;
struct ModelMaterial;

// A level's gem models (three colours) and their texture list.
struct GoalGemModelSet {
    ObjectNode* gems[3];
    TexList* texlist;
};
// The ice stage's own; the valley's live with its props.
extern GoalGemModelSet GlacimorGemModels;

constexpr int8_t kGemStart = 0, kGemWaiting = 2, kGemTaken = 3, kGemDone = 4;
constexpr float kGemTouchUnit = 14.0f, kGemDrawLift = 10.0f;

// The gem's event flag by level and character; 0 for levels without one.
int32_t GemEventFlag(int32_t level, bool zibex);
// The model drawn for a colour parameter: 0 the first, 2 the third, any
// other value the second.
int GemVariant(float colour);

void GemMain(Task* task);
void GemTouch(Task* task);
void DrawGem(Task* task);

// The shimmer's texture numbers and the materials it writes.
constexpr int kShimmerFrames = 15, kShimmerStep = 4, kShimmerTargets = 52;
extern const uint32_t ShimmerFrameTable[kShimmerFrames];
extern ModelMaterial* ShimmerTargets[kShimmerTargets];
void ShimmerMain(Task* task);
void ShimmerExec(Task* task);

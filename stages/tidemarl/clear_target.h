#pragma once
// The beach's two ends of the stage: a character standing beside a puffing
// companion ("O BZ") and the large frog in its turning shell ("O FROG").
// Player 0 touching either clears the stage; as the story moves on the
// character gives way to a goal capsule and the frog is drawn in parts.
#include <cstdint>

#include "core/story_flags.h"

struct Action;
struct Model;
struct ObjectNode;
struct SpriteFxParams;
struct Task;
struct TexList;

constexpr int kFrogPartModels = 12;

// Stage data; null until bound (nothing drawn, the touches still count).
struct ClearTargetModels {
    Action* character;          // a 60-frame motion
    TexList* characterTexlist;
    ObjectNode* companion;
    const SpriteFxParams* puff;
    ObjectNode* frog;
    TexList* frogTexlist;
    Model* frogParts[kFrogPartModels];
    ObjectNode* frogPartNodes[kFrogPartModels]; // their node offsets
    ObjectNode* shell;
    TexList* shellTexlist;
    ObjectNode* marker;
};
extern ClearTargetModels ClearTargetData;

// Story flags: the character gives way to the capsule, the frog comes apart.
constexpr int32_t kCapsuleInsteadFlag = StoryFlag::ZibexClearedTidemarl;
constexpr int32_t kFrogInPartsFlag = StoryFlag::Q702ClearedTidemarl;

enum ClearTargetMode : int8_t {
    kClearTargetSetUp = 0, kClearTargetWaiting = 2, kClearTargetCapsule = 3, kClearTargetReplaced = 4,
    kClearTargetTouched = 5
};

void ClearTargetExec(Task* task); // "O BZ"
void DrawClearTarget(Task* task);
void TidemarlFrogExec(Task* task); // "O FROG"
void DrawTidemarlFrog(Task* task);
void DrawFrogWhole(Task* task);
void DrawFrogParts(Task* task);
// The marker of a touch area: radius (scale x + 1) x 14 at the position.
void DrawTaskObjectScaled(Task* task);

// The character's animation frame and puff counter.
float ClearTargetFrame(const Task* task);
uint16_t ClearTargetPuffCounter(const Task* task);

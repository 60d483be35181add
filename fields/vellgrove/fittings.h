#pragma once
// Four small fittings of the city: a hidden sliding door that a switch
// opens for a while, the key blocks that take Gub's keys, a container whose
// size depends on who plays, and a power box.
#include <cstdint>

#include "core/story_flags.h"

struct ObjectNode;
struct Task;
struct TaskWork;

// "O HIDDENDOOR": shut - opening (15 frames) - open for the placement's
// time - closing (150 frames) - shut, each time its switch turns on. The
// switch number is |scale x|, the open time |scale y|.
enum HiddenDoorMode : int8_t { kHiddenShut = 0, kHiddenOpening = 1, kHiddenOpen = 2, kHiddenClosing = 3 };
constexpr float kHiddenDoorFullOpening = 15.0f;
void InitHiddenDoor(Task* task);
void ObjHiddenDoorExec(Task* task);
void DrawHiddenDoor(Task* task);
void UpdateHiddenDoorCollision(TaskWork* tw);
float HiddenDoorOpening(const TaskWork* tw);

// "O KEYBLOCK": for Gub, until flag 454, a waiting block with its key lying
// beside it; the key dropped on the block completes it. The first key sets
// flag 0, the second flag 454.
enum KeyBlockMode : int8_t { kKeyBlockComplete = 0, kKeyBlockWaiting = 1 };
constexpr int32_t kFirstKeyFlag = 0, kKeysDoneFlag = StoryFlag::GubKeyBlockDone;
constexpr int32_t kKeyInSound = 522;
void InitKeyBlock(Task* task);
void ObjKeyBlockExec(Task* task);
void ObjKeyBlockDone(Task* task);
void DrawKeyBlockWaiting(Task* task);
void DrawKeyBlockDone(Task* task);

// "O CONTAINER": Gub's small one (scale x 1) or everyone else's large one
// (scale x 0); any other placement is never made.
void InitContainer(Task* task);
void DrawContainer(Task* task);

// "O POWERBOX".
void InitPowerBox(Task* task);
void DrawPowerBox(Task* task);

// The stand-in trees. The hidden door: its frame as the root, the left
// panel as its child and the right panel as that panel's sibling, each
// panel reaching from its place toward the doorway's middle.
struct VellgroveFittingTrees {
    ObjectNode* hiddenDoor;
    ObjectNode* keyBlock;
    ObjectNode* keySocket; // its first material takes the waiting look
    ObjectNode* key;
    ObjectNode* containers[2]; // everyone's, Gub's
    ObjectNode* powerBox;
};
const VellgroveFittingTrees& FittingTrees();

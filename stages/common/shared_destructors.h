#pragma once
// Destructors and a tree count that stages of several levels (and the
// event objects) share: the fortress's walkways and debris first used them.
#include <cstdint>

struct ObjectNode;
struct Task;

// Releases the dynamic collision node kept in the task's per-object word
// (when there is one), then ends the task's children.
void ReleaseDynamicObjectThenChildren(Task* task);
// Frees the heap block whose address the task keeps in its work word B,
// when there is one, and forgets it.
void FreeWorkBuffer16B(Task* task);
// The nodes of a tree, not counting below a node that skips its children
// (flag 0x10); 0 for no tree.
int32_t CountObjectTreeNodesUnflagged(const ObjectNode* node);
// Draws the object in the task's per-object word at the task's position,
// turned about z, x and y, with the stage's object textures.
void DrawObjectAtTaskTransform(Task* task);
// A task routine that does nothing: the destructor of tasks with nothing to
// give back.
void DoNothingTaskExec(Task* task);

#pragma once
// Destructor of stage objects that hold a dynamic collision node in the
// per-object word of their work.

struct Task;

// Unregisters and frees the node, when there is one, and clears the word.
void ReleaseDynamicObjectClear(Task* task);

// For objects whose per-object word holds either a dynamic collision node
// or a plain model node: only a registered node of the dynamic pool is
// unregistered and freed; the second also ends the task's children.
void ReleaseDynamicObject2(Task* task);
void ReleaseDynamicObjectAndChildren2(Task* task);

#pragma once
// Destructor of stage objects that hold a dynamic collision node in the
// per-object word of their work.

struct Task;

// Unregisters and frees the node, when there is one, and clears the word.
void ReleaseDynamicObjectClear(Task* task);

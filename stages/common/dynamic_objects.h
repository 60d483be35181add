#pragma once
// Destructor of stage objects that hold a dynamic collision node in the
// per-object word of their work.

#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

// What a land node copied from a placed object's tree keeps.
struct DynamicNodeCopy {
    uint32_t flagMask = ~0u; // of the tree's flags
    bool yawOnly = false;    // turned about y only, else as the task is on all three axes
    bool withSibling = true; // the tree's siblings too
};
// A dynamic land node from the pool holding the object's model and tree at
// the task's position, in full size; null when the pool is spent.
ObjectNode* NewDynamicNodeFrom(const ObjectNode* object, const TaskWork* tw, DynamicNodeCopy copy);

// Unregisters and frees the node, when there is one, and clears the word.
void ReleaseDynamicObjectClear(Task* task);
// The same, the destructor the ruin's footholds, jump board and water
// surface share (their land node in the per-object word).
void FreeAndUnregisterDynamicObject(Task* task);

// For objects whose per-object word holds either a dynamic collision node
// or a plain model node: only a registered node of the dynamic pool is
// unregistered and freed; the second also ends the task's children.
void ReleaseDynamicObject2(Task* task);
void ReleaseDynamicObjectAndChildren2(Task* task);

// Destructor of objects that own two blocks of the game heap, a record in
// work word B and an array in work word A (the ladders): frees both, the
// array only when there is one.
void FreeTwoWorkBuffers(Task* task);
// Destructor of footholds that draw and collide with their own copy of a
// model (in work word B): releases the dynamic node, then frees the copy.
void FreeIceObjectWork(Task* task);

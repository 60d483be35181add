/*
 * Makes and releases the collision nodes and heap blocks that stage objects keep in their task
 * work. A node from NewDynamicNodeFrom is expected in the work's objectPtr, where the release
 * functions look for it. They clear each pointer after freeing it, so a repeated call finds
 * nothing to do.
 */
#include "stages/common/dynamic_objects.h"

#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "player/land/ground_cache.h"

void ReleaseDynamicObjectClear(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    auto* node = static_cast<ObjectNode*>(task->work->objectPtr);
    if (node == nullptr) return;
    // The owner is unregistered while the node still exists; in the other order the collision side
    // could be left holding a node already given back to the pool.
    UnregisterDynamicCollision(task, node);
    FreeDynamicObject(node);
    task->work->objectPtr = nullptr;
}

void FreeAndUnregisterDynamicObject(Task* task) { ReleaseDynamicObjectClear(task); }

// Freeing checks the node against the pool and unregistering an owner that
// registered nothing does nothing, so a plain model node is left alone.
void ReleaseDynamicObject2(Task* task) { ReleaseDynamicObjectClear(task); }

void ReleaseDynamicObjectAndChildren2(Task* task) {
    ReleaseDynamicObjectClear(task);
    // The children are ended even when the task held no node.
    if (task != nullptr) DestroyChildTasks(task);
}

ObjectNode* NewDynamicNodeFrom(const ObjectNode* object, const TaskWork* tw, DynamicNodeCopy copy) {
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return nullptr;
    node->flags = object->flags & copy.flagMask;
    node->scale = {1.0f, 1.0f, 1.0f};
    node->rotation[0] = copy.yawOnly ? 0 : tw->rotation.x;
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = copy.yawOnly ? 0 : tw->rotation.z;
    node->position = tw->position;
    node->model = object->model;
    // The child and sibling trees are shared by pointer, not copied, so the source object's tree
    // must outlive this node.
    node->child = object->child;
    node->sibling = copy.withSibling ? object->sibling : nullptr;
    return node;
}

void FreeTwoWorkBuffers(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    TaskWork* tw = task->work;
    if (tw->workPtrB != nullptr) FreeMemory(tw->workPtrB);
    tw->workPtrB = nullptr;
    if (tw->workPtrA != nullptr) FreeMemory(tw->workPtrA);
    tw->workPtrA = nullptr;
}

void FreeIceObjectWork(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    // The node goes first because it may still refer to the model copy in workPtrB, which is freed
    // next.
    ReleaseDynamicObjectClear(task);
    if (task->work->workPtrB != nullptr) FreeMemory(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}

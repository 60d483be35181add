#pragma once
// Pushes a matrix placing an object at its work's position, turned about z,
// x and y in that order (each turn only when it is not zero): the pose
// most of the beach's objects are drawn in. The caller pops it.
#include "core/work.h"
#include "platform/kv/matrix_stack.h"

inline void PushObjectPose(const TaskWork* tw) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

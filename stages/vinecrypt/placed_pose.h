#pragma once
// The pose most of the ruin's objects are drawn in: moved to the task's
// position, then turned about z, x and y (each only when not 0).
#include "core/work.h"
#include "platform/kv/matrix_stack.h"

inline void TranslateTurned(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

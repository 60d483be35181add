#pragma once
// Small helpers the ice stage's placed objects share: the pose most are
// drawn in (moved to the task's position, then turned about z, x and y,
// each only when not 0), the radius of a tree's root model, and the
// "player near" bit of objects whose land is a dynamic node.
#include <cmath>

#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/player_slots.h"

inline void PlaceTurnedZXY(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

inline const Model* RootModel(const ObjectNode* node) {
    return node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
}

inline float RootRadius(const ObjectNode* node) {
    const Model* m = RootModel(node);
    return m != nullptr ? m->radius : 0.0f;
}

constexpr uint16_t kGlacimorPlayerNear = 0x0100;

inline void MarkPlayerNear(TaskWork* tw, const Vec3& centre, float radius) {
    if (FindPlayerInSphere(&centre, radius)) tw->flags |= kGlacimorPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kGlacimorPlayerNear);
}

// The 16-bit angle of atan2(y, x).
inline int32_t Atan2ToAngle(float y, float x) {
    return static_cast<int32_t>(std::atan2(y, x) * (32768.0f / 3.14159265f));
}

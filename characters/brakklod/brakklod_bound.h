#pragma once
// Brakklod's rows of the character library's bound tables
// (brakklod_bound.cpp).
#include <cstdint>

struct Action;
struct Model;
struct ObjectNode;

namespace brakklod {

struct BoundMotionRow {
    Action* action;
    uint8_t nodeNumber;
    int8_t playMode;
    float blendStep;
};

BoundMotionRow BoundMotion(uint32_t row);
ObjectNode* const* BoundHeadNodes();
// Action k (0 or 1) of his motion module: the poses of motions 39 and 40.
Action* BoundModuleAction(uint32_t k);
// Element k of his object table and of his model list; null when the
// loaded library lacks it.
ObjectNode* BoundObject(uint32_t k);
Model* BoundModel(uint32_t k);
// His three-model list: the bent copy, then the two unbent meshes.
Model* BoundSwayModel(uint32_t k);

} // namespace brakklod

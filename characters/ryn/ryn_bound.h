#pragma once
// Ryn's rows of the character library's bound tables and the elements of
// her library's exports (ryn_bound.cpp).
#include <cstdint>

struct Action;
struct ObjectNode;

namespace ryn {

struct BoundMotionRow {
    Action* action;
    uint8_t nodeNumber;
    int8_t playMode;
    uint16_t nextMotion;
    float blendStep;
    float frameStep;
};

uint32_t BoundMotionRows();
BoundMotionRow BoundMotion(uint32_t row);
ObjectNode* const* RynHeadNodes();
// Element k of her object table, or null.
ObjectNode* RynObject(uint32_t k);
// Element k of one of her library's exports, or null without the library.
void* RynElement(const char* exportName, uint32_t k);

} // namespace ryn

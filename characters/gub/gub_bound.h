#pragma once
// Gub's rows of the character library's bound tables (gub_bound.cpp).
#include <cstdint>

struct Action;
struct ObjectNode;

namespace gub {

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
ObjectNode* const* BoundHeadNodes();
// The lure model tree for a number of lure upgrades (0 to 4).
ObjectNode* BoundLureTree(int32_t upgrades);
// Node k of his object tree list; null while no character library is loaded.
ObjectNode* BoundObjectNode(uint32_t k);
// Rows 50 to 54 take elements 4, 4, 29, 30 and 30 of his action list.
void FillBoundMotionSlots();

} // namespace gub

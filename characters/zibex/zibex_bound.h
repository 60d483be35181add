#pragma once
// Zibex's rows of the character library's bound tables (zibex_bound.cpp).
#include <cstdint>

struct Action;
struct Model;
struct ObjectNode;

namespace zibex {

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
// The board's own motion for a board motion of his (102 to 124), or null.
Action* BoundBoardAction(uint32_t motion);
// Element k of his object table, or null.
ObjectNode* BoundObject(uint32_t k);
// His model list n (0-2): four models each (a library lacking one leaves it
// null); null for another n.
Model* const* BoundModelList(uint32_t n);

} // namespace zibex

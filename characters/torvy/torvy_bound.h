#pragma once
// Torvy's rows of the character library's bound tables (torvy_bound.cpp).
#include <cstdint>

struct Action;
struct Model;
struct ObjectNode;

namespace torvy {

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
// The head and eye nodes of model variant v (0 or 1).
ObjectNode* const* BoundHeadNodes(uint32_t v);
// The board's own action for a board motion of his (108 to 127), or null.
Action* BoundBoardAction(uint32_t motion);

// Element k of his object table and of his model table, looked up once per
// loaded library; an element the library lacks is null.
ObjectNode* BoundObject(uint32_t k);
Model* BoundModel(uint32_t k);

} // namespace torvy

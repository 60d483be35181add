#pragma once
// Q-702's rows of the character library's bound tables (q702_bound.cpp).
#include <cstdint>

struct Action;

namespace q702 {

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
// His six gun actions, by aiming direction.
Action* BoundGunAction(int32_t index);

} // namespace q702

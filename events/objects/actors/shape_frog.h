#pragma once
// The shape-changing frog of the scenes: an event actor whose body blends
// between stored vertex shapes by a small step table per action.
#include <cstdint>

struct Task;

namespace FrogShapeState {
inline constexpr uint8_t Still = 0;
inline constexpr uint8_t NextStep = 1;
inline constexpr uint8_t Blend = 2;
inline constexpr uint8_t NextStepBoth = 3;
inline constexpr uint8_t BlendBoth = 4;
inline constexpr uint8_t Restore = 5;
} // namespace FrogShapeState

// Object word 1 of the frog.
struct FrogShapeRecord {
    uint8_t state;
    uint8_t action;
    uint8_t stepIndex;
    float blend;
    float blendStep;
};

extern Task* ShapeFrogTask;

Task* EV_CreateShapeFrog();
void EV_SetShapeFrogAction(uint8_t action);

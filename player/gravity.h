#pragma once
// The world gravity direction of the players' physics, and the tilt that
// produced it (stages with tilting ground turn it).
#include <cstdint>

struct GravityVector {
    float x, y, z;   // unit length; (0, -1, 0) untilted
    int32_t angleX;  // 16-bit angles of the tilt
    int32_t angleZ;
};

extern GravityVector Gravity;

void ResetGravityVector();
void SetGravityFromAngles(int32_t ax, int32_t az);

/*
 * Holds the shared gravity direction, set from tilt angles or reset to straight down.
 */
#include "player/gravity.h"

#include <cmath>

#include "platform/kv/math.h"
#include "player/land/land_math.h"

GravityVector Gravity = {0.0f, -1.0f, 0.0f, 0, 0};

void ResetGravityVector() { Gravity = {0.0f, -1.0f, 0.0f, 0, 0}; }

void SetGravityFromAngles(int32_t ax, int32_t az) {
    Gravity.x = kvCos(ax) * kvSin(az);
    Gravity.y = -kvCos(ax) * kvCos(az);
    Gravity.z = -kvSin(ax);
    // Clamped, since rounding past 1 would make asin NaN; ax beyond a quarter turn folds back.
    Gravity.angleX = land::RadiansToAngle(std::asin(std::fmax(-1.0f, std::fmin(1.0f, -Gravity.z))));
    Gravity.angleZ = land::RadiansToAngle(-std::atan2(-Gravity.x, -Gravity.y));
}

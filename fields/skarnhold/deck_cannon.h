#pragma once
// The deck's cannon, which fires Zibex across the ship, and the searchlights
// that sweep the deck and can be knocked off and on.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

void ObjTaihouMain(Task* task); // "O TAIHOU"
void ObjSLightMain(Task* task); // "O S LIGHT"

// A searchlight's beam level: 1 lit, 0 dark, between while it switches.
float SearchlightLevel(Task* light);

// The direction a cannon at azimuth `a` raised to elevation `e` fires in.
Vec3 CannonDirection(Angle elevation, Angle azimuth);

// The cannon's parameter block, from the set record: elevation (angle x),
// azimuth (angle y) and launch speed (parameter 1, 0 when negative).
struct CannonParams {
    Angle elevation;
    Angle azimuth;
    float speed;
};

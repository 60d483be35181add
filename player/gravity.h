#pragma once
// The gravity vector of the players' physics.
// provisional: replaced when the player framework is built.

struct GravityVector {
    float x, y, z;
};

extern GravityVector Gravity;

void ResetGravityVector();

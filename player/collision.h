#pragma once
// Collision checks and the ground-collision cache, run once per logic pass.
// provisional: replaced when the player framework is built.
#include <cstdint>

extern int8_t CollisionDebugDisplay; // -1 off

void RunCollisionChecks();
void UpdateGroundCollisionCache();

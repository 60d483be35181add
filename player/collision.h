#pragma once
// Collision checks and the ground-collision cache, run once per logic pass.
// provisional: RunCollisionChecks is replaced when the object collision is built.
#include <cstdint>

#include "player/land/ground_cache.h"

extern int8_t CollisionDebugDisplay; // -1 off

void RunCollisionChecks();

#pragma once
// The library's own noise generator, separate from the game's random
// numbers; only the garden uses it.
#include <cstdint>

void kvSetRandomSeed(uint32_t seed);
uint32_t kvRandom();

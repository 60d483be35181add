#pragma once
// The game's random numbers: the runtime's linear congruential generator,
// kept here so that a recorded demo replays the same draws on every platform.
#include <cstdint>

// Seed value used at every mode change and by the new-game reset.
constexpr uint32_t kGameRandomSeed = 0xDEAD0CABu;

void crt_srand(uint32_t seed);
// 0..32767: state := state * 214013 + 2531011, result bits 16 to 30.
int32_t crt_rand();
// A draw in [0, 1): crt_rand() / 32768.
inline float Random01() { return static_cast<float>(crt_rand()) / 32768.0f; }

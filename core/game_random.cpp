/*
 * Advances one shared state per draw, so equal seeds give equal sequences.
 */
#include "core/game_random.h"

namespace {
uint32_t randomState = 1;
}

void crt_srand(uint32_t seed) { randomState = seed; }

int32_t crt_rand() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

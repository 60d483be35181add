#include "platform/kv/random.h"

namespace {

uint32_t randomSeed = 0;

} // namespace

void kvSetRandomSeed(uint32_t seed) { randomSeed = seed; }

uint32_t kvRandom() {
    const uint32_t x = randomSeed ^ (randomSeed << 13);
    const uint32_t n = ((x * x * 15731u + 789221u) * x - 771171059u) & 0x7FFFFFFFu;
    // The noise value is 1 - n / 2^30; cutting that to an integer would
    // leave only 0 or 1, so the 31-bit noise itself is the result. Feeding
    // it back as the seed falls into short cycles, so the seed steps on by
    // a fixed odd amount instead.
    randomSeed += 0x9E3779B9u;
    return n;
}

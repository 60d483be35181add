#pragma once
// The hits a character takes with no barrier, the barrier and the thunder
// barrier: ten rings in hand, and the rings he keeps after the hit.
#include <gtest/gtest.h>

#include <cstdint>

#include "frontend/hud/counters.h"
#include "player/player_effects.h"
#include "player/player_slots.h"

struct BarrierCase {
    const char* name;
    void (*give)(uint8_t slot);
    uint16_t ringsAfter;
};
inline const BarrierCase kBarrierCases[] = {
    {"no barrier", nullptr, 0}, {"barrier", StartBarrierEffect, 10}, {"thunder barrier", StartBarrier2Effect, 10}};

// Ten rings, and the case's barrier on slot 0 once a pass has run.
template <class Course>
void GiveRingsAndBarrier(Course& c, const BarrierCase& k) {
    RingCount = 10;
    if (k.give == nullptr) return;
    k.give(0);
    c.Pass();
    ASSERT_NE(c.pw()->effectBits & (kEffectBarrier | kEffectThunderBarrier), 0);
}

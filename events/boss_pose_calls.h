#pragma once
// The event calls that put the current boss into a scripted action while a
// pose task of the third family holds it.
#include <cstdint>

void EV_BossPoseCAction1();
void EV_BossPoseCAction2();
void EV_BossPoseCAction3(uint32_t value);

#pragma once
// A look at Vellgrove's upper street; the player is left by the station,
// facing along the street.
#include <cstdint>

struct EventHeader;

extern const EventHeader Ev0178Header;
void Ev0178Main(int32_t mode);

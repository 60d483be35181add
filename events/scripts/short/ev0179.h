#pragma once
// A look down Vellgrove's lane by the pond; the player is left by the
// station, facing along the street.
#include <cstdint>

struct EventHeader;

extern const EventHeader Ev0179Header;
void Ev0179Main(int32_t mode);

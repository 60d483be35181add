#pragma once
// The pan over Orlumbra, handed back to the field's camera by the harbour
// road instead.
#include <cstdint>

struct EventHeader;

extern const EventHeader Ev017CHeader;
void Ev017CMain(int32_t mode);

#pragma once
// A pan over Orlumbra from the harbour up over the roofs, handed back to the
// field's camera high over the square. Two story steps show it, each under
// its own number.
#include <cstdint>

struct EventHeader;

extern const EventHeader Ev017AHeader;
extern const EventHeader Ev017BHeader;
void Ev017AMain(int32_t mode);

#pragma once
// Gub watches his frog hop away down a Vellgrove street; the traffic's
// looping sound is silenced meanwhile.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// The end of Gub's walk, where the scene leaves him played or skipped,
// facing along the walk.
constexpr float kEv00E3EndX = 44.5f, kEv00E3EndY = 0.0f, kEv00E3EndZ = 1492.4f;
constexpr float kEv00E3StartX = 62.4f, kEv00E3StartY = 0.0f, kEv00E3StartZ = 1458.1f;

struct Ev00E3Work {
    EventTaskRef black; // the screen going black at the end
    EventTaskRef frog;  // the frog hopping away
};
extern Ev00E3Work Ev00E3;

extern const EventHeader Ev00E3Header;
void Ev00E3Main(int32_t mode);
void BindEv00E3();

#pragma once
// Gub, with his frog, finds something on the fortress he might use, though
// he knows nothing about it, and decides to try it.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr float kEv00E0GubX = -21.2f, kEv00E0GubY = 699.3f, kEv00E0GubZ = -1071.7f;

struct Ev00E0Work {
    EventTaskRef frog;  // the frog at Gub's side
    EventTaskRef black; // the screen going black at the end
};
extern Ev00E0Work Ev00E0;

extern const EventMessageTable<3> Ev00E0Lines;
extern const EventHeader Ev00E0Header;
void Ev00E0Main(int32_t mode);
void BindEv00E0();

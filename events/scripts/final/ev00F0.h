#pragma once
// The wreck: the camera closes in on the crashed aeroplane by the shore at
// night and the picture goes black. No one speaks.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// The wreck's model slot.
constexpr int32_t kEv00F0WreckSlot = 0;

struct Ev00F0Work {
    EventTaskRef fade;
};
extern Ev00F0Work Ev00F0;

extern const EventHeader Ev00F0Header;
void Ev00F0Main(int32_t mode);
// Binds the scene's pack.
void BindEv00F0();

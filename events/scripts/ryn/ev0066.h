#pragma once
// Ryn floats away on the balloon at the end of Steamvault: she rises
// slowly while a point of light drifts down to her and up again, cries
// out, and the screen turns white.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct ActorPath;

struct Ev0066Work {
    EventTaskRef light; // the drifting point of light
};
extern Ev0066Work Ev0066;

// Her rise: straight up from where she is, 615 at most.
extern const ActorPath Ev0066Rise;
extern const EventHeader Ev0066Header;
void Ev0066Main(int32_t mode);
void BindEv0066();

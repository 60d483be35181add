#pragma once
// Back in Orlumbra out of the white: Zibex comes to, sees Graxol's pod
// lift off and runs after it, and resolves to catch him this time. The
// clean-up leaves him on his end spot.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the clean-up leaves him, played or skipped (angles as the angle
// call takes them).
constexpr float kEv0023EndX = -724.0f, kEv0023EndY = 14.44f, kEv0023EndZ = -885.54f;
constexpr int32_t kEv0023EndAngles[3] = {64338, 36035, 64709};

struct Ev0023Work {
    EventTaskRef white;
};
extern Ev0023Work Ev0023;

extern const EventMessageTable<6> Ev0023Lines;
extern const EventHeader Ev0023Header;
void Ev0023Main(int32_t mode);
// Binds the pod's pack; after the libraries are bound.
void BindEv0023();

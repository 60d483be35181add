#pragma once
// Zibex falls into Vellgrove: he drops out of the sky into a street, the
// screen goes black at the impact while he calls Torvy twice, then he is
// beside a townsperson, tells him he is not the one he is after, and runs
// off along the street wondering whether his friend is all right.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Zibex, played or skipped, and the way he runs to
// it in beat 21, from where that beat puts him.
constexpr float kEv0011EndX = -438.19f, kEv0011EndY = -0.01f, kEv0011EndZ = 1990.77f;
constexpr int32_t kEv0011EndRotationY = 0x65DD;
constexpr float kEv0011LastRunFromX = -485.8f, kEv0011LastRunFromY = 0.0f, kEv0011LastRunFromZ = 2027.3f;
constexpr int32_t kEv0011LastRunRotationY = 0x5AA8;

struct Ev0011Work {
    EventTaskRef townsperson;
    EventTaskRef black; // the black screen of the impact
};
extern Ev0011Work Ev0011;

extern const EventMessageTable<4> Ev0011Lines;
extern const EventHeader Ev0011Header;
void Ev0011Main(int32_t mode);
// Binds the townsperson's model; after the libraries are bound.
void BindEv0011();

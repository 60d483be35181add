#pragma once
// Gub's last scene: the crashed aeroplane stands on the slope; Gub and his
// frog are seen walking at several places in a series of cuts, and the
// camera rises away from them. The controls stay off after it.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

// Gub's walk off the slope: 87 steps of recorded input for port 0.
extern const PadInputList Ev00E2Walk;

struct Ev00E2Work {
    EventTaskRef frog;  // the tailed frog
    EventTaskRef greyA; // the two grey flashes between the cuts
    EventTaskRef greyB;
    EventTaskRef black; // the black the scene opens on
};
extern Ev00E2Work Ev00E2;

extern const EventHeader Ev00E2Header;
void Ev00E2Main(int32_t mode);
void BindEv00E2();

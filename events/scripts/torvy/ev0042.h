#pragma once
// A frog takes the red gem: in Orlumbra Torvy spots the gem on the ground,
// a frog hops over it and takes it, then hops off with Torvy running after.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where the scene leaves Torvy, played or skipped: running after the frog.
constexpr Vec3 kEv0042TorvyEnd = {-1197.5f, 51.0f, -193.9f};
constexpr int32_t kEv0042TorvyFacing = 0xD4BA;

struct Ev0042Work {
    EventTaskRef frog;
    EventTaskRef gem; // the red gem on the ground, until the frog has it
};
extern Ev0042Work Ev0042;

extern const EventMessageTable<3> Ev0042Lines;
extern const EventHeader Ev0042Header;
void Ev0042Main(int32_t mode);
// Binds the scene's packs.
void BindEv0042();

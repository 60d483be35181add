#pragma once
// Q-702 comes out of the white into the past: it tries to find where it
// is, scans the place under a green tint and scan lines while the view
// whips round and zooms, finds no data and calls it a problem.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where the robot stands, facing -z.
constexpr Vec3 kEv00B9At = {0.0f, -46.0f, 1396.5f};
constexpr int32_t kEv00B9Heading = 0x8000;
// The scan's tint: its colour and alpha.
constexpr float kEv00B9TintR = 0.1f, kEv00B9TintG = 0.7f, kEv00B9TintB = 0.2f, kEv00B9TintAlpha = 0.3f;

struct Ev00B9Work {
    EventTaskRef fade; // the white fade-in, then the scan's green tint
};
extern Ev00B9Work Ev00B9;

extern const EventMessageTable<4> Ev00B9Lines;
extern const EventHeader Ev00B9Header;
void Ev00B9Main(int32_t mode);

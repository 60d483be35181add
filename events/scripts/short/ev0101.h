#pragma once
// Graxol's boast over the fortress: with nobody on screen the camera sweeps
// along the ship's hull while he warns the two off and promises them a taste
// of what it can do. Zibex's story and Torvy's each play it under their own
// number, voices and lines.
#include <array>
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// What the two numbers do not share.
struct SkarnholdBoastRow {
    std::array<int32_t, 3> voices;
    const EventMessageTable<3>* lines;
};

// The sweep's two shots: each starts at once and runs linearly to its end.
struct BoastSweep {
    Vec3 from;
    std::array<int32_t, 3> fromAngles;
    Vec3 to;
    std::array<int32_t, 3> toAngles;
    int32_t frames;
};
extern const BoastSweep kEv0101Sweeps[2];
constexpr int32_t kEv0101Music = 34;

extern const EventMessageTable<3> Ev0101Lines, Ev0111Lines;
extern const SkarnholdBoastRow kEv0101Row, kEv0111Row;
extern const EventHeader Ev0101Header;
extern const EventHeader Ev0111Header;
void Ev0101Main(int32_t mode);
void Ev0111Main(int32_t mode);

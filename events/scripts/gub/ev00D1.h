#pragma once
// Gub walks a Vellgrove street calling for his frog, under recorded input.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

// Where the scene leaves Gub, played or skipped.
constexpr float kEv00D1EndX = 78.4f, kEv00D1EndY = 0.0f, kEv00D1EndZ = 1467.2f;
constexpr int32_t kEv00D1EndFacing = 0x0ADC;

// Gub's walk down the street: 336 steps of recorded input for port 0.
extern const PadInputList Ev00D1Walk;

struct Ev00D1Work {}; // the scene holds no task
extern Ev00D1Work Ev00D1;

extern const EventMessageTable<3> Ev00D1Lines;
extern const EventHeader Ev00D1Header;
void Ev00D1Main(int32_t mode);

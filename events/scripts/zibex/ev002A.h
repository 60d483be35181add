#pragma once
// Torvy and Zibex take stock in Vellgrove: out of a white screen the two
// stand together, Torvy wonders where their gem went, Zibex reckons Graxol
// holds one gem and cannot reach the other, and Torvy urges him on.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Zibex, played or skipped.
constexpr float kEv002AEndX = -535.4f, kEv002AEndY = -2.4f, kEv002AEndZ = 946.5f;
constexpr int32_t kEv002AEndRotationY = 0xFA26;
constexpr int32_t kEv002ATorvySlot = 2;
constexpr int32_t kEv002ATorvyRotationY = 0xF200;

struct Ev002AWork {
    EventTaskRef white; // the white screen the scene opens on
};
extern Ev002AWork Ev002A;

extern const EventMessageTable<5> Ev002ALines;
extern const EventHeader Ev002AHeader;
void Ev002AMain(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv002A();

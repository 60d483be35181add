#pragma once
// Brakklod's opening at the shrine of the great gem: he muses on his life of
// guarding it, the water creature rises out of the gem and breaks it, throws
// him down the slope, grows and sinks away, and he sees the island is doomed.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

struct Ev0080Work {
    EventTaskRef light;   // the white light point
    EventTaskRef fade;    // the closing fade to black
    EventTaskRef emitter; // the sparkles where he lands
};
extern Ev0080Work Ev0080;

// Where the clean-up leaves Brakklod, played or skipped, and his heading.
constexpr float kEv0080EndX = -3.10f, kEv0080EndY = -157.00f, kEv0080EndZ = 2235.64f;
constexpr int32_t kEv0080EndHeading = 0x26B1;
// The great gem's look (its story flag byte): whole, then broken when the
// creature rises; 0 after the scene, so the object keeps the look it has.
constexpr uint8_t kEv0080GemWhole = 3, kEv0080GemBroken = 1, kEv0080GemLeft = 0;

// Brakklod's three punches at the creature: the attack button held on
// frames 3-6, 9-13 and 16-20 of 20.
extern const PadInputList Ev0080Punches;

extern const EventMessageTable<21> Ev0080Lines;
extern const EventHeader Ev0080Header;
void Ev0080Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0080();

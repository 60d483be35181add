#pragma once
// Gub's opening: a sparkle falls near Gub on the slope; his frog goes down
// to where the water creature's small form rises, grows and spins into it;
// back at Gub's side the frog, now with a tail, swallows the yellow gem
// lying there and hops off, and Gub, roused, follows it.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where Gub sits on the slope, and the gem and the frog's spots.
constexpr float kEv00D0GubX = 1292.8f, kEv00D0GubY = 130.0f, kEv00D0GubZ = -725.2f;
constexpr int32_t kEv00D0GubFacing = 0xD300;
// The floor that holds Gub up on the slope.
constexpr float kEv00D0FloorHeight = 131.0f;
// The sparkle's sprite slot.
constexpr int16_t kEv00D0SparkleSlot = 0;

struct Ev00D0Work {
    EventTaskRef gem;   // the yellow gem on the ground
    EventTaskRef floor; // the floor under Gub
    EventTaskRef frog;  // the tailed frog
};
extern Ev00D0Work Ev00D0;

extern const EventMessageTable<8> Ev00D0Lines;
extern const EventHeader Ev00D0Header;
void Ev00D0Main(int32_t mode);
// Binds the scene's packs and records; after the libraries are bound.
void BindEv00D0();

#pragma once
// Before the second fight with the water creature Brakklod demands the great
// gem of Graxol; Graxol shows him a small white gem instead, calls the
// creature up out of the ground and throws it the gem, and in a white flash
// it grows into the form Brakklod must fight. The fight starts when it ends.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0087GraxolSlot = 2;
// Where the scene puts Brakklod, turned to 0x7B00.
constexpr float kEv0087AtX = 0.0f, kEv0087AtY = 0.0f, kEv0087AtZ = -26.0f;
constexpr int32_t kEv0087Heading = 0x7B00;

struct Ev0087Work {
    EventTaskRef gem;   // the small white gem
    EventTaskRef flash; // the white flash as the creature takes it
};
extern Ev0087Work Ev0087;

extern const EventMessageTable<16> Ev0087Lines;
extern const EventHeader Ev0087Header;
void Ev0087Main(int32_t mode);
// Binds the scene's packs and the gem's and Graxol's motions; after the
// libraries and the stand-ins are bound.
void BindEv0087();

#pragma once
// Gub, somewhere he does not know inside the flying fortress, calls for his
// frog, smells that it is near and makes up his mind to look behind a door.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where Gub stands through the scene (its clean-up leaves him there).
constexpr float kEv00D8GubX = 0.0f, kEv00D8GubY = 48.5f, kEv00D8GubZ = -371.0f;

struct Ev00D8Work {}; // the scene holds no task
extern Ev00D8Work Ev00D8;

extern const EventMessageTable<4> Ev00D8Lines;
extern const EventHeader Ev00D8Header;
void Ev00D8Main(int32_t mode);

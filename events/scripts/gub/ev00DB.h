#pragma once
// Gub comes out of a white light in a strange place and calls for his frog.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where Gub stands through the scene (its clean-up leaves him there).
constexpr float kEv00DBGubX = 0.2f, kEv00DBGubY = -47.1f, kEv00DBGubZ = 1393.1f;

struct Ev00DBWork {}; // the scene holds no task; the white flash is the effects' own
extern Ev00DBWork Ev00DB;

extern const EventMessageTable<2> Ev00DBLines;
extern const EventHeader Ev00DBHeader;
void Ev00DBMain(int32_t mode);

#pragma once
// Gub and his frog come out of a white light on the flying fortress; he
// looks about, the floor shakes and rumbles, and he decides they must get
// away.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where Gub stands through the scene (its clean-up leaves him there).
constexpr float kEv00DDGubX = 0.0f, kEv00DDGubY = 0.0f, kEv00DDGubZ = 197.5f;

struct Ev00DDWork {
    EventTaskRef frog;  // the frog at Gub's side
    EventTaskRef white; // the white screen the scene opens on
};
extern Ev00DDWork Ev00DD;

extern const EventMessageTable<4> Ev00DDLines;
extern const EventHeader Ev00DDHeader;
void Ev00DDMain(int32_t mode);
void BindEv00DD();

#pragma once
// Out of a white light Brakklod is back on a Vellgrove street: he looks
// about him and wonders what is happening to him.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

struct Ev0086Work {
    EventTaskRef white; // the white screen the scene opens on
};
extern Ev0086Work Ev0086;

// Where he stands, played or skipped, and his heading.
constexpr float kEv0086AtX = -564.26f, kEv0086AtY = -2.50f, kEv0086AtZ = 957.18f;
constexpr int32_t kEv0086Heading = 0x2000;
// The view the field's camera takes over from after the scene.
constexpr float kEv0086ViewX = -570.13f, kEv0086ViewY = 8.15f, kEv0086ViewZ = 933.29f;
// The white clears at this step a frame, from the scene's 31st frame.
constexpr float kEv0086Clearing = -0.0167f;

extern const EventMessageTable<3> Ev0086Lines;
extern const EventHeader Ev0086Header;
void Ev0086Main(int32_t mode);
// Binds the scene's actions; after the libraries are bound.
void BindEv0086();

#pragma once
// Brakklod comes to out of a white light in a place he does not know: he
// lies still, gets up, looks round and wonders why it seems known to him.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

struct Ev0084Work {
    EventTaskRef white; // the white screen the scene opens on
};
extern Ev0084Work Ev0084;

// Where he lies and the clean-up leaves him, played or skipped, facing 0.
constexpr float kEv0084AtX = 2.46f, kEv0084AtY = 100.50f, kEv0084AtZ = -723.85f;
constexpr int32_t kEv0084Heading = 0;
// The white clears at this step a frame, from the scene's 30th frame.
constexpr float kEv0084Clearing = -0.0167f;

extern const EventMessageTable<4> Ev0084Lines;
extern const EventHeader Ev0084Header;
void Ev0084Main(int32_t mode);
// Binds the scene's actions; after the libraries are bound.
void BindEv0084();

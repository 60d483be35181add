#pragma once
// Ryn is lifted away to Skarnhold: from a ledge Zibex calls down to the
// robot carrying Ryn and leaps after it; the picture dims and the flying
// fortress appears in the sky, its beam draws the robot up to it, and the
// fortress climbs away while Zibex runs off after it.
#include <cstdint>

#include "events/event_calls.h"
#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Zibex, played or skipped.
constexpr float kEv0016EndX = -239.58f, kEv0016EndY = 65.2f, kEv0016EndZ = 921.74f;
constexpr int32_t kEv0016EndRotation[3] = {0xFF1C, 0xB366, 0xFE7C};
constexpr int32_t kEv0016FortressSlot = 0;

struct Ev0016Work {
    EventTaskRef robot;
    EventTaskRef beam;
    EventTaskRef dim; // the screen dimmed while the fortress appears
};
extern Ev0016Work Ev0016;

// Zibex's leap down from the ledge, played through his own controls.
extern const PadInputList Ev0016ZibexLeaps;

extern const EventMessageTable<7> Ev0016Lines;
extern const EventHeader Ev0016Header;
void Ev0016Main(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv0016();

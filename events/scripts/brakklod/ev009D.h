#pragma once
// Back before the altar on Serapholm, Brakklod climbs to it and sets the
// last pieces in place as he set the others; the great gem is whole again
// and the island with it. He walks off while the gem's green glow swells
// and the screen turns pale green.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// The great gem's look: partly whole as the scene opens, whole once the
// last pieces are set.
constexpr uint8_t kEv009DGemPartlyWhole = 2, kEv009DGemWhole = 3;
constexpr int32_t kEv009DPieces = 3;
// Where he stands to set them, and where he walks off to.
constexpr Vec3 kEv009DAtTheAltar = {-2.87f, -158.00f, 2204.90f};
constexpr Vec3 kEv009DWalksOffTo = {-2.74f, 158.0f, 2246.50f};

struct Ev009DWork {
    EventTaskRef fade; // the pale green at the end
};
extern Ev009DWork Ev009D;

extern const EventMessageTable<2> Ev009DLines;
extern const EventHeader Ev009DHeader;
void Ev009DMain(int32_t mode);
// Binds his list; after the libraries.
void BindEv009D();

#pragma once
// Graxol snatches the gem in Orlumbra: Torvy walks up to Zibex with the
// purple gem as the hover pod comes down over the square, Graxol's hands
// take the gem from him and he calls the water creature, which swallows it
// and takes its second form; Graxol boasts and vanishes with it in a flash,
// and the two heroes set out to find the other gems first.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the clean-up leaves Zibex, played or skipped.
constexpr float kEv0008EndX = 913.0f, kEv0008EndY = 126.2f, kEv0008EndZ = 951.2f;
constexpr int32_t kEv0008EndRotationY = 0x4C00;
constexpr int32_t kEv0008TorvySlot = 2;

struct Ev0008Work {
    EventTaskRef gem;
    EventTaskRef fade;
    EventTaskRef emitterA, emitterB;
    EventTaskRef hand1, hand2, hand3;
    EventTaskRef band1, band2;
};
extern Ev0008Work Ev0008;

// Twenty lines; in the first language slot lines 4, 9 and 12 hold their
// sentences whole and lines 5, 10 and 13 are null (the window keeps them).
extern const EventMessageTable<20> Ev0008Lines;
extern const EventHeader Ev0008Header;
void Ev0008Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0008();

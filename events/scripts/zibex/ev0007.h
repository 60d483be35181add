#pragma once
// Graxol's arrival in Orlumbra: his hover pod sinks before Zibex and Torvy
// on the square, he names himself and the gems he is after and threatens
// them, the pod turns and flies off; then he comes back in his racing pod,
// rises to hover, revs and charges straight at the two.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the clean-up leaves Zibex, played or skipped.
constexpr float kEv0007EndX = 952.7f, kEv0007EndY = 123.5f, kEv0007EndZ = 726.7f;
constexpr int32_t kEv0007EndRotationY = 0x3E00;
constexpr int32_t kEv0007TorvySlot = 2;

struct Ev0007Work {
    EventTaskRef lookTarget; // undrawn: the heroes' heads and the camera follow it
};
extern Ev0007Work Ev0007;

// Twelve lines; in the first language slot line 3 holds the sentence of
// lines 3 and 4, and line 4 is null (the window keeps line 3).
extern const EventMessageTable<12> Ev0007Lines;
extern const EventHeader Ev0007Header;
void Ev0007Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0007();

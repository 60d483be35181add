#pragma once
// Gub runs up to Torvy, who has caught his frog; Torvy rises and backs away
// with it, the frog leaps free over Gub and hops far off, and Gub is left
// at a loss.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Gub, played or skipped.
constexpr float kEv00D3EndX = 23.5f, kEv00D3EndY = 72.0f, kEv00D3EndZ = 203.2f;
constexpr int32_t kEv00D3EndFacing = 0x78A9;
constexpr int32_t kEv00D3TorvySlot = 3;
// The mouth Torvy holds while he keeps the frog.
constexpr const char* kEv00D3TorvyFace = "ZZZZZZZZZZZZZ";

struct Ev00D3Work {
    EventTaskRef frog; // the frog Torvy holds
};
extern Ev00D3Work Ev00D3;

extern const EventMessageTable<6> Ev00D3Lines;
extern const EventHeader Ev00D3Header;
void Ev00D3Main(int32_t mode);
void BindEv00D3();

#pragma once
// Graxol's capture beam in Vellgrove: Zibex and Torvy run across the
// square, Graxol's pod swoops on them and they dodge, the white gem lands
// between them, and the pod's beam takes it while Graxol flies off
// laughing and the screen fades to white.
#include <cstdint>

#include "events/event_api.h"
#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0009TorvySlot = 2;
// The lines' voices, in line order; voice 460 plays without a line.
constexpr int32_t kEv0009FirstLineVoice = 461;
// Frames line 0's voice may sound before the scene stops it.
constexpr int32_t kEv0009ShoutFrames = 25;

// The dodge each hero's pad plays: Zibex's 107 steps, Torvy's 90.
extern const InputRecord Ev0009ZibexDodge;
extern const InputRecord Ev0009TorvyDodge;

struct Ev0009Work {
    EventTaskRef gem;
    EventTaskRef beam;
    EventTaskRef fade;
};
extern Ev0009Work Ev0009;

extern const EventMessageTable<6> Ev0009Lines;
extern const EventHeader Ev0009Header;
void Ev0009Main(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv0009();

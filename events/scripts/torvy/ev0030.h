#pragma once
// Torvy's plane fails over Vellgrove: it crosses the sky, flies on high in
// the clouds with Torvy at the controls, coughs and shakes, trails puffs,
// dives down over the city, skims the ground, climbs again and tumbles away
// as the screen goes black. Player 0 is never moved.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct ActorPath;
struct EventHeader;

struct Ev0030Work {
    EventTaskRef sky;    // the full-screen sky picture
    EventTaskRef plane;  // Torvy in his plane
    EventTaskRef puffs;  // the puff emitter
    EventTaskRef fade;   // the black screen at the end
};
extern Ev0030Work Ev0030;

// The plane's three flights: A relative to where it starts, B and C in
// the world.
extern const ActorPath Ev0030PathA;
extern const ActorPath Ev0030PathB;
extern const ActorPath Ev0030PathC;

// Nine lines, all Torvy's; line 7 repeats line 4.
extern const EventMessageTable<9> Ev0030Lines;
extern const EventHeader Ev0030Header;
void Ev0030Main(int32_t mode);
// Binds the scene's packs and the field's sky list; after the libraries are bound.
void BindEv0030();

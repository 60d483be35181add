#pragma once
// Gub has his frog back after the sixth fight and cheers; Zibex, standing
// by, tells him to get away, and Gub sets off with the frog.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr float kEv00DFGubX = -6.9f, kEv00DFGubY = 746.0f, kEv00DFGubZ = -539.7f;
// Zibex's player slot.
constexpr uint8_t kEv00DFZibexSlot = 2;

struct Ev00DFWork {
    EventTaskRef frog;  // the tailed frog in Gub's arms
    EventTaskRef black; // the screen going black at the end
};
extern Ev00DFWork Ev00DF;

// The tailed frog's second and third motions by the region word: the
// second's blend, the third's speed.
uint8_t Ev00DFFrogSettlesBlend();
float Ev00DFFrogHugSpeed();

extern const EventMessageTable<5> Ev00DFLines;
extern const EventHeader Ev00DFHeader;
void Ev00DFMain(int32_t mode);
// Binds the scene's packs and the frogs' records; after the libraries.
void BindEv00DF();

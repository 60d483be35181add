#pragma once
// Ryn's daydream in Vellgrove: she walks down the street among the people
// with her shopping, stops, and remembers the days she chased villains with
// Zibex (two pictures over a run of the two high over the street, sparks
// and a robot after them); back in the street she has nothing left but
// shopping, and the sky darkens as if the sun went out.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0060ZibexSlot = 2;
constexpr int kEv0060People = 6;
constexpr int kEv0060Pictures = 3;
// Ryn's event records A to K and the bag's counterparts of A-E and G-K.
constexpr int kEv0060RynRecords = 11;
constexpr int kEv0060BagRecords = 10;
// Where the scene leaves Ryn standing, played to its end or skipped after
// the daydream; her clean-up does not place her (the story reloads the act).
constexpr float kEv0060EndX = 127.72f, kEv0060EndZ = 695.0f;

struct Ev0060Work {
    EventTaskRef sparksA, sparksB;          // spark emitters of the daydream's bursts
    EventTaskRef robot;                     // the robot figure after the two
    EventTaskRef bags[2];                   // her shopping bag, before and after the daydream
    EventTaskRef people[kEv0060People];     // the pedestrians
    EventTaskRef fade;                      // the darkening veil
    EventTaskRef pictures[kEv0060Pictures]; // the daydream's pictures
    EventTaskRef plates[2];                 // the floors under Ryn and Zibex in the daydream
};
extern Ev0060Work Ev0060;

extern const EventMessageTable<12> Ev0060Lines;
extern const EventHeader Ev0060Header;
void Ev0060Main(int32_t mode);
// Binds the scene's packs and the pedestrians' models; after the libraries are bound.
void BindEv0060();

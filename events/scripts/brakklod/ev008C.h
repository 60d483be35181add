#pragma once
// After the fight with the creature's fourth form Graxol, hovering in his
// pod, shows off his flying fortress on the horizon and flies off to it;
// the fortress climbs away. Torvy and Zibex set off after it in Torvy's
// aeroplane while Brakklod, with business of his own, walks away.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv008CZibexSlot = 2, kEv008CTorvySlot = 3, kEv008CFortressSlot = 0;
// Where his walk away ends: where he is left, played or skipped, and his
// angles.
constexpr Vec3 kEv008CEndAt = {121.87f, 72.55f, 319.65f};
constexpr int32_t kEv008CEndX = 0x00A0, kEv008CEndHeading = 0x22F8, kEv008CEndZ = 0xFFE4;

struct Ev008CWork {
    EventTaskRef beam; // the capture beam under the pod
};
extern Ev008CWork Ev008C;

extern const EventMessageTable<13> Ev008CLines;
extern const EventHeader Ev008CHeader;
void Ev008CMain(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv008C();

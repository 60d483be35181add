#pragma once
// Graxol meets Torvy and Zibex in Orlumbra: his hover pod sinks before the
// two, he names himself and demands Torvy's gem, Torvy refuses and the pod
// flies off; then his jet pod rises far off, fires its jets and dives at
// the two, the scene ending on them looking up at it. Torvy is left where
// he stands for the fight that follows.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0033ZibexSlot = 2;
// The point the jet pod dives at, the look target with it.
constexpr float kEv0033DiveX = 980.6f, kEv0033DiveY = 146.0f, kEv0033DiveZ = 768.7f;

struct Ev0033Work {
    EventTaskRef lookTarget; // never drawn: the heads and the camera follow it
};
extern Ev0033Work Ev0033;

// Thirteen lines; slot 0 joins lines 3-4 and 6-7 into the first of each,
// the second left null there.
extern const EventMessageTable<13> Ev0033Lines;
extern const EventHeader Ev0033Header;
void Ev0033Main(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv0033();

#pragma once
// Torvy gets the red gem: back in Orlumbra with the frog held against him,
// Gub charges up, the frog leaps away with Gub after it, and Torvy finds
// the gem left behind and resolves to put it into his new plane.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0046GubSlot = 4;
// Where the scene leaves Torvy, played or skipped: at the end of his walk
// off toward the workshop.
constexpr Vec3 kEv0046TorvyEnd = {263.1f, 25.4f, 471.5f};
constexpr int32_t kEv0046TorvyFacing = 0x2800;

struct Ev0046Work {
    EventTaskRef fade; // the white the scene opens in
    EventTaskRef gem;  // the red gem, out of sight until Torvy finds it
    EventTaskRef frog;
};
extern Ev0046Work Ev0046;

extern const EventMessageTable<6> Ev0046Lines;
extern const EventHeader Ev0046Header;
void Ev0046Main(int32_t mode);
// Binds the scene's packs.
void BindEv0046();

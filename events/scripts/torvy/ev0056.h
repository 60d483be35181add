#pragma once
// Torvy and Zibex count the gems: in Vellgrove, out of the white, Torvy asks
// what became of the gem; Graxol got one, Zibex says, the other is safe,
// and Torvy urges them on.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0056ZibexSlot = 2;
// Where the scene leaves Torvy, played or skipped.
constexpr Vec3 kEv0056TorvyEnd = {-527.3f, -2.0f, 944.7f};
constexpr int32_t kEv0056TorvyFacing = 0xF200;

struct Ev0056Work {
    EventTaskRef white; // the white the scene opens in
};
extern Ev0056Work Ev0056;

extern const EventMessageTable<5> Ev0056Lines;
extern const EventHeader Ev0056Header;
void Ev0056Main(int32_t mode);
// Binds the scene's pack and the two bodies' motions.
void BindEv0056();

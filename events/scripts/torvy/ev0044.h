#pragma once
// Torvy arrives in the past: out of a flash of white he finds himself in a
// strange place and wonders where he has landed.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where he comes out of the white, and stays.
constexpr Vec3 kEv0044TorvyAt = {-11.6f, 10.0f, 1354.1f};
constexpr int32_t kEv0044TorvyFacing = 0x8020;

extern const EventMessageTable<2> Ev0044Lines;
extern const EventHeader Ev0044Header;
void Ev0044Main(int32_t mode);

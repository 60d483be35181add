#pragma once
// The black that covers Torvy's arrival in Jackorra's second act while he
// is placed: 51 waited frames, fewer than the skip guard's 60, so it cannot
// be skipped. It never takes the camera.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where he is placed, facing 0.
constexpr Vec3 kEv0058TorvyAt = {19.0f, -1695.0f, 2850.0f};
constexpr int32_t kEv0058BlackFrames = 50;

struct Ev0058Work {
    EventTaskRef black;
};
extern Ev0058Work Ev0058;

extern const EventHeader Ev0058Header;
void Ev0058Main(int32_t mode);

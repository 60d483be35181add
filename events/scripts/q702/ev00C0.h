#pragma once
// Graxol's orders inside the ship: the robot stands as the camera rises
// round it, and Graxol's voice alone tells it that it has the "Jet
// Booster", to report to the rear of the ship, and to hurry.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where the robot stands through the scene, and where it is left.
constexpr Vec3 kEv00C0At = {20.5f, 1.0f, -53.0f};
constexpr int32_t kEv00C0Heading = 0x4000;

extern const EventMessageTable<3> Ev00C0Lines;
extern const EventHeader Ev00C0Header;
void Ev00C0Main(int32_t mode);

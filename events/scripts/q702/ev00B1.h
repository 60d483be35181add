#pragma once
// Graxol, by the door of his shooting range, sends Q-702 in to train where
// its elder brother Q-701 does; the robot walks to the door as the screen
// goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// The robot's last walk, to the door, where the scene leaves it.
constexpr Vec3 kEv00B1WalkFrom = {0.99f, 108.78f, -130.14f};
constexpr Vec3 kEv00B1WalkTo = {-0.74f, 108.74f, -155.6f};

struct Ev00B1Work {
    EventTaskRef fade; // the closing fade
};
extern Ev00B1Work Ev00B1;

extern const EventMessageTable<4> Ev00B1Lines;
extern const EventHeader Ev00B1Header;
void Ev00B1Main(int32_t mode);

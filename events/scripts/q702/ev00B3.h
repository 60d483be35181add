#pragma once
// Back from the shooting range with a poor score, Q-702 meets Graxol at the
// door: he is shocked, calls the robot worthless and sends it back to
// train; it turns and walks off as the screen goes black. No story step
// starts it by number.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// The robot's walk away, where the scene leaves it.
constexpr Vec3 kEv00B3WalkFrom = {0.75f, 108.76f, -148.38f};
constexpr Vec3 kEv00B3WalkTo = {-1.05f, 108.67f, -192.56f};

struct Ev00B3Work {
    EventTaskRef fade; // the closing fade
};
extern Ev00B3Work Ev00B3;

extern const EventMessageTable<3> Ev00B3Lines;
extern const EventHeader Ev00B3Header;
void Ev00B3Main(int32_t mode);
// Binds the scene's pack list.
void BindEv00B3();

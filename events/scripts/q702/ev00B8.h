#pragma once
// Q-702 on Tidemarl's beach with the frog beside it, a small glowing point
// looping nearby; the view closes in and the screen goes white. No lines.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct ActorPath;

// Where the scene puts Q-702, facing +z.
constexpr Vec3 kEv00B8At = {867.91f, 80.2f, 698.35f};
// The point's loop: 71 points, offsets from its start.
constexpr int kEv00B8PathPoints = 71;
extern const ActorPath Ev00B8PointPath;

struct Ev00B8Work {
    EventTaskRef point;
    EventTaskRef fade;
    EventTaskRef frog;
};
extern Ev00B8Work Ev00B8;

extern const EventHeader Ev00B8Header;
void Ev00B8Main(int32_t mode);
// Binds the scene's pack list.
void BindEv00B8();

#pragma once
// Torvy at the end of the sandboard run: he stands with the frog at the
// foot of the hill as a glowing point drifts down round them, and the
// picture goes white.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct ActorPath;

// Where Torvy stands at the run's end, and his facing.
constexpr Vec3 kEv0055TorvyAt = {1365.5f, -7370.0f, -15515.7f};
constexpr int32_t kEv0055TorvyFacing = 0xBAC9;

struct Ev0055Work {
    EventTaskRef frog;
    EventTaskRef glow; // the glowing point
};
extern Ev0055Work Ev0055;

// The glowing point's way down round the two: 459 points.
extern const ActorPath Ev0055GlowPath;

extern const EventHeader Ev0055Header;
void Ev0055Main(int32_t mode);
// Binds the scene's pack and lays the glow's path.
void BindEv0055();

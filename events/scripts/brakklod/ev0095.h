#pragma once
// At the end of Aerolune the last missing piece glows above Brakklod; he
// rejoices, but the glow floats away along its path; he looks after it,
// puzzled, and the screen turns white. The level change goes on after it.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct ActorPath;

// Where the scene places Brakklod, facing 0x4000, and the glow from him.
constexpr Vec3 kEv0095At = {636.00f, 200.00f, 0.0f};
constexpr int32_t kEv0095Heading = 0x4000;
constexpr Vec3 kEv0095GlowFrom = {9.17f, 32.00f, 15.19f};

// The glow's way, offsets from where it stands when it sets off: 111
// points, out about 55 along -z and back, point 50 at (-0.594, -9.0,
// -51.702), the last at (-5.233, -23.0, -20.373).
constexpr int kEv0095PathPoints = 111, kEv0095PathTurn = 50;
extern const ActorPath Ev0095GlowPath;

struct Ev0095Work {
    EventTaskRef glow;
    EventTaskRef fade;
};
extern Ev0095Work Ev0095;

extern const EventMessageTable<3> Ev0095Lines;
extern const EventHeader Ev0095Header;
void Ev0095Main(int32_t mode);
// Lays the glow's way out and binds his list; after the libraries.
void BindEv0095();

#pragma once
// At the end of Vinecrypt a small light comes out beside Brakklod and winds
// away while he watches it; a hum rises and the screen turns white. No one
// speaks. The level change goes on after it.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct ActorPath;

struct Ev008DWork {
    EventTaskRef light;
    EventTaskRef fade;
};
extern Ev008DWork Ev008D;

// Where the scene places Brakklod, facing 0x4000, and the light's start
// from him.
constexpr Vec3 kEv008DAt = {7418.00f, -2192.00f, 1316.00f};
constexpr int32_t kEv008DHeading = 0x4000;
constexpr Vec3 kEv008DLightFrom = {12.703f, 19.99f, 12.31f};

// The light's way, offsets from its start: 511 points about 0.45 apart,
// winding out and back to (-9.48, -7.91, -3.46).
constexpr int kEv008DPathPoints = 511;
extern const ActorPath Ev008DLightPath;

extern const EventHeader Ev008DHeader;
void Ev008DMain(int32_t mode);
// Lays the light's way out; at start-up.
void BindEv008D();

#pragma once
// At the end of Jackorra a white light comes up before Brakklod, above his
// head, and winds away while he watches; the camera closes on it and the
// screen goes white. No one speaks.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct ActorPath;

struct Ev0083Work {
    EventTaskRef light;
    EventTaskRef fade;
};
extern Ev0083Work Ev0083;

// Where the scene places Brakklod, facing 0x4000, and the light's start
// from him.
constexpr float kEv0083AtX = 227.61f, kEv0083AtY = -199.95f, kEv0083AtZ = -203.73f;
constexpr int32_t kEv0083Heading = 0x4000;
constexpr float kEv0083LightDx = 8.26f, kEv0083LightDy = 16.99f, kEv0083LightDz = -24.89f;

// The light's way, offsets from its start: 178 points, one a frame.
constexpr int kEv0083PathPoints = 178;
extern const ActorPath Ev0083LightPath;

// The camera's angles at a cut beside him: x his own less `rise`, z his
// own, y turned from his stored rotation y; read at the call.
struct Ev0083Angles {
    int32_t x, y, z;
};
Ev0083Angles Ev0083BesideAngles(const Task* brakklod, int32_t turn, int32_t rise = 0x0800);

extern const EventHeader Ev0083Header;
void Ev0083Main(int32_t mode);
void BindEv0083();

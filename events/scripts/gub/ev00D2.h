#pragma once
// Gub spots his frog on a Vellgrove street; it hops away and he follows it
// to where it hides under a car.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Gub, played or skipped.
constexpr float kEv00D2EndX = 369.7f, kEv00D2EndY = 0.0f, kEv00D2EndZ = 1003.4f;
constexpr int32_t kEv00D2EndFacing = 0x838E;
// The cut of beat 2 that shows the frog: the camera's place and angles.
constexpr float kEv00D2FrogShotX = 501.5f, kEv00D2FrogShotY = 14.4f, kEv00D2FrogShotZ = 854.7f;
constexpr int32_t kEv00D2FrogShotPitch = 0xFC19, kEv00D2FrogShotYaw = 0x60C4;

struct Ev00D2Work {
    EventTaskRef frog; // the frog on the street
};
extern Ev00D2Work Ev00D2;

extern const EventMessageTable<3> Ev00D2Lines;
extern const EventHeader Ev00D2Header;
void Ev00D2Main(int32_t mode);
void BindEv00D2();

#pragma once
// Leaving the jungle ruin, Zibex sees the small light again: it flies off
// through the ruin, he runs after it through the water to a great wall
// painting, the camera rises along it and the screen turns white.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where his last run takes him (the scene leaves him where it stops).
constexpr float kEv0020RunToX = -385.39f, kEv0020RunToY = 30.02f, kEv0020RunToZ = 4.65f;
// The water he splashes through: its rings come from wave emitter slot 1.
constexpr float kEv0020WaterX = -330.0f, kEv0020WaterY = 30.02f, kEv0020WaterZ = 5.5f;
constexpr int32_t kEv0020WaveSlot = 1;

struct Ev0020Work {
    EventTaskRef light;
};
extern Ev0020Work Ev0020;

extern const EventMessageTable<2> Ev0020Lines;
extern const EventHeader Ev0020Header;
void Ev0020Main(int32_t mode);
// Binds the scene's pack list; at start-up.
void BindEv0020();

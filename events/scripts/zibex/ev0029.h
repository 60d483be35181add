#pragma once
// The plane lands on Skarnhold: the plane in its changed form, Zibex
// aboard, flies down a long path toward the flying fortress's deck while
// they realise it has nothing to land on; it comes down on the deck all
// the same, and Zibex is left standing there.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene leaves Zibex, played or skipped.
constexpr float kEv0029EndX = 0.0f, kEv0029EndY = 700.0f, kEv0029EndZ = -1078.0f;
// The plane's flight: 96 points at 0.15 a frame, 634 frames to its last.
constexpr int kEv0029PathPoints = 96;
constexpr float kEv0029PathSpeed = 0.15f;
constexpr float kEv0029LandingX = -11.5f, kEv0029LandingY = 703.7f, kEv0029LandingZ = -1062.3f;

struct Ev0029Work {
    EventTaskRef plane;
};
extern Ev0029Work Ev0029;

extern const EventMessageTable<7> Ev0029Lines;
extern const EventHeader Ev0029Header;
void Ev0029Main(int32_t mode);
// Binds the plane's pack and builds its model.
void BindEv0029();

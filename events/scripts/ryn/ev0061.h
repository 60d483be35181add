#pragma once
// The bird falls to Ryn and the robot gives chase: Ryn wonders at the dark
// sky, something falls on her in a white flash, a small hurt bird; the
// robot lands behind them and strides down the street through her place,
// she dodges with the bird in her arms and slips off while it walks away,
// then promises to keep the bird safe and walks off with it.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0061RobotSlot = 6;
// The flag the street's humming sound reads: 0 while the scene plays.
constexpr int32_t kEv0061StreetSoundFlag = 1;
// Where the scene leaves Ryn, played or skipped.
constexpr float kEv0061EndX = 130.0f, kEv0061EndY = 0.5f, kEv0061EndZ = 768.0f;
constexpr int32_t kEv0061EndHeading = 0x4000;

struct Ev0061Work {
    EventTaskRef bird; // the bird, a joined actor
};
extern Ev0061Work Ev0061;

extern const EventMessageTable<13> Ev0061Lines;
extern const EventHeader Ev0061Header;
void Ev0061Main(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv0061();

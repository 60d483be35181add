#pragma once
// The police surround the water creature: it comes down onto a perch over
// the plaza where seven officers close in and call on it to give up; it
// jumps down among them, they open fire and the bullets drop harmlessly
// round it; the officers withdraw, and Zibex turns up on a ledge behind
// them, relishes the fight, jumps down into the plaza and faces it.
#include <cstdint>

#include "events/event_calls.h"
#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int kEv002BOfficers = 7;
constexpr int kEv002BBullets = 20;

// Where the clean-up leaves Zibex, facing the creature; where the creature
// lands in the plaza; the point of the officers' line the sounds play at.
constexpr float kEv002BEndX = 268.0f, kEv002BEndY = 0.0f, kEv002BEndZ = 363.0f;
constexpr int32_t kEv002BEndRotationX = 521, kEv002BEndRotationY = 0x813A;
constexpr float kEv002BLandingX = 268.0f, kEv002BLandingY = 3.15f, kEv002BLandingZ = 300.0f;
constexpr float kEv002BOfficersPointX = 280.99f, kEv002BOfficersPointY = 9.4595f, kEv002BOfficersPointZ = 381.94f;
// Where the level's boss is moved aside to while the scene plays.
constexpr float kEv002BBossAsideX = 407.91f, kEv002BBossAsideY = 1.0f, kEv002BBossAsideZ = 432.55f;

struct Ev002BWork {
    EventTaskRef officers[kEv002BOfficers];
    EventTaskRef bullets[kEv002BBullets];
};
extern Ev002BWork Ev002B;

// Zibex's jump down into the plaza, played through his own controls.
extern const PadInputList Ev002BZibexJumpsDown;

extern const EventMessageTable<6> Ev002BLines;
extern const EventHeader Ev002BHeader;
void Ev002BMain(int32_t mode);
// Builds the officers' and bullets' models; after the libraries are bound.
void BindEv002B();

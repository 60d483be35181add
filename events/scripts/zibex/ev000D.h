#pragma once
// Torvy's aircraft takes off with Zibex: Torvy asks him to wait and walks
// off to his aircraft; the ground shakes as the hangar opens, the aircraft
// rolls out to the runway, Zibex runs and jumps aboard and it takes off
// into a fade to black.
#include <cstdint>

#include "events/event_calls.h"
#include "events/scripts/event_frame.h"
#include "events/scripts/model_link.h"

struct EventHeader;
struct ObjectNode;

constexpr int32_t kEv000DTorvySlot = 3;
// The hangar's two stages follow these event flags.
constexpr int32_t kEv000DFirstFlag = 33, kEv000DSecondFlag = 34;
// The aircraft's take-off: 122 points at 0.5 a frame, 242 frames.
constexpr int kEv000DPathPoints = 122;
constexpr float kEv000DPathSpeed = 0.5f;

struct Ev000DWork {
    EventTaskRef aircraft;
    EventTaskRef fade; // the closing fade to black
    // The aircraft model's link from its third child on to the rider part.
    ModelLinkPatch rider;
};
extern Ev000DWork Ev000D;

// Zibex's run and jump onto the aircraft, played through his own controls.
extern const PadInputList Ev000DZibexJumpsAboard;

// The aircraft's model: a root of eight children, the fourth to eighth
// Zibex riding on it.
ObjectNode* Ev000DAircraftModel();

extern const EventMessageTable<3> Ev000DLines;
extern const EventHeader Ev000DHeader;
void Ev000DMain(int32_t mode);
// Binds the aircraft's pack, model and its rider link.
void BindEv000D();

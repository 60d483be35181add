#pragma once
// Graxol takes the gem from Ryn's bird on the fortress's deck: Torvy and
// Zibex come up to Ryn, Graxol's hand snatches her bird from her, the bird
// gets free and leaves a gem by the pod, which Graxol keeps; he calls up
// Q-702 to deal with the three and flies off.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct PadInputList;

constexpr int32_t kEv004BZibexSlot = 3, kEv004BQ702Slot = 4, kEv004BRynSlot = 5;
// Where the scene leaves Torvy, played or skipped, facing 0x8000.
constexpr Vec3 kEv004BTorvyEnd = {0.0f, 1525.0f, 3415.0f};
constexpr int32_t kEv004BTorvyFacing = 0x8000;
// Torvy's lift flag on the fortress, the deck's state byte and its objects'
// command byte.
constexpr int32_t kEv004BLiftFlag = 207, kEv004BDeckStateFlag = 44, kEv004BDeckFlag = 43;

struct Ev004BWork {
    EventTaskRef bird;
    EventTaskRef hand;
    EventTaskRef gem;
    EventTaskRef floor; // under Q-702 as it rises up the shaft
};
extern Ev004BWork Ev004B;

// Torvy's jump and run up the deck: 111 steps for port 0.
extern const PadInputList Ev004BJumpAndRun;

extern const EventMessageTable<13> Ev004BLines;
extern const EventHeader Ev004BHeader;
void Ev004BMain(int32_t mode);
// Binds the scene's packs and motions; after the libraries are bound.
void BindEv004B();

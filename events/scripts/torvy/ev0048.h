#pragma once
// Torvy picks up Zibex at Cindrel: the Vortalk 2 comes in over the volcano
// while Zibex, on a ledge, watches the villain's flying fortress pass far
// off; Torvy sweeps past, Zibex runs and leaps aboard and the two set off
// after it as the screen goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/torvy/vortalk_two.h"
#include "platform/kv/math.h"

struct EventHeader;
struct ActorPath;

constexpr int32_t kEv0048ZibexSlot = 2;
constexpr int32_t kEv0048ShipSlot = 0;
// Where the scene leaves Torvy, played or skipped: the ledge, from where the
// level change goes on.
constexpr Vec3 kEv0048TorvyEnd = {-545.6f, 1039.7f, 3060.9f};

struct Ev0048Work {
    EventTaskRef plane; // the Vortalk 2
    EventTaskRef fade;  // the black at the end
};
extern Ev0048Work Ev0048;

// The Vortalk 2's rider as this scene records him, bound at start-up.
extern VortalkTwoRider Ev0048Rider;

// The plane's way past the ledge (36 points) and Zibex's run and leap, the
// pad input played into his controls (108 steps).
extern const ActorPath Ev0048Approach;
extern const PadInputList Ev0048ZibexLeapsAboard;

extern const EventMessageTable<6> Ev0048Lines;
extern const EventHeader Ev0048Header;
void Ev0048Main(int32_t mode);
// Binds the scene's packs and the rider link.
void BindEv0048();

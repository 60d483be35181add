#pragma once
// Torvy's new plane takes off: in Orlumbra he holds the red gem and talks of
// the Vortalk 2 while far below it climbs its ramp, runs down the runway
// and takes off. The doors by the runway follow flag 35 while it plays.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/torvy/vortalk_two.h"

struct EventHeader;
struct ActorPath;

// The command byte of the doors by the runway (0 holds them, 3 opens them).
constexpr int32_t kEv0047DoorsFlag = 35;
constexpr uint8_t kEv0047DoorsOpen = 3;

struct Ev0047Work {
    EventTaskRef gem;   // the red gem in Torvy's hands
    EventTaskRef plane; // the Vortalk 2
    EventTaskRef fade;  // the black before the take-off
    EventTaskRef fadeOut; // the black at the end
};
extern Ev0047Work Ev0047;

// The Vortalk 2's rider as this scene records him, bound at start-up.
extern VortalkTwoRider Ev0047Rider;

// The ramp (50 points) and the runway and climb (178 points).
extern const ActorPath Ev0047Ramp;
extern const ActorPath Ev0047TakeOff;

extern const EventMessageTable<8> Ev0047Lines;
extern const EventHeader Ev0047Header;
void Ev0047Main(int32_t mode);
// Binds the scene's packs, the plane, the gem records and the rider link.
void BindEv0047();

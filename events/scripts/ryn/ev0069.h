#pragma once
// Graxol catches up with Ryn on Skarnhold's deck: he taunts her from his
// pod, Zibex and Torvy come running, the pod's hands snatch the bird, one of
// the seven gems comes to light and Graxol keeps it and lets the bird go,
// calls Q-702 down on the two and flies off; Zibex charges at the robot and
// Ryn cries out for him to stop.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv0069ZibexSlot = 2, kEv0069TorvySlot = 3, kEv0069Q702Slot = 4;
// Where the scene leaves Ryn, played or skipped: where play goes on.
constexpr float kEv0069EndX = -55.6f, kEv0069EndY = 1525.69f, kEv0069EndZ = 3273.66f;
constexpr int32_t kEv0069EndHeading = 0x5878;

struct Ev0069Work {
    EventTaskRef bird;  // a joined actor
    EventTaskRef gem;   // the sky gem, far off until it comes to light
    EventTaskRef handA; // the pod's two grabbing hands
    EventTaskRef handB;
};
extern Ev0069Work Ev0069;

extern const EventMessageTable<16> Ev0069Lines;
extern const EventHeader Ev0069Header;
void Ev0069Main(int32_t mode);
// Binds the scene's packs; after the libraries are bound.
void BindEv0069();

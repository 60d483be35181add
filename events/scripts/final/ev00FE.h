#pragma once
// The ending: after the last fight the water creature, small and calm again,
// is ringed by the Mopi; Ossra comes to thank the friends and rises with it
// into the sky. Graxol's pod flies off, Ryn and Gub join the others, and
// while Torvy speaks Zibex slips away: he is last seen leaping from a high
// place far off before the screen goes black.
#include <cstdint>

#include "events/event_calls.h"
#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv00FEOssraSlot = 2, kEv00FETorvySlot = 4, kEv00FEBrakklodSlot = 5, kEv00FERynSlot = 6,
                  kEv00FEGubSlot = 7;
constexpr int kEv00FEMopi = 7;
// Where the scene leaves Zibex, played or skipped, facing angle 0.
constexpr float kEv00FEEndX = 764.99f, kEv00FEEndY = 100.0f, kEv00FEEndZ = -814.88f;
// Where the creature calms, and how far off the pod starts its flight.
constexpr float kEv00FECreatureX = 720.0f, kEv00FECreatureY = 96.0f, kEv00FECreatureZ = -840.0f;
// The pod's flight away: from above its start to far off, 300 frames.
constexpr Vec3 kEv00FEPodFlightFrom = {893.71f, 352.0f, -1298.07f};
constexpr Vec3 kEv00FEPodFlightTo = {1386.8f, 600.0f, -2868.25f};
constexpr int32_t kEv00FEPodFlightFrames = 300;

// Zibex's leap from the high place: 61 frames of pad input on port 0, the
// jump held for frames 0-7 and 16-23.
constexpr uint32_t kEv00FELeapFrames = 61;
extern const PadInputList Ev00FELeap;

struct Ev00FEWork {
    EventTaskRef mopi[kEv00FEMopi];
    EventTaskRef bird;
    // The friends' grounds: the first at 156, Ryn's and Gub's at 150,
    // Ossra's at 105, the second at 150, then Zibex's low one (135) and his
    // far one (522).
    EventTaskRef zibexFloor, torvyFloor, brakklodFloor;
    EventTaskRef rynFloor, gubFloor, ossraFloor;
    EventTaskRef zibexFloor2, torvyFloor2, brakklodFloor2;
    EventTaskRef zibexLowFloor, zibexFarFloor;
    EventTaskRef openingFade, whiteFade, closingFade;
};
extern Ev00FEWork Ev00FE;

extern const EventMessageTable<8> Ev00FELines;
extern const EventHeader Ev00FEHeader;
void Ev00FEMain(int32_t mode);
// Binds the scene's packs and its own motions.
void BindEv00FE();

#pragma once
// Torvy's dream in Orlumbra: under a warm, pulsing sepia tint he wanders,
// finds Zibex, watches him dash off and chases him along a long track until
// the picture turns white and then black. No words. The upgrade event flag
// 219 grants is taken from him while he dreams and given back after.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct ActorPath;

constexpr int32_t kEv003EZibexSlot = 2;
// The upgrade the dream takes away (the first upgrade byte's 0x10).
constexpr uint16_t kEv003EDreamlessUpgrade = 0x0010;

struct Ev003EWork {
    EventTaskRef tint;  // the sepia over the dream, turned white at its end
    EventTaskRef black; // the black it comes out of and goes back into
    uint16_t savedUpgrades = 0;
    uint32_t upgradesSaved = 0; // 1 while savedUpgrades holds Torvy's word
};
extern Ev003EWork Ev003E;

// The track of the chase: 213 points, walked at 0.6 a frame.
extern const ActorPath Ev003EDreamTrack;

extern const EventHeader Ev003EHeader;
void Ev003EMain(int32_t mode);
// Binds the scene's (empty) pack list.
void BindEv003E();

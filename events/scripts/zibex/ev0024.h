#pragma once
// Before the Coilrax fight: far below the arena Zibex runs up to the
// machine, which opens on Graxol's figure; it closes and rises away,
// wreckage rains down, and Zibex drops into the arena for the fight. The
// clean-up leaves him on the arena's walkway facing the pit.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

// Where the machine is built, far below the arena, and its yaw.
constexpr float kEv0024MachineX = -65.99f, kEv0024MachineY = -49840.5f, kEv0024MachineZ = -0.467f;
constexpr int32_t kEv0024MachineYaw = -16383;
// Zibex's first spot, on the machine's ground, and the heading he stands
// at there (toward the machine).
constexpr float kEv0024StartX = -635.99f;
constexpr int32_t kEv0024StartHeading = 0x4000;
// Where the clean-up puts Zibex, played or skipped, and the heading he
// faces there: toward the arena's middle.
constexpr float kEv0024EndX = 260.0f, kEv0024EndY = 13.0f, kEv0024EndZ = 0.0f;
constexpr int32_t kEv0024EndHeading = 0xC000;
// The wreckage spawners' intervals (a piece every interval + 2 frames).
constexpr uint16_t kEv0024SpawnerIntervals[3] = {15, 30, 10};

struct Ev0024Work {
    EventTaskRef fade;
    EventTaskRef spawners[3];
    EventTaskRef ground; // the floor under Zibex far below the arena
};
extern Ev0024Work Ev0024;

// His run and jump toward the machine: the stick at 92-100 % sweeping from
// 0x0800 down to 0x0200, the jump held in steps 30-38 of 41.
extern const PadInputList Ev0024RunAndJump;

extern const EventMessageTable<3> Ev0024Lines;
extern const EventHeader Ev0024Header;
void Ev0024Main(int32_t mode);
// Binds the wreckage's pack; after the libraries are bound.
void BindEv0024();

#pragma once
// Brakklod at the shrine with six of the seven gems: the great gem is back
// and yet the island keeps falling; he resolves to take the gems to Zibex,
// runs down to Graxol's pod and finds the water creature taking shape
// before him. The picture goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv00F3BrakklodSlot = 2, kEv00F3GraxolSlot = 5;
constexpr int32_t kEv00F3GemSlots = 6;
// The event flag byte the scene writes, played or skipped, and its value.
constexpr int32_t kEv00F3Flag = 37;
constexpr uint8_t kEv00F3FlagValue = 3;
// Where the creature takes shape.
constexpr float kEv00F3CreatureX = 12.58f, kEv00F3CreatureY = -264.7f, kEv00F3CreatureZ = 2644.47f;

struct Ev00F3Work {
    EventTaskRef driver; // the creature's driver
    EventTaskRef fade;
};
extern Ev00F3Work Ev00F3;

extern const EventMessageTable<10> Ev00F3Lines;
extern const EventHeader Ev00F3Header;
void Ev00F3Main(int32_t mode);
// Binds the scene's packs and Brakklod's library action.
void BindEv00F3();

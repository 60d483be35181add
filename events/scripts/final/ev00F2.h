#pragma once
// Graxol before the creature: his hover pod glides along the shore while he
// curses Zibex and boasts of his plan, and comes before the water creature,
// which sits swelling and shrinking in place; he calls its name and the
// picture goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the creature sits, and where the pod starts and glides to.
constexpr float kEv00F2CreatureX = -1130.89f, kEv00F2CreatureY = 34.36f, kEv00F2CreatureZ = -250.85f;
constexpr float kEv00F2PodX = -923.41f, kEv00F2PodY = 20.22f, kEv00F2PodZ = -157.9f;

struct Ev00F2Work {
    EventTaskRef driver; // the creature's driver
    EventTaskRef fade;
};
extern Ev00F2Work Ev00F2;

extern const EventMessageTable<4> Ev00F2Lines;
extern const EventHeader Ev00F2Header;
void Ev00F2Main(int32_t mode);
// Binds the scene's packs.
void BindEv00F2();

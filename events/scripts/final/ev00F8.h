#pragma once
// On the altar of the gems Ossra tells Zibex what the seven gems, the
// creature and the gem that rules them are, and begs him to stop the man
// who has it; the creature's substance rises round the altar, two glows
// grow by her and the screen turns pale green.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

constexpr int32_t kEv00F8OssraSlot = 2;
// The two glows' slots in the second sprite array.
constexpr int16_t kEv00F8GlowA = 0, kEv00F8GlowB = 1;

struct Ev00F8Work {
    EventTaskRef fade; // the pale green
};
extern Ev00F8Work Ev00F8;

extern const EventMessageTable<6> Ev00F8Lines;
extern const EventHeader Ev00F8Header;
void Ev00F8Main(int32_t mode);
// Binds the scene's pack.
void BindEv00F8();

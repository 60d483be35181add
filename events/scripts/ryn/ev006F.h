#pragma once
// Inside the villain's base: the robot that has hunted Ryn drops in high
// over her and the bird; she knows her pursuer at once and moves off.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv006FRobotSlot = 2;
// Where the scene leaves Ryn, played or skipped: the end of her walk.
constexpr Vec3 kEv006FEnd = {170.0f, -167.0f, 490.0f};
constexpr int32_t kEv006FEndHeading = 0x8000;

struct Ev006FWork {
    EventTaskRef bird; // a joined actor
};
extern Ev006FWork Ev006F;

extern const EventMessageTable<1> Ev006FLines;
extern const EventHeader Ev006FHeader;
void Ev006FMain(int32_t mode);
// Binds the scene's pack; after the libraries.
void BindEv006F();

#pragma once
// Graxol's orders on the deck: out of the black the camera rises to a jolt
// over the deck, where Zibex and Torvy stand between Q-702 and Graxol's pod
// and Ryn stands by it. The robot asks how it may serve; Graxol orders it
// to destroy the intruders with all it has, it obeys, and the pod rises,
// turns and flies off.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv00C1TorvySlot = 3, kEv00C1ZibexSlot = 4, kEv00C1RynSlot = 5;
// Where the robot is left on the deck, played or skipped, facing -z.
constexpr Vec3 kEv00C1LeftAt = {0.0f, 1525.0f, 3415.0f};
constexpr int32_t kEv00C1LeftHeading = 0x8000;
// The deck's flags: the lift's (set as the scene starts), the deck's
// state (1 while the orders are given, 2 after) and the orders taken.
constexpr int32_t kEv00C1LiftFlag = 391, kEv00C1DeckFlag = 44, kEv00C1OrdersFlag = 43;
constexpr uint8_t kEv00C1DeckAfter = 2;

struct Ev00C1Work {
    EventTaskRef fade;
};
extern Ev00C1Work Ev00C1;

extern const EventMessageTable<5> Ev00C1Lines;
extern const EventHeader Ev00C1Header;
void Ev00C1Main(int32_t mode);
// Binds the scene's pack list.
void BindEv00C1();

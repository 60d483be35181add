#pragma once
// In the lower room Graxol announces Q-702's test: he calls down its elder
// brother Q-701, which lands in a cloud of puffs, tells the two they will
// fight for a place in his crew, and Q-701 flies off trailing puffs.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where Q-702 stands first, facing Graxol at kEv00B4GraxolAt, and where
// the scene leaves it, played or skipped.
constexpr Vec3 kEv00B4First = {-15.54f, 0.45f, -10.36f};
constexpr int32_t kEv00B4FirstHeading = 0x25C6;
constexpr Vec3 kEv00B4GraxolAt = {6.74f, 0.96f, 5.2f};
constexpr Vec3 kEv00B4At = {-32.4f, 0.51f, -23.22f};
constexpr int32_t kEv00B4Heading = 0x2177;
// Where Q-701 lands, and the frame of its landing counted from its drop.
constexpr Vec3 kEv00B4Landing = {9.98f, 14.5f, -4.15f};

struct Ev00B4Work {
    EventTaskRef robot;
    EventTaskRef puffs; // the puffs of its landing and take-off
};
extern Ev00B4Work Ev00B4;

extern const EventMessageTable<9> Ev00B4Lines;
extern const EventHeader Ev00B4Header;
void Ev00B4Main(int32_t mode);
// Binds the scene's pack list.
void BindEv00B4();

#pragma once
// Q-702 in Orlumbra after Cindrel: it stands and reports two robots of its
// series rescued and two missing; a memory picture flashes under scan
// lines, and it concludes that they may be aboard the Skarnhold.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where the robot stands through the report, and where it is left, played
// or skipped.
constexpr Vec3 kEv00C5At = {-1938.34f, -352.37f, 1656.72f};
constexpr int32_t kEv00C5Heading = 0x382F;
constexpr Vec3 kEv00C5LeftAt = {-1924.08f, -353.19f, 1647.25f};
constexpr int32_t kEv00C5LeftHeading = 0x587D;

struct Ev00C5Work {
    EventTaskRef picture;
};
extern Ev00C5Work Ev00C5;

extern const EventMessageTable<3> Ev00C5Lines;
extern const EventHeader Ev00C5Header;
void Ev00C5Main(int32_t mode);
// Binds the scene's pack list.
void BindEv00C5();

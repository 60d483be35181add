#pragma once
// Back from the shooting range, Q-702 finds Graxol in the lower room: he
// praises the robot, owns that he had his doubts, and walks off.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where the scene leaves the robot, facing 0x3A55, played or skipped.
constexpr Vec3 kEv00B2At = {-125.1f, 0.31f, -16.18f};
constexpr int32_t kEv00B2Heading = 0x3A55;

extern const EventMessageTable<2> Ev00B2Lines;
extern const EventHeader Ev00B2Header;
void Ev00B2Main(int32_t mode);
// Binds the scene's pack list.
void BindEv00B2();

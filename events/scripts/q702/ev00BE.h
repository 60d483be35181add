#pragma once
// Q-702 searches on: it walks into a room and stops, says nothing a while,
// and decides this is the wrong room.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where the robot comes in and where its walk into the room ends: played
// or skipped it is left there, facing along the walk.
constexpr Vec3 kEv00BEWalkFrom = {54.69f, 0.0f, 185.712f};
constexpr Vec3 kEv00BEWalkTo = {29.2f, 0.0f, 157.8f};
constexpr int32_t kEv00BEComeInHeading = 0xA851;

extern const EventMessageTable<2> Ev00BELines;
extern const EventHeader Ev00BEHeader;
void Ev00BEMain(int32_t mode);

#pragma once
// Q-702 searches the Skarnhold for the room Graxol named: the camera circles
// down a room whose rotary turns again and again, the robot wonders whether
// this is the one, and walks on through it on its own.
#include <array>
#include <cstdint>

#include "events/event_calls.h"
#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// The rotary's flag: the scene sets the request bit, the rotary turns once
// for a request it finds at rest and marks the turn done.
constexpr int32_t kEv00BCRotaryFlag = 37;
constexpr uint8_t kEv00BCTurnRequest = 0x01, kEv00BCTurnDone = 0x02;
// Where the robot stands in the room, and where the scene leaves it, played
// or skipped, facing +z.
constexpr Vec3 kEv00BCInTheRoom = {0.0f, -5.0f, 26.37f};
constexpr Vec3 kEv00BCLeftAt = {-6.1f, 6.5f, -193.6f};
constexpr int32_t kEv00BCLeftHeading = 0;

// The robot's walk through the room, a pad record a pass.
constexpr int kEv00BCWalkFrames = 166;
extern const std::array<PadInputRecord, kEv00BCWalkFrames> Ev00BCWalkRecords;
extern const PadInputList Ev00BCWalk;

extern const EventMessageTable<1> Ev00BCLines;
extern const EventHeader Ev00BCHeader;
void Ev00BCMain(int32_t mode);

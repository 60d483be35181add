#pragma once
// Q-702 over Orlumbra with a damaged memory: high above the field it walks
// on its own while four memory pictures flash under scan lines, faster and
// faster, till a red flash and static cut them off; then it comes down
// over the field, its creator now an enemy and its master registration
// gone, recalls its robot friends and lands, resolved to save them.
#include <array>
#include <cstdint>

#include "events/event_calls.h"
#include "events/player_control.h"
#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// Where the robot walks high over the field, where it lands, and where it
// is left, played or skipped.
constexpr Vec3 kEv00C3High = {222.82f, 1853.0f, -661.414f};
constexpr int32_t kEv00C3HighHeading = 0x0D97;
constexpr Vec3 kEv00C3Landed = {-132.44f, 125.68f, 919.8f};
constexpr Vec3 kEv00C3LeftAt = {-88.0f, 60.0f, 894.8f};
constexpr int32_t kEv00C3LeftHeading = 0xA100;

// The robot's walk high up, a pad record a pass: every record holds button
// 0x04, a direction in 59-81 and a strength in 228-252.
constexpr int kEv00C3WalkFrames = 594;
extern const std::array<PadInputRecord, kEv00C3WalkFrames> Ev00C3WalkRecords;
extern const PadInputList Ev00C3Walk;
// Its way down over the field: 195 points from high over the walk's end to
// above where it lands.
constexpr int kEv00C3PathPoints = 195;
extern const ActorPath Ev00C3Path;

constexpr int kEv00C3Pictures = 5;
struct Ev00C3Work {
    EventTaskRef pictures[kEv00C3Pictures];
    EventTaskRef redFlash;
    EventTaskRef blackCover;
};
extern Ev00C3Work Ev00C3;

extern const EventMessageTable<3> Ev00C3Lines;
extern const EventHeader Ev00C3Header;
void Ev00C3Main(int32_t mode);
// Binds the scene's pack list.
void BindEv00C3();

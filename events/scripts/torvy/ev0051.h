#pragma once
// Torvy wins on his own: back on Vellgrove's square after the Stompax fight
// he cheers before the crowd and runs off toward them as the picture fades.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct PadInputList;

constexpr int kEv0051Crowd = 10;
// Where Torvy stands as the scene opens, and his facing.
constexpr Vec3 kEv0051TorvyAt = {-466.1f, -2.5f, 1043.0f};
constexpr int32_t kEv0051TorvyFacing = 0x913A;
// The crowd's facing once it has gathered round the square.
constexpr int32_t kEv0051CrowdFacing = 0x79B9;

struct Ev0051Work {
    EventTaskRef crowd[kEv0051Crowd];
    EventTaskRef fade; // the black at the end
};
extern Ev0051Work Ev0051;

// Where each of the crowd stands first and where it gathers later.
extern const Vec3 kEv0051CrowdFirst[kEv0051Crowd];
extern const Vec3 kEv0051CrowdGathered[kEv0051Crowd];

// Torvy's run off toward the crowd: 235 steps of recorded input for port 0.
extern const PadInputList Ev0051RunToTheCrowd;

extern const EventMessageTable<2> Ev0051Lines;
extern const EventHeader Ev0051Header;
void Ev0051Main(int32_t mode);
// Binds the crowd's models from the field's people library, once it is loaded.
void BindEv0051();

#pragma once
// Q-702 is switched on: out of black and static under scan lines the robot
// looks about, and Graxol names himself its maker, gives it its name and
// walks round it demanding its obedience.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;

// Where the scene keeps Q-702, facing 0x3FDE.
constexpr float kEv00B0AtX = -167.36f, kEv00B0AtY = 114.88f, kEv00B0AtZ = 0.26f;
constexpr int32_t kEv00B0Heading = 0x3FDE;
// The projection angle of the scene and the one it puts back.
constexpr int32_t kEv00B0Projection = 0x22D8, kEv00B0ProjectionAfter = 0x3111;

extern const EventMessageTable<6> Ev00B0Lines;
extern const EventHeader Ev00B0Header;
void Ev00B0Main(int32_t mode);
// Binds the scene's pack list.
void BindEv00B0();

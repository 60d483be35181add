#pragma once
// Gub has his frog again after Steamvault: he rejoices with it, the camera
// circles him, a small white glow winds away, Gub wonders at it and the
// screen turns white.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct ActorPath;

// Where Gub stands with his frog.
constexpr float kEv00DAGubX = 710.1f, kEv00DAGubY = 40.0f, kEv00DAGubZ = -649.0f;
constexpr int32_t kEv00DAGubFacing = 0x9B2E;
// The glow's winding way, from its start: 662 points.
constexpr int kEv00DAGlowPoints = 662;
extern const ActorPath Ev00DAGlowPath;

struct Ev00DAWork {
    EventTaskRef frog; // the frog in Gub's arms
    EventTaskRef glow; // the small white glow
};
extern Ev00DAWork Ev00DA;

extern const EventMessageTable<4> Ev00DALines;
extern const EventHeader Ev00DAHeader;
void Ev00DAMain(int32_t mode);
void BindEv00DA();

#pragma once
// The close of Torvy's story: among drifting clouds Torvy comes down from
// the sky beside Zibex, the two fly side by side along long ways glancing at
// each other until all turns white; elsewhere, among the clouds again,
// Torvy walks a few steps before the picture goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/math.h"

struct ActorPath;
struct EventHeader;
struct PadInputList;

constexpr int32_t kEv0052ZibexSlot = 2;
// Where the scene leaves Torvy, played or skipped.
constexpr Vec3 kEv0052TorvyEnd = {1199.0f, 126.0f, 851.0f};
// Where the two are put after the white, and Torvy's own spot there.
constexpr Vec3 kEv0052ZibexCloud = {2088.3f, 186.5f, 1560.4f};
constexpr Vec3 kEv0052TorvyCloud = {2099.9f, 186.5f, 1556.4f};

struct Ev0052Work {
    EventTaskRef black;      // the opening black
    EventTaskRef white;      // the white the flight ends in
    EventTaskRef closing;    // the closing black
    SavedCollisionBytes torvyCollision;
};
extern Ev0052Work Ev0052;

// Torvy's descent from the sky and his approach to Zibex; the two's flights
// side by side; the two-point hold, relative to where it is given.
extern const ActorPath Ev0052Descent, Ev0052Approach, Ev0052TorvysFlight, Ev0052ZibexsFlight, Ev0052Hold;
// Torvy's few steps among the clouds: 91 steps of recorded input for port 0.
extern const PadInputList Ev0052FewSteps;

extern const EventHeader Ev0052Header;
void Ev0052Main(int32_t mode);
// Binds the scene's packs, the two bodies' motions and those of Torvy's
// second tree, and lays the ways.
void BindEv0052();

#pragma once
// Ryn runs between Torvy and Q-702 on the fortress's deck and begs him to
// stop; he gives in, the fortress lurches and starts to sink, Zibex sends
// him off with Ryn and runs after Graxol, and Torvy lifts off with her while
// Q-702 flies away on his own.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/math.h"

struct ActorPath;
struct EventHeader;

constexpr int32_t kEv004CRynSlot = 2, kEv004CZibexSlot = 3, kEv004CQ702Slot = 4;
// Where Torvy starts and where the scene leaves him, played or skipped,
// facing 0.
constexpr Vec3 kEv004CTorvyAt = {-2.6f, 1525.7f, 3270.0f};
// Q-702 is made this far along +z from Torvy.
constexpr float kEv004CQ702Ahead = 122.0f;

struct Ev004CWork {
    EventTaskRef fade;
    EventTaskRef lift; // Ryn lifted with Torvy
    SavedCollisionBytes torvyCollision;
};
extern Ev004CWork Ev004C;

// The three ways, each queued from where its walker stands: Torvy's climb
// (240 points) and departure (200), and Q-702's ascent (200).
constexpr int kEv004CClimbPoints = 240, kEv004CDeparturePoints = 200, kEv004CAscentPoints = 200;
constexpr Vec3 kEv004CClimbTo = {-201.0f, 76.4f, 77.0f};
constexpr Vec3 kEv004CDepartureTo = {-427.3f, 11.5f, -62.0f};
constexpr Vec3 kEv004CAscentTo = {-184.3f, 320.2f, 0.0f};
extern const ActorPath Ev004CClimb;
extern const ActorPath Ev004CDeparture;
extern const ActorPath Ev004CAscent;

// Q-702's heading as he is made before Torvy: toward him.
int32_t Ev004CQ702Heading(int32_t torvyYaw);

extern const EventMessageTable<12> Ev004CLines;
extern const EventHeader Ev004CHeader;
void Ev004CMain(int32_t mode);
// Binds the scene's packs and lays its three ways.
void BindEv004C();

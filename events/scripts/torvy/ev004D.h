#pragma once
// Torvy and Ryn come down over Vellgrove, the bird behind them; Graxol's pod
// crashes by the square, and Graxol, his fortress lost, fires a missile at
// the city from far away. It rises, shakes, climbs and comes down in the
// distance without going off; Graxol flies off to see to it himself and
// Torvy resolves to reach it first.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct ActorPath;
struct EventHeader;

constexpr int32_t kEv004DRynSlot = 2;
// The sky's scale while the scene plays.
constexpr Vec3 kEv004DSkyScale = {1.069f, 1.31f, 1.309f};
// Where the scene last puts Torvy, before the pod leaves.
constexpr Vec3 kEv004DTorvyLast = {89.7f, 0.0f, 1541.1f};

struct Ev004DWork {
    EventTaskRef plane;   // the bird that flies down with them
    EventTaskRef missile;
    EventTaskRef follow;  // Ryn following Torvy down
};
extern Ev004DWork Ev004D;

// The way down over the square, in the world's own places: 102 points.
constexpr int kEv004DLandingPoints = 102;
constexpr Vec3 kEv004DLandingFrom = {-234.3f, 208.5f, 2002.3f};
constexpr Vec3 kEv004DLandingTo = {-18.4f, 0.0f, 1534.5f};
extern const ActorPath Ev004DLanding;

extern const EventMessageTable<11> Ev004DLines;
extern const EventHeader Ev004DHeader;
void Ev004DMain(int32_t mode);
// Binds the scene's packs and lays the way down.
void BindEv004D();

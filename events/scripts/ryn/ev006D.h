#pragma once
// Back in Vellgrove: Torvy flies in with Ryn held to him and the bird behind,
// lands and goes his way. Ryn muses that Zibex always rescues her and that
// she should stand on her own feet; she sees the bird carried one of the
// seven gems and wears a pendant, shown close with two pictures over it;
// she promises to find the bird's family, suspects Graxol holds them and
// sets off for his base in Orlumbra.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/ryn/carry_link.h"
#include "platform/kv/math.h"

struct ActorPath;
struct EventHeader;
struct Task;

constexpr int32_t kEv006DTorvySlot = 3;
// The pendant's model slot in the close-up.
constexpr int32_t kEv006DPendantSlot = 1;
// Where the scene leaves Ryn, played or skipped: the end of her last walk,
// facing the way it goes.
constexpr Vec3 kEv006DEnd = {82.67f, 0.0f, 1486.19f};
extern const int32_t kEv006DEndHeading;

struct Ev006DWork {
    EventTaskRef link;     // Ryn carried by Torvy (player 0 on player 3)
    EventTaskRef bird;     // a joined actor, then two plain ones in turn
    EventTaskRef pictureA; // the pendant's two pictures
    EventTaskRef pictureB;
};
extern Ev006DWork Ev006D;

// Makes the link into its word: Ryn 5.0 above Torvy, at his heading.
void StartCarryLink6D();
// Each pass: Ryn at Torvy's place plus the link's offset, at his heading
// plus the link's. Does nothing while either player is missing.
void ExecCarryLink6D(Task* task);

// Torvy's flight in, in world points, that the bird follows 40 frames on.
extern const ActorPath Ev006DFlightIn;

extern const EventMessageTable<14> Ev006DLines;
extern const EventHeader Ev006DHeader;
void Ev006DMain(int32_t mode);
// Binds the scene's packs; after the libraries.
void BindEv006D();

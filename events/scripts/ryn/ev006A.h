#pragma once
// Ryn shields Q-702 on Skarnhold's deck: Zibex charges the robot and she
// throws herself between them, telling him it once helped her; he gives in.
// The fortress shakes and sinks, Zibex sends Torvy off with her and runs
// after Graxol; she urges the robot to free itself, and Torvy flies off
// with her bound to him while Q-702 rises away; all goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/ryn/carry_link.h"
#include "platform/kv/math.h"

struct ActorPath;
struct EventHeader;
struct Task;

constexpr int32_t kEv006AZibexSlot = 2, kEv006ATorvySlot = 3, kEv006AQ702Slot = 4;

struct Ev006AWork {
    EventTaskRef bird; // a joined actor
    EventTaskRef fade; // the closing black
    EventTaskRef link; // Ryn carried by Torvy (player 0 on player 3)
};
extern Ev006AWork Ev006A;

// Makes the link into its word: Ryn 3.0 above Torvy, at his heading.
void StartCarryLink6A();
// Each pass: Ryn at Torvy's x and z and heading (plus the link's), 5.0
// below him on the link's first two frames and at the offset after. Does
// nothing while either player is missing.
void ExecCarryLink6A(Task* task);

// Torvy's two flights and Q-702's rise, followed from where each starts.
extern const ActorPath Ev006AFlightOut, Ev006AFlightAway, Ev006AQ702Rises;

extern const EventMessageTable<24> Ev006ALines;
extern const EventHeader Ev006AHeader;
void Ev006AMain(int32_t mode);
// Binds the scene's packs and Zibex's swapped part; after the libraries.
void BindEv006A();

#pragma once
// On the fortress's deck after the sixth water fight: Graxol in his pod
// cannot believe it, Brakklod runs up to Zibex, Graxol bids them farewell
// and flies off, and Zibex runs after him and leaps off the deck's edge
// into the black. The clean-up puts him back on the deck.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

constexpr int32_t kEv001DBrakklodSlot = 2;
// Where the clean-up puts Zibex, played or skipped, and his angles as the
// angle call takes them (x, heading, z).
constexpr float kEv001DEndX = -44.9f, kEv001DEndY = 745.65f, kEv001DEndZ = -231.87f;
constexpr int32_t kEv001DEndAngles[3] = {718, 29278, 281};

struct Ev001DWork {
    EventTaskRef ledge; // the collision under him below the edge
    EventTaskRef fade;
};
extern Ev001DWork Ev001D;

// His two jumps after the pod: the jump held in steps 3-13 and 29-40 of 63.
extern const PadInputList Ev001DJumps;

extern const EventMessageTable<6> Ev001DLines;
extern const EventHeader Ev001DHeader;
void Ev001DMain(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv001D();

#pragma once
// Zibex and Torvy come up onto the fortress and run to Ryn and her bird;
// Graxol's hand snatches the bird, Zibex leaps at it in vain, Graxol keeps
// the gem the bird wore and lets it fly back to her, calls Q-702 up the lift
// to deal with the three and flies off. The fortress's lift and field
// objects read the flags it leaves.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

constexpr int32_t kEv001ATorvySlot = 3, kEv001AQ702Slot = 4, kEv001ARynSlot = 5;
// Where the clean-up leaves Zibex, played or skipped, facing 0x8000.
constexpr float kEv001AEndX = 0.0f, kEv001AEndY = 1525.0f, kEv001AEndZ = 3415.0f;
constexpr int32_t kEv001AEndFacing = 0x8000;
// The flags it leaves: the inside lift's for Zibex, the deck's state and
// the deck's objects' go-ahead.
constexpr int32_t kEv001ALiftFlag = 144, kEv001ADeckStateFlag = 44, kEv001ADeckFlag = 43;

struct Ev001AWork {
    EventTaskRef bird; // kept to the clean-up: a new play does not zero it
    EventTaskRef gem;
    EventTaskRef hand;
    EventTaskRef secondFade, firstFade;
    EventTaskRef secondLift, firstLift;
};
extern Ev001AWork Ev001A;

// Zibex's two jumps in place, and his run and leap at the hand.
extern const PadInputList Ev001AJumpsInPlace;
extern const PadInputList Ev001ALeapAtTheHand;

extern const EventMessageTable<12> Ev001ALines;
extern const EventHeader Ev001AHeader;
void Ev001AMain(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv001A();

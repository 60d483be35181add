#pragma once
// Torvy goes alone: in Vellgrove he watches Graxol's hover pod take off and
// fly away, resolves to stop him without Zibex and runs off after it.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

// The flag the scene sets as it starts.
constexpr int32_t kEv004EFlag = 198;

struct Ev004EWork {
    EventTaskRef firstPuffs;  // by the pod as it takes off
    EventTaskRef secondPuffs; // where Torvy runs to
    EventTaskRef fade;        // the black at the end
};
extern Ev004EWork Ev004E;

// Torvy's run up the square: 165 steps of recorded input for port 0.
extern const PadInputList Ev004ERunUpTheSquare;

extern const EventMessageTable<7> Ev004ELines;
extern const EventHeader Ev004EHeader;
void Ev004EMain(int32_t mode);
// Binds the scene's pack.
void BindEv004E();

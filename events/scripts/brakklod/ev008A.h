#pragma once
// In Orlumbra Brakklod spots Zibex and Torvy below him, sees a green gem in
// Zibex's hand that looks like a piece of the great gem, runs down, throws
// three punches at Zibex and demands the gem; Zibex refuses.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv008AZibexSlot = 2, kEv008ATorvySlot = 3;
// Where the scene leaves Brakklod, played or skipped, and his heading.
constexpr Vec3 kEv008AEndAt = {28.00f, 80.00f, 220.00f};
constexpr int32_t kEv008AEndHeading = 0x6400;
// Where he stands as the scene opens, above the two.
constexpr Vec3 kEv008AStartAt = {193.56f, 70.98f, 356.53f};

struct Ev008AWork {
    EventTaskRef gem; // the green gem in Zibex's hand
};
extern Ev008AWork Ev008A;

// His three punches: 49 steps of recorded input for port 0.
extern const PadInputList Ev008APunches;

extern const EventMessageTable<9> Ev008ALines;
extern const EventHeader Ev008AHeader;
void Ev008AMain(int32_t mode);
// Binds the scene's packs and actions; after the libraries are bound.
void BindEv008A();

#pragma once
// Zibex boards the Vortalk at Cindrel: he watches the flying fortress drift
// off, Torvy comes in on his aeroplane and sweeps past, Zibex runs and leaps
// aboard and the two fly off after it as the screen goes black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/model_link.h"

struct EventHeader;
struct ObjectNode;

// Where the scene leaves Zibex, played or skipped (the level change goes
// on from there).
constexpr float kEv0017EndX = -451.6f, kEv0017EndY = 1043.6f, kEv0017EndZ = 2985.9f;
// The plane's path: 36 points at 0.094 a frame.
constexpr int kEv0017PathPoints = 36;
constexpr float kEv0017PathSpeed = 0.094f;
constexpr int32_t kEv0017FortressSlot = 0;

struct Ev0017Work {
    EventTaskRef plane;
    EventTaskRef fade;
    // The pilot's sibling link, which leads on to the rider.
    ModelLinkPatch rider;
};
extern Ev0017Work Ev0017;

extern const EventMessageTable<4> Ev0017Lines;
extern const EventHeader Ev0017Header;
extern const PadInputList Ev0017ZibexLeapsAboard;
void Ev0017Main(int32_t mode);
// Binds the scene's packs and builds the plane's model.
void BindEv0017();
// The plane with its two riders: the root's first child chain holds the
// seat, the pilot and the rider (each with its own nodes) and the plane's
// parts.
ObjectNode* Ev0017PlaneModel();
// The rider's node as the model data holds it.
ObjectNode* Ev0017Rider();
// Whether the rider is drawn (the pilot's link leads to him).
bool Ev0017RiderShown();

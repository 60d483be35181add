#pragma once
// The Vortalk takes off from Torvy's workshop in Orlumbra: Torvy asks Zibex
// to wait and runs into the workshop, the plane taxis out with Torvy at the
// controls, Zibex jumps onto its wing and it climbs away into a fade to
// black. The workshop's object follows flags 33 and 34 while it plays.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/model.h"

struct EventHeader;
struct PadInputList;
struct ActorPath;

constexpr int32_t kEv003BZibexSlot = 3;

struct Ev003BWork {
    EventTaskRef fade;  // the black fade over the runs and the take-off
    EventTaskRef plane; // the Vortalk
};
extern Ev003BWork Ev003B;

// The Vortalk's figures, hidden at the scene's start and shown one by one:
// the pilot after the propeller and the rider after the pilot in the
// model's sibling chain. Each blank node holds a figure's links at zero
// size in its place. Bound over the model at start-up; the model is shared,
// so the clean-up always puts both links back.
struct Ev003BPlaneLinks {
    ObjectNode* propeller = nullptr; // its sibling link leads to the pilot
    ObjectNode* pilot = nullptr;     // its sibling link leads to the rider
    ObjectNode* rider = nullptr;
    ObjectNode* savedPilot = nullptr; // the propeller's link while the pilot is hidden
    ObjectNode pilotBlank{};
    ObjectNode riderBlank{};
};
extern Ev003BPlaneLinks Ev003BPlane;

// Torvy's run into the workshop (85 steps) and Zibex's run and jump onto
// the wing (134 steps), played on their own ports.
extern const PadInputList Ev003BTorvyRuns;
extern const PadInputList Ev003BZibexJumps;
// The climb from the runway's end, 122 points at 0.5 a frame.
extern const ActorPath Ev003BTakeOff;

extern const EventMessageTable<3> Ev003BLines;
extern const EventHeader Ev003BHeader;
void Ev003BMain(int32_t mode);
// Binds the scene's packs and the plane's links; after the stand-ins.
void BindEv003B();

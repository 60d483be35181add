#pragma once
// The farewell on the deck: Ryn runs in between Q-702 and Zibex and pleads
// for the robot; the ship shakes and Torvy warns that it is sinking. Zibex
// sends Torvy off with her and runs after Graxol; she asks the robot to
// leave him and come with them, and tells it why she helps it. Torvy flies
// off carrying her, and Q-702 rises away in a ring of sparks as all goes
// black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;
struct Task;

constexpr int32_t kEv00C2RynSlot = 2, kEv00C2TorvySlot = 3, kEv00C2ZibexSlot = 4;
// Where the robot stands on the deck as it lets them go: played, its rise
// ends in the air; played or skipped it is put back here, facing -z.
constexpr Vec3 kEv00C2LeftAt = {23.1f, 1525.7f, 3354.34f};
constexpr int32_t kEv00C2LeftHeading = 0x8000;
// The deck's byte, 2 once Ryn has been handed over.
constexpr int32_t kEv00C2DeckFlag = 44;
constexpr uint8_t kEv00C2DeckAfter = 2;
// Where the carried one sits above Torvy once the carry has settled.
constexpr float kEv00C2CarryHeight = 5.0f;

struct Ev00C2Work {
    EventTaskRef rynActor; // the plain actor that stands in for Ryn as Torvy carries her
    EventTaskRef bird;     // the small bird, a joined actor
    EventTaskRef fade;     // the closing black
    EventTaskRef carry;    // the Ryn actor carried by Torvy
};
extern Ev00C2Work Ev00C2;

// Makes the carry into its word: the Ryn actor at Torvy's x, z and heading,
// at his height for the carry's first two frames and kEv00C2CarryHeight
// above him after.
void StartRynCarry();
// Each frame of the carry. Does nothing while Torvy or the Ryn actor is
// missing.
void RynCarryExec(Task* task);

// Q-702 turned as Zibex stands and half a turn round: where he faces the
// robot, it faces him.
void Ev00C2TurnRobotToZibex();

extern const EventMessageTable<20> Ev00C2Lines;
extern const EventHeader Ev00C2Header;
void Ev00C2Main(int32_t mode);
// Binds the scene's packs; after the libraries.
void BindEv00C2();

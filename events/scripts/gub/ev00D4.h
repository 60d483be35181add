#pragma once
// Q-702 carries the frog off: Gub stands on the beach with his frog in his
// arms, the robot comes up under recorded steps, takes the frog and walks
// off with it while Gub pleads, and Gub goes after it.
#include <cstdint>

#include "events/scripts/event_frame.h"

struct EventHeader;
struct PadInputList;

// Where Gub stands and where Q-702 is made, with their headings.
constexpr float kEv00D4GubX = 998.3f, kEv00D4GubY = 78.0f, kEv00D4GubZ = 777.3f;
constexpr int32_t kEv00D4GubHeading = 0x0320;
constexpr float kEv00D4RobotX = 1027.0f, kEv00D4RobotY = 76.0f, kEv00D4RobotZ = 857.3f;
constexpr int32_t kEv00D4RobotHeading = 0x9000;
constexpr int32_t kEv00D4RobotSlot = 2;
// Gub's first walk, toward the robot.
constexpr float kEv00D4WalkX = 1012.7f, kEv00D4WalkY = 79.5f, kEv00D4WalkZ = 809.9f;

// The recorded steps: the robot's walk up to Gub and off with the frog
// (port 2), Gub's walk after it (port 0).
extern const PadInputList Ev00D4RobotComes;
extern const PadInputList Ev00D4RobotGoes;
extern const PadInputList Ev00D4GubFollows;

struct Ev00D4Work {
    EventTaskRef frog; // the frog in Gub's arms, then the robot's
};
extern Ev00D4Work Ev00D4;

extern const EventMessageTable<4> Ev00D4Lines;
extern const EventHeader Ev00D4Header;
void Ev00D4Main(int32_t mode);
void BindEv00D4();

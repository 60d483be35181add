#pragma once
// On Skarnhold's deck Ryn and the bird find its family: the three rise
// together, the robot comes up behind and shoots the bird down, the family
// scatters; Ryn runs to the bird, turns on the robot and strikes it away
// across the deck with her hammer, and tells it it will pay.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

constexpr int32_t kEv0071RobotSlot = 2;
// Her hammer's scale at the blow and as she warns the robot.
constexpr float kEv0071BlowScale = 1.3f, kEv0071WarningScale = 1.15f;
// Frames from the robot's target to the bird's struck motion.
constexpr int32_t kEv0071ShotFrames = 69;

struct Ev0071Work {
    EventTaskRef bird; // the blue bird, a joined actor
    EventTaskRef pink; // its family, two more
    EventTaskRef grey;
    EventTaskRef fade; // the blow's white flash
};
extern Ev0071Work Ev0071;
// What the robot's target call gave back (1 taken, 0 refused; -1 before).
extern int32_t Ev0071TargetResult;

extern const EventMessageTable<5> Ev0071Lines;
extern const EventHeader Ev0071Header;
void Ev0071Main(int32_t mode);
// Binds the scene's packs; after the libraries.
void BindEv0071();

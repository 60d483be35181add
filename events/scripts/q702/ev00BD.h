#pragma once
// Q-702 searches on: out of the black it walks into a robot factory drawn
// high above the ship's interior and stops; the camera sweeps over the
// machines; the robot asks after Q-701 and backs away in small jerks.
#include <array>
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct EventHeader;

// The factory's floor, which follows the robot, and where it walks in.
constexpr float kEv00BDFloor = 500.0f;
constexpr Vec3 kEv00BDWalkFrom = {-130.0f, 500.0f, 0.0f};
constexpr int32_t kEv00BDHeading = 0x3ED0;
// The backing steps: from x -77.6 by 0.2 a placement, 47 of them.
constexpr int kEv00BDBackSteps = 47;
constexpr float kEv00BDBackFromX = -77.6f, kEv00BDBackStep = 0.2f;
extern const std::array<float, kEv00BDBackSteps> Ev00BDBackStepHeights;
// Where the robot is left in the ship's interior, played or skipped, and
// its angles there.
constexpr Vec3 kEv00BDLeftAt = {62.8f, 0.0f, 194.0f};
constexpr int32_t kEv00BDLeftAngleX = 0xEC98, kEv00BDLeftHeading = 0x8B05;

struct Ev00BDWork {
    EventTaskRef fade;
    EventTaskRef floor;
};
extern Ev00BDWork Ev00BD;

extern const EventMessageTable<1> Ev00BDLines;
extern const EventHeader Ev00BDHeader;
void Ev00BDMain(int32_t mode);
// Binds the scene's pack list.
void BindEv00BD();

#pragma once
// A marker on the ground that trails player 0's shadow: the jet robot's
// homing missiles steer at one each, so a jumping player is aimed at on the
// ground below. It is drawn with the stage's marker object when the stage
// has one.
#include <cstdint>

struct Task;
struct ObjectNode;

// Flags in the marker's spareByteB.
constexpr uint8_t kFollowPlayer = 0x01;        // x and z ease toward player 0
constexpr uint8_t kFollowGroundAngles = 0x02;  // take the ground's slope; draw turned by rotation y
constexpr uint8_t kFollowScaled = 0x04;        // draw scaled by the scale vector

void FollowPlayerShadowExec(Task* task);
void DrawFollowShadow(Task* task);

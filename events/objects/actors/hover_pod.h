#pragma once
// The villain's hover pod in the scenes: one at a time, kept in a global. It
// hovers with a bob, glides to points, turns, puffs from its jets and plays
// its motions with closed seams.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

namespace HoverPodMode {
inline constexpr int8_t Hover = 0;
inline constexpr int8_t Move = 1;
inline constexpr int8_t MoveNoBob = 2;
inline constexpr int8_t Turn = 3;
inline constexpr int8_t MoveTurn = 4;
inline constexpr int8_t Still = 5; // held where it is, without its bob
} // namespace HoverPodMode

namespace HoverPodJet {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t ThreePuffs = 1;
inline constexpr uint8_t PuffUp = 2;
inline constexpr uint8_t PuffDown = 3;
inline constexpr uint8_t Flare = 4;
inline constexpr uint8_t Sparks = 5;
} // namespace HoverPodJet

// Object word 1 of the pod.
struct HoverPodRecord {
    Vec3 step;
    int32_t turnStep[3];
    Vec3 target;
    int32_t frames;
    int32_t counter;
    float bobOffset;
    float bobAmplitude;
    int32_t bobAngle; // kept in 0..0xFFFF
    int32_t bobSpeed;
};

extern Task* HoverPodTask;

Task* EV_CreateHoverPod(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz);
void EV_FreeHoverPod();
Task* EV_GetHoverPod();
void EV_SetHoverPodMode(uint8_t mode);
void EV_SetHoverPodJet(uint8_t jet);
void EV_MoveHoverPod(float x, float y, float z, int32_t frames);
void EV_MoveHoverPodNoBob(float x, float y, float z, int32_t frames);
void EV_TurnHoverPod(int32_t dx, int32_t dy, int32_t dz, int32_t frames, uint8_t quiet);
void EV_MoveTurnHoverPod(float x, float y, float z, int32_t dx, int32_t dy, int32_t dz, int32_t frames, uint8_t quiet);
void EV_SetHoverPodBob(float amplitude, int32_t speed);

HoverPodRecord* HoverPodRecordOf(Task* pod);

#pragma once
// Moving a player along a path instead of through free physics (rails,
// tubes, scripted runs), and the move of Zibex's upright special modes,
// which counts contacts near the +X axis as ground and keeps him inside a
// fixed corridor.
#include <cstdint>

struct TaskWork;
struct MotionWork;
struct PlayerWork;

void PlayerMoveOnPath(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
// 1 while on the path, 0 when the path cannot be sampled.
uint32_t PlayerMoveOnPathClamped(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t PlayerMoveOnPathForward(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

// 0, or 1 / 2 for a bump below / at speed.
int32_t ZibexSpecialMoveCollide(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ZibexSpecialModeLocalSpeed(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

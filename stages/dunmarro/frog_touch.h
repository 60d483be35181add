#pragma once
// The sand frog's bob and clear touch, shared with the beach's frog.
struct Task;

constexpr int kFrogTouchedMode = 3;
constexpr float kFrogBobHeight = 2.5f;

// Counter (the word after the flags) + 1 degree; scale y := 2.5 x its sine.
void UpdateFrogBob(Task* task);
// Player 0 within (scale x + 1) x 14: the stage is cleared, mode 3.
void CheckClearTouchFrog(Task* task);

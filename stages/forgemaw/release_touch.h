#pragma once
// The touch that ends a stage: player 0 (never the second player) walking
// into an object's touch sphere, radius (scale x + 1) x 14.
struct Task;

constexpr float kClearTouchUnit = 14.0f;
constexpr int kClearTouchedMode = 5;

void CheckClearTouch(Task* task);

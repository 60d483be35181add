#pragma once
// The snowfall of the board run's lower slope: once player 0 is down past
// its start height it keeps up to 300 flakes in a box in front of the
// camera, and once he is past its end height it thins out and ends.
#include <cstdint>

struct Task;

constexpr float kSnowfallStartY = -6650.0f, kSnowfallEndY = -11800.0f;
constexpr int32_t kSnowfallFlakes = 300;
constexpr float kSnowfallAhead = 50.0f, kFlakeBox = 160.0f, kFlakeBoxHeight = 40.0f;
constexpr int32_t kFlakeSwayStep = 2048, kFlakeSwayLimit = 10240, kFlakeViewCone = 7680;
constexpr float kFlakeSink = 0.8f, kFlakeBelow = 30.0f, kFlakeAbove = 50.0f;

void SnowfallMain(Task* task);
void SnowfallExec(Task* task);
void SnowfallDisplay(Task* task);
void FlakeExec(Task* task);
void InitFlake(Task* task);

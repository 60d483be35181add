#pragma once
// The big clock of the city field ("O BCLOCK"): it starts at 10:00 whenever
// it spawns and gains a minute for each minute of play.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

void InitBigClock(Task* task);
void ObjBigClockExec(Task* task);
void DrawBigClock(Task* task);

// The clock's time.
int32_t BigClockHours(const TaskWork* tw);
int32_t BigClockMinutes(const TaskWork* tw);
// The turns of the hands about z, in 16-bit angles (minus: clockwise seen
// from the front).
int32_t MinuteHandTurn(int32_t minutes);
int32_t HourHandTurn(int32_t hours, int32_t minutes);

constexpr int32_t kClockFramesPerMinute = 3600;
constexpr int32_t kClockStartHours = 10;
// It stays while the camera or player 0 is within 3100 units.
constexpr float kClockRangeSq = 9610000.0f;

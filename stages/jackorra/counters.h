#pragma once
// The hall's number boards ("O HYOUJIKI"): four rolling digits that lock
// one by one, from the thousands down, on the value they were given. Board
// 0 rolls on a random number each time it is hit; boards 1-4 show the gold.
#include <cstdint>

struct Model;
struct Task;
struct TaskWork;

constexpr int kCounterDisplays = 5, kCounterDigits = 4;
constexpr float kCounterReach = 300.0f;
constexpr uint16_t kCounterFirstLock = 100, kCounterNextLock = 60, kCounterRollStep = 2;
constexpr int32_t kCounterLockSound = 273;
constexpr uint16_t kCounterMostShown = 9999, kCounterRandomTo = 20000;
constexpr uint8_t kCounterLampCycle = 26, kCounterLampLit = 17;

struct CounterModels {
    Model* board;
    Model* digits[10];  // a digit's face, by value
    Model* lamp[2];     // lit, unlit
};
extern CounterModels JackorraCounters;

// Restarts board `number`'s roll toward min(value, 9999): 1, or 0 when
// no board 0-4 has that number.
int32_t SetCounterDisplay(int32_t number, int32_t value);
// The digit a board shows at a place (0 units ... 3 thousands).
int32_t CounterDigit(const TaskWork* tw, int place);
uint8_t CounterLockedDigits(const TaskWork* tw);
uint16_t CounterTarget(const TaskWork* tw);
bool CounterLampLit(const TaskWork* tw);

void CounterDisplayMain(Task* task);
void CounterDisplayExec(Task* task);
void CounterDisplayDisplay(Task* task);
void CounterDisplayDestructor(Task* task);
void BuildCounterModels();

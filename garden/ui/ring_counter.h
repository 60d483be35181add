#pragma once
// The garden menus' seven-digit ring counter: it shows the ring bank and
// rolls its digits towards a new value, a few digits at a time, each roll
// taking three frames.
#include <cstdint>

struct Task;

constexpr int32_t kRingCounterDigits = 7;
constexpr uint32_t kRingCounterMax = 9999999;
constexpr int8_t kBlankDigit = -1;

struct RingCounter {
    float x, y;
    int32_t state;       // 0 new, 1 running
    uint32_t target;     // what the ring bank holds
    uint32_t shown;
    int8_t targetDigits[kRingCounterDigits]; // units first; blank leading places are -1
    int8_t oldDigits[kRingCounterDigits];
    int8_t newDigits[kRingCounterDigits];
    int8_t phase;        // 0..3
    int8_t step;         // +1 rolling up, -1 rolling down
    Task* task;
};
extern RingCounter GardenRingCounter;

void AL_RingCounterCreate(float x, float y, uint32_t placement);
void AL_RingCounterPlace(float x, float y, uint32_t placement);
void AL_RingCounterSet(int64_t value);
void AL_RingCounterAdd(int32_t amount);
void AL_RingCounterDestroy();
void AL_RingCounterExec(Task* task);
void AL_RingCounterDisp(Task* task);
// The value the digits spell (blanks count nothing).
uint32_t AL_RingDigitsValue(const int8_t (&digits)[kRingCounterDigits]);

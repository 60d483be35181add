#pragma once
// Two small things to touch in Orlumbra: the sand switch ("O SAND SWITCH"),
// a floor button for the characters with a flag for it, which stays pressed
// for good, and the item stand ("O ITEM STAND"), whose spinning item fades
// when touched, stays away a while and comes back.
#include <cstdint>

struct Task;
struct TaskWork;

enum SandSwitchState : uint8_t { kSwitchUp = 0, kSwitchSinking = 1, kSwitchPressed = 2 };
constexpr int8_t kSwitchAbsent = 2;
constexpr float kSwitchPressedDepth = -8.5f;
uint8_t& SandSwitchStateOf(TaskWork* tw);
float& SandSwitchDepth(TaskWork* tw);

enum ItemStandState : uint8_t { kItemPresent = 0, kItemFading = 1, kItemAway = 2 };
constexpr int16_t kItemFadeFrames = 120, kItemAwayFrames = 180;
uint8_t& ItemStandStateOf(TaskWork* tw);
int16_t& ItemStandCounter(TaskWork* tw);

void SandSwitchMain(Task* task);
void ItemStandMain(Task* task);

#pragma once
// The locks and gems of Orlumbra. A lock ("O LOCK") draws in a key of its
// kind that was dropped at it, turns it and seats it, and marks the key
// item as delivered; a lock that finds its key delivered shows it seated.
// The master gem ("O VUVODU ZEDOZAD") floats and glows with a look that
// follows the story; the gems ("O MURKO EMERALD") stand in seven colours.
#include <cstdint>

struct Task;
struct TaskWork;

// A lock's steps with a key: waiting, lifting it above the lock, spinning,
// sliding it over the lock, spinning, seating it, seated.
enum LockState : uint8_t { kLockWaiting, kLockLift, kLockSpin, kLockSlide, kLockSpinAgain, kLockSeat, kLockSeated };
constexpr int8_t kLockInert = 2;
uint8_t& LockStateOf(TaskWork* tw);
int16_t& LockCountdown(TaskWork* tw);
constexpr float kKeyLiftHeight = 10.0f;
constexpr int32_t kKeySeatedSound = 582;

extern int32_t LivingLocks;

// The master gem's look: 0-4 of its five objects.
uint8_t& MasterGemLook(TaskWork* tw);
void UpdateMasterGemLook();

void LockMain(Task* task);
void MasterGemMain(Task* task);
void MurkoGemMain(Task* task);

#pragma once
// Range-out tests that every placed object runs first in its exec, the
// operations on the status entry hung on an object's task, and the act
// change requests of the set manager.
#include <cstdint>

struct Task;
struct SetFile;

constexpr float kDefaultRangeOutSq = 168100.0f; // 410 units

int32_t KillIfOutOfRangeSq(Task* task, float rangeSq);
int32_t KillIfOutOfRange(Task* task);
int32_t KillIfOutOfRangeCapped(Task* task);
int32_t IsOutOfCameraRange(Task* task, float rangeSq);
int32_t IsOutOfCameraRangeDefault(Task* task);

void MarkSetEntryCleared(Task* task);
uint32_t IsSetEntryCleared(Task* task);
struct SetStatusEntry* MarkSetEntry10(Task* task);
void MarkSetEntryPersistent(Task* task);
void ForgetSetEntry(Task* task);
Task* KillObjectAndForget(Task* task);
void SetSetEntryUserByte(Task* task, uint8_t value);
int8_t GetSetEntryUserByte(Task* task);

void RequestActAdvance(uint8_t n);
void SetActSetFile(const SetFile* file);

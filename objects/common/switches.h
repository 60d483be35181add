#pragma once
// Floor switches, which drive the stage's switch flags, and dynamite
// sticks, which players set off with an attack.
#include <cstdint>

struct Task;
struct TaskWork;
struct ObjectNode;

constexpr int32_t kSwitchFlagCount = 48;
constexpr int32_t kMissionSwitchBase = 32;
constexpr uint8_t kSwitchOn = 0x01;
constexpr uint8_t kSwitchChanged = 0x02;
constexpr int32_t kDynamiteTableSize = 70;
constexpr uint8_t kSwitchPressHold = 18;

enum SwitchKind : uint16_t { kSwitchToggle = 0, kSwitchPush = 1, kSwitchTimed = 2, kSwitchOnOnly = 3, kSwitchUndefined = 4 };
enum DynamiteMode : int8_t { kDynamiteIntact = 0, kDynamiteBurning = 1, kDynamiteGone = 2 };

// Exported for tests.
extern uint8_t SwitchFlagTable[kSwitchFlagCount];
// Bound at start-up (null: nothing drawn).
extern ObjectNode* SwitchBaseModel;
extern ObjectNode* SwitchButtonModel;
// The plate players stand on, placed 2.0 below the switch (null: nothing to
// stand on; a switch is then pressed only by an attack).
extern ObjectNode* SwitchBaseCollisionModel;
extern ObjectNode* DynamiteModel;

// Ids outside the table are ignored (read as off).
void SetSwitchFlag(int32_t id, int32_t on);
uint8_t GetSwitchFlag(int32_t id);
void ResetSwitchFlags();

// Placed parameters to kind and id: kinds 4 and above act as 4; ids above
// 47 are clamped to 47.
uint16_t SwitchKindFromScale(float scaleX);
int16_t SwitchIdFromScale(float scaleY);
// A mission switch's id: 32 + the offset of its mission parameters, at most 47.
int16_t MissionSwitchId(uint8_t offset);
// Kind 2's on time from its third parameter: 5 when 5 or less or 30000 or more.
uint16_t SwitchOnTime(float scaleZ);
void SetSwitchState(TaskWork* sw, int32_t on);
void SwitchPressTimer(TaskWork* sw);
void InitSwitchObject(Task* task);
void SwitchExec(Task* task);
void DrawSwitch(Task* task);
void ReleaseDynamicObject10A(Task* task);

void InitDynamite(Task* task);
void RunDynamite(Task* task);
void DrawDynamite(Task* task);
int32_t AreDynamitesWithIdArmed(int32_t id);
void ResetDynamiteTable();
int32_t GetDynamiteCount();

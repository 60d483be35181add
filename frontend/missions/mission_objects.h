#pragma once
// The mission object list, the second list mission placements can choose:
// the start card, goals, things to touch or pop, the time-limit trigger, a
// signboard, a person to carry and a test object; and the mission mode's
// texture packs.
#include <cstdint>

#include "objects/set_manager.h"

struct Task;
struct TexPackTableEntry;

constexpr uint32_t kMissionObjectKindCount = 13;
extern const ObjectList MissionObjectList;

// The packs loaded with the stage's object packs in mission mode.
const TexPackTableEntry* MissionTexPacks();

void InitMissionStartCard(Task* task);
void InitMissionGoal(Task* task);
void InitMissionBalloon(Task* task);
void InitMissionFlag(Task* task);
void InitMissionCoin(Task* task);
void InitMissionSignboard(Task* task);
void InitMissionTimerObject(Task* task);
void InitMissionCarryObject(Task* task);
void InitMissionTestObject(Task* task);
void MissionCarryObjectEnd(Task* task);

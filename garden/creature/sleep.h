#pragma once
// The creature's sleep: drowsing where it stands, the deep sleep that
// SLPDPTH drives, and the nap (sitting or lying) during which SLPDPTH first
// rises and then both sleep values fall until they are low.
#include <cstdint>

struct Task;

int32_t AL_BehaviorPause60(Task* creature);
int32_t AL_IsNapOver(Task* creature);
void AL_NapNeeds(Task* creature);
int32_t AL_BehaviorDrowsy(Task* creature);
int32_t AL_BehaviorSleep(Task* creature);
int32_t AL_BehaviorNapStart(Task* creature);
int32_t AL_BehaviorStateMachine17(Task* creature);
int32_t AL_BehaviorNapLying(Task* creature);

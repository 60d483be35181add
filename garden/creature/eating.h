#pragma once
// A hungry creature's way to a fruit and its meal, and the short walking
// and turning steps that the selection chains in front of its behaviours.
#include <cstdint>

struct Task;

// The watched world target: turned toward by at most `step`; its distance
// (negative when there is none).
uint32_t AL_TurnToWorldTarget(Task* creature, int32_t step);
float AL_GetWorldTargetDistance(Task* creature);

int32_t AL_BehaviorGoEatFruit(Task* creature);
int32_t AL_BehaviorPickUpFruit(Task* creature);
int32_t AL_BehaviorEat(Task* creature);

int32_t AL_BehaviorPause120(Task* creature);
int32_t AL_BehaviorTurnToTarget(Task* creature);
int32_t AL_BehaviorGoToTarget(Task* creature);
int32_t AL_BehaviorTurnToWatched(Task* creature);
int32_t AL_BehaviorGoToWatched(Task* creature);
int32_t AL_BehaviorLookAroundA(Task* creature);
int32_t AL_BehaviorLookAroundB(Task* creature);

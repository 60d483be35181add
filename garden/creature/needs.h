#pragma once
// The creature's posture steps, its walk to a point (crawl, walk, fast
// walk, run, hop), rest, and the behaviours of hunger and thirst.
#include <cstdint>

struct Task;

int32_t AL_BehaviorStandUp(Task* creature);
int32_t AL_BehaviorSitDown(Task* creature);
// Replaces the chain with a posture step and the gait the RUN stat allows.
void AL_StartWalkChain(Task* creature);
int32_t AL_BehaviorCrawl(Task* creature);
int32_t AL_BehaviorWalk(Task* creature);
int32_t AL_BehaviorWalkFast(Task* creature);
int32_t AL_BehaviorRun(Task* creature);
int32_t AL_BehaviorHop(Task* creature);
int32_t AL_BehaviorGoToWater(Task* creature);
int32_t AL_BehaviorRest(Task* creature);
int32_t AL_BehaviorHungry(Task* creature);
int32_t AL_BehaviorStarving(Task* creature);
int32_t AL_BehaviorBegApproach(Task* creature);
int32_t AL_BehaviorBeg(Task* creature);
int32_t AL_BehaviorGoToShade(Task* creature);
int32_t AL_BehaviorCoolOff(Task* creature);
int32_t AL_BehaviorSpout(Task* creature);
// The hunger candidate's quiet time after a hunger behaviour.
uint32_t AL_HungerQuietFrames(int32_t hunger, float r);

#pragma once
// What happens to a creature: carried by the player (neutral, happy,
// unhappy or asleep), put down or thrown, knocked over, and its first
// moments out of the egg.
#include <cstdint>

struct Task;

// The pick-up check: 1 when it fires (the creature is held and no held
// behaviour runs yet).
int32_t AL_CheckPickedUp(Task* creature);
bool AL_IsHeldBehavior(int32_t (*routine)(Task*));

int32_t AL_BehaviorHeldStart(Task* creature);
int32_t AL_BehaviorHeldNeutral(Task* creature);
int32_t AL_BehaviorHeldHappy(Task* creature);
int32_t AL_BehaviorHeldUnhappy(Task* creature);
int32_t AL_BehaviorHeldAsleep(Task* creature);
// Every held behaviour's frame: carrying, the mood's drift, the release.
// 1 when the creature was let go (another behaviour now runs).
int32_t AL_HeldStep(Task* creature);
int32_t AL_BehaviorThrown(Task* creature);
int32_t AL_BehaviorStandStill(Task* creature);
int32_t AL_BehaviorHit(Task* creature);
int32_t AL_BehaviorHatchA(Task* creature);
int32_t AL_BehaviorHatchB(Task* creature);
int32_t AL_BehaviorHatchLanding(Task* creature);

// Called by the player: it reacts, turns to him and follows him; a pause
// on the way resumes what it was doing.
int32_t AL_BehaviorComeToPlayer(Task* creature);
int32_t AL_BehaviorFollowPlayer(Task* creature);
int32_t AL_BehaviorFollowRest(Task* creature);

// The petting check (the player's hand on it) and the knock-over check (a
// blow of the player's): 1 when they fire.
int32_t AL_CheckPetted(Task* creature);
int32_t AL_CheckKnockedOver(Task* creature);
int32_t AL_BehaviorPetted(Task* creature);

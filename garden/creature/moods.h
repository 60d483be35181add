#pragma once
// What a creature's feelings make it do: sorrow, joy, pain, fear, sulking
// and dislike, and its company with the player (greeting, counting the
// meeting, coming up to him and cheering), and running from or charging him.
#include <cstdint>

struct Task;

int32_t AL_BehaviorSorrow(Task* creature);
int32_t AL_BehaviorSorrowA(Task* creature);
int32_t AL_BehaviorSorrowB(Task* creature);
int32_t AL_BehaviorSorrowC(Task* creature);
int32_t AL_BehaviorJoy(Task* creature);
int32_t AL_BehaviorPain(Task* creature);
int32_t AL_BehaviorCower(Task* creature);
int32_t AL_BehaviorSulk(Task* creature);
int32_t AL_BehaviorDislike(Task* creature);
// Fear and anger toward the player: running off from him, charging him
// with a threat whenever it reaches him.
int32_t AL_BehaviorFlee(Task* creature);
int32_t AL_BehaviorCharge(Task* creature);
int32_t AL_BehaviorThreatA(Task* creature);
int32_t AL_BehaviorThreatB(Task* creature);
int32_t AL_BehaviorThreatC(Task* creature);
int32_t AL_BehaviorThreatD(Task* creature);
// 10 away from player 0 on ground like the creature's own (else to one
// side, else anywhere of that ground); the movement target.
void AL_PickFleeTarget(Task* creature);
int32_t AL_BehaviorGreet(Task* creature);
int32_t AL_BehaviorCountMeeting(Task* creature);
int32_t AL_BehaviorApproachPlayer(Task* creature);
int32_t AL_BehaviorCheer(Task* creature);
// relation word 2 +1 (up to 65535); relation word 1 := 2/3 of itself, even.
void AL_CountCharacterMeeting(Task* creature);
// At creation: for garden characters 0-2 the record's affection pair
// comes back from the knowledge block's mirror of it; 3-5 keep theirs.
void AL_RestoreCharacterRecord(Task* creature);

#pragma once
// How a creature chooses what to do: the behaviour protocol's shared state
// (countdowns, requests), the reactive checks that run before the routine
// every frame, the idle routine between choices, the default wander, the
// selection over its 25 candidates, and what the creature perceives.
#include <cstdint>

struct MopiBehaviorState;
struct PerceptionEntry;
struct PerceptionList;
struct Task;

// Behaviour flags the water check keeps: put into the swim this stay, and
// below the surface this frame.
constexpr uint16_t kMopiInWaterThisStay = 0x0001, kMopiBelowSurface = 0x0004;

MopiBehaviorState* AL_ResetBehaviorTimer(Task* creature);
void AL_TickBehaviorCooldowns(Task* creature);
uint32_t AL_GetBehaviorCooldown(Task* creature, uint16_t index);
int32_t AL_SetBehaviorCooldown(Task* creature, uint16_t index, uint32_t value);
int16_t AL_GetBehaviorRequest(Task* creature);
void AL_CheckBehaviorInterrupts(Task* creature);
// 1 when the creature is in the water this frame.
int32_t AL_CheckWater(Task* creature);
void AL_SelectBehavior(Task* creature);
int32_t AL_BehaviorThink(Task* creature);
int32_t AL_BehaviorWander(Task* creature);
float AL_ScoreAboveThreshold(int32_t value, int32_t threshold);
float AL_ScoreAboveThreshold200(int32_t value, int32_t threshold);
void AL_RandomizeScore(float* score);

// The name of the behaviour the last selection chose (for the trace and
// tests); a candidate whose behaviour is not built yet is chosen by name.
const char* AL_GetChosenBehavior(Task* creature);

// One candidate of the selection: scores, and starts its behaviour when the
// score beats *best.
using MopiCandidate = void (*)(Task* creature, float* best);
struct MopiCandidateRow {
    const char* name;
    MopiCandidate score;
};
constexpr int32_t kMopiCandidates = 25;
extern const MopiCandidateRow MopiCandidates[kMopiCandidates];

// Perception.
void AL_InitPerception(Task* creature);
int32_t AL_UpdatePerception(Task* creature);
void AL_ClearPerceptionList(PerceptionList* list);
Task* AL_GetSeenPlayer(Task* creature);
Task* AL_GetNearestSeenFruit(Task* creature);
PerceptionEntry* AL_GetNearestSeenKind45(Task* creature);
Task* AL_GetNearestSeenKind6(Task* creature);

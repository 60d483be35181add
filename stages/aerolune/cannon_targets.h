#pragma once
// The cannons' target registry: footholds, scripted cannons and the big
// cannon enter themselves with a kind, a number and state flags; cannons
// look them up; scripted volleys (open a cannon, fire at foothold n, close
// it) run one step a pass from a small manager task.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

constexpr int kCannonTargetCount = 100;
constexpr int kPendingSequenceCount = 5;

// Target flags.
constexpr uint8_t kTargetStoodOn = 0x01; // player 0 stands on it: it may be aimed at
constexpr uint8_t kTargetShattering = 0x02;
constexpr uint8_t kTargetGone = 0x04;
// Target kinds.
constexpr uint8_t kTargetFoothold = 4, kTargetEdgeFoothold = 5, kTargetScriptedCannon = 8, kTargetBigCannon = 16;

using TargetBreakFunc = void (*)(TaskWork* owner, const Vec3* point, const Vec3* velocity);

struct CannonTarget {
    TaskWork* owner; // null: free
    TargetBreakFunc onBreak;
    uint8_t identifier;
    uint8_t flags;
    uint8_t kind;
    uint8_t sequenceStarted;
};

enum VolleyCommand : int32_t { kVolleyEnd = 0, kVolleyOpen = 1, kVolleyFire = 2, kVolleyClose = 3 };
struct VolleyStep {
    int32_t command;
    uint8_t cannon;
    uint8_t target;
};
using VolleyStepFunc = int32_t (*)(const VolleyStep* table, int32_t step, int32_t* keep);
struct PendingSequence {
    VolleyStepFunc routine; // null: free
    int32_t step;
    const VolleyStep* table;
};

extern CannonTarget CannonTargets[kCannonTargetCount];
extern PendingSequence PendingSequences[kPendingSequenceCount];
extern const VolleyStep VolleyTableA[], VolleyTableB[], VolleyTableC[], VolleyTableD[];

CannonTarget* RegisterCannonTarget(TaskWork* owner);
CannonTarget* FindAimableTarget();
CannonTarget* FindTarget(uint8_t kind, uint8_t flags, uint8_t mask, uint8_t identifier);
CannonTarget* FindTargetInBox(uint8_t kind, const Vec3* point, float halfWidth, float halfHeight, uint8_t flags, uint8_t mask);
CannonTarget* FindTargetBelow(uint8_t kind, const Vec3* point, float halfWidth, uint8_t flags);
int32_t AddPendingSequence(VolleyStepFunc routine, const VolleyStep* table);
int32_t RunVolleyStep(const VolleyStep* table, int32_t step, int32_t* keep);
int32_t ReleaseCannonTarget(const TaskWork* owner);
void CannonTargetManagerTask(Task* task);
// A shell's arrival at its target: breaks it and throws off whoever stood on it.
void TargetImpact(CannonTarget* entry, const Vec3* point, const Vec3* velocity);

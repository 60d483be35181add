#pragma once
// The factory's rubber fence ("O FSAKU"): a band between two posts that a
// player running into it pushes in. It pulls him back the harder the more
// it is stretched and, as a spring, throws him back out once he stops
// pushing in; numbered fences throw toward the next number.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Model;
struct ObjectNode;

constexpr float kFenceBandRadius = 6.75f, kFenceBandHeight = 3.6f;
constexpr float kFenceRadiusMargin = 9.25f;
constexpr float kFenceRest = 0.1f;
constexpr float kFenceThrowStretch = 2.0f, kFenceThrowMinSpeed = 0.2f;
constexpr float kFenceThrowMost = -6.0f;
constexpr int32_t kFenceChainAim = 12288;
constexpr int kFenceChainSlots = 20;
// The spring fence of 45-degree throws keeps the throw angle's top three
// bits: a multiple of 8192.
constexpr int32_t kFenceSnapMask = 0xE000;
constexpr uint32_t kFenceBandVertices = 15;

struct FenceModelSet {
    ObjectNode* posts;
    Model* rest;   // the band at rest, 15 points
    Model* pulled; // the same points pulled fully in
};
extern FenceModelSet FenceModels;

// Where the band stands in the fence's own frame: pushed in along its x by
// the stretch, at the side offset along its z, moving by the speed a pass.
struct FenceBand {
    float stretch;
    float side;
    float speed;
};
FenceBand FenceBandOf(const TaskWork* fence);
uint16_t FenceContactTimer(const TaskWork* fence);
// The throw speed (negative: out of the band) for a player's speed.
float FenceThrowSpeed(float playerSpeed);
// The contact test of one player at `at` moving by `velocity`, `reach` his
// body's: 1 when he holds the band, which then follows him.
int32_t FenceContact(Task* fence, const Vec3& at, float reach, const Vec3& velocity);
// The fence of a chain number among the live chained fences, or null.
Task* FindChainedFence(int number);

void FenceMain(Task* task);
void BuildFenceModels();

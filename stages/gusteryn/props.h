#pragma once
// Gusteryn's remaining placed objects: static props, the turning windmills,
// fans, gate and weathervane, the grass, the rolling ball and the circling
// eagle; the models of the goal gem, whose routine (GemMain,
// stages/glacimor/goal_gem.cpp) the valley shares.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;

// Static props in their list order.
enum GusterynStaticProp : uint8_t {
    kPropCubeS, kPropCubeM, kPropCubeL, kPropFloatingIsland, kPropTallRockS, kPropTallRockL, kPropStoneA,
    kPropStoneB, kPropFenceA, kPropFenceB, kStaticPropCount
};
enum GusterynTurningProp : uint8_t { kTurnFenceC, kTurnBladeA, kTurnBladeB, kTurnBigBlossom, kTurningPropCount };

// The stage models; null until bound.
struct GusterynPropModels {
    ObjectNode* statics[kStaticPropCount];
    ObjectNode* bigFlower;
    ObjectNode* turning[kTurningPropCount]; // base node, its child turns
    ObjectNode* postPair;                   // base; child and its sibling turn
    ObjectNode* gate;                       // base; child, sibling turn about y, third about z
    ObjectNode* weathervane;                // base; child = vane, its child = rotor
    ObjectNode* grass;
    ObjectNode* ball;
    Action* eagle;
    ObjectNode* gems[3];
    TexList* gemTexlist;                    // "MURKO_EME"
};
extern GusterynPropModels GusterynProps;


void CubeSExec(Task* task);
void CubeMExec(Task* task);
void CubeLExec(Task* task);
void FloatingIslandExec(Task* task);
void BigFlowerExec(Task* task);
void TallRockSExec(Task* task);
void TallRockLExec(Task* task);
void StoneAExec(Task* task);
void StoneBExec(Task* task);
void FenceAExec(Task* task);
void FenceBExec(Task* task);

void TurningPropExec(Task* task);
void DrawTurningProp(Task* task);
void FenceCInit(Task* task);
void BladeAInit(Task* task);
void BladeBInit(Task* task);
void BigBlossomInit(Task* task);
void PostPairExec(Task* task);
void DrawPostPair(Task* task);
void GateExec(Task* task);
void DrawGate(Task* task);
void WeathervaneExec(Task* task);
void DrawWeathervane(Task* task);
void GrassExec(Task* task);
void DrawGrass(Task* task);
void RollingBallExec(Task* task);
void UpdateRollingBall(Task* task);
void DrawRollingBall(Task* task);
void EagleExec(Task* task);
void EagleFly(Task* task);
void EagleAim(Task* task);
void DrawEagle(Task* task);

#pragma once
// Ground that moves under a player: the sinking slab ("O STP4S"), the
// shuttling step ("O FLYST"), the blinking panel ("O JAMER") and the two
// escalators. Each is land collision itself and publishes its move of the
// pass in its TaskExtWork carry records, so a standing player goes along.
#include <cstdint>

struct Action;
struct ObjectNode;
struct Model;
struct Task;
struct TexList;

struct RushvanePlatformModels {
    ObjectNode* slab;       // "O STP4S"
    const Action* step;     // "O FLYST": its tree and motion
    ObjectNode* stepLand;   // the step's collision object
    ObjectNode* panel;      // "O JAMER"
    TexList* panelTexlists[2];
    Model* escalatorSteps[2];
    ObjectNode* escalatorFrames[2];
    ObjectNode* escalatorLand[2];
};
extern RushvanePlatformModels RushvanePlatforms;

// Slab modes.
constexpr int8_t kSlabSinking = 1, kSlabFixed = 2;
// Step modes and phases.
constexpr int8_t kStepMoving = 1, kStepFixed = 2;

void Stp4sMain(Task* task);
void InitPlatformNode(Task* task, ObjectNode* object);
void UpdatePlatformNode(Task* task, float radius);
void DrawStp4s(Task* task);
void FlystMain(Task* task);
void DrawFlyst(Task* task);
void DrawFlystAnimated(Task* task);
void JamerMain(Task* task);
void InitJamerNode(Task* task);
void UpdateJamerNode(Task* task);
void BlinkJamer(Task* task);
void DrawJamer(Task* task);
void InitEscalator1(Task* task);
void InitEscalator2(Task* task);
void EscalatorAExec(Task* task);
void EscalatorBExec(Task* task);

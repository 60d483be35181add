#pragma once
// Cindrel's rocks: the scalable rock in six shapes ("O ZAKO"), the same rock
// that Q-702's armed dynamite blasts away ("O ZAKO_B") and the pole in two
// shapes ("O BPOLE"); each is solid while a player is near. "O DEKA" is a
// large rock formation that collapses into a heap of rubble.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;

constexpr int kRockShapes = 6, kPoleShapes = 2;
extern const float RockShapeRadii[kRockShapes];
extern const float PoleShapeRadii[kPoleShapes];
// The shapes' trees; a shape without one is neither drawn nor solid.
extern ObjectNode* RockShapeModels[kRockShapes];
extern ObjectNode* PoleShapeModels[kPoleShapes];

// The set-file kind of "O DYNAMITE" with clip class 0.
constexpr uint16_t kDynamiteKind = 21;
constexpr int32_t kRockBlastSound = 127;


// Searches the current set file for the first dynamite whose first
// parameter is `id`: writes its position and returns its record index, or
// returns -1 and writes nothing.
int32_t FindDynamiteSetPosition(int32_t id, float* x, float* y, float* z);
// The way a rock at `rock` flies from the dynamite of `id`: away from it,
// or straight up when the set file holds no such dynamite.
Vec3 BlastDirection(const Vec3& rock, int32_t id);
// The shape a parameter chooses: its integer part, 0 outside 0..count-1.
int32_t ChooseShape(float parameter, int32_t count);
uint32_t RockLandFlags(float radius);

void ZakoMain(Task* task);
void ZakoBMain(Task* task);
void RockPoleMain(Task* task);
void DrawCindrelRock(Task* task);

// The formation's collapse, 120 frames; null until bound.
extern Action* DekaAction;
void DekaMain(Task* task);
void DrawDeka(Task* task);

#pragma once
// The factory's conveyor belts ("O CONV_BELT"): moving floors that carry
// whoever stands on them along their length, at the speed their x rotation
// names, over a length their scale z sets (0.5 to 2.0), with a side piece
// of their own length.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Model;
struct ObjectNode;

constexpr float kBeltSpeedUnit = 0.0790514f;
constexpr float kBeltShortest = 0.5f, kBeltLongest = 2.0f;
constexpr float kBeltNearPerLength = 128.0f, kBeltNearMargin = 20.0f;
constexpr int32_t kBeltSound = 288;
constexpr int kBeltTriangles = 16;

struct BeltModelSet {
    Model* belt;       // the moving band, its UVs scrolled as it runs
    ObjectNode* deck;  // the band's node, the ground players stand on
    ObjectNode* side;  // the frame along its sides
};
extern BeltModelSet BeltModels;

// Scale z within 0.5..2.0; the speed, x rotation x length x 0.0790514.
float BeltLength(float scaleZ);
float BeltSpeed(int32_t rotationX, float length);
// The carry a belt gives its rider each pass: along its own z.
Vec3 BeltCarry(const TaskWork* belt);

void ConveyorBeltMain(Task* task);
void BeltSideMain(Task* side);

void BuildBeltModels();

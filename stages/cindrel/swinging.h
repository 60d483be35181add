#pragma once
// Cindrel's swinging hazards: the rocket paddle ("O HATAKI"), which fires
// its rockets, swings over the top under their power, rests and sinks back,
// and the giant hammer ("O HANMA"), which falls, strikes the ground in a
// ring of dust, rests and slowly rises again. Both hurt only through their
// collision shapes.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct Task;

struct CindrelSwingModels {
    Model* paddlePost;
    Model* paddle;
    Model* hammerBase;
    Model* hammer;
};
extern CindrelSwingModels CindrelSwing;

enum PaddleMode : int8_t { kPaddleWaiting, kPaddleIgnition, kPaddleSwing, kPaddleTop, kPaddleSink };
enum HammerMode : int8_t { kHammerFalling, kHammerRising, kHammerDown, kHammerUp };
constexpr float kPaddleHighest = 32768.0f, kHammerRaised = 11468.0f;

// The hammer's points, kept in its motion block.
struct HammerPoints {
    Vec3 shadow;  // the hammer head's shadow point, before the turn
    Vec3 impact;  // where the head meets the ground, in the world
    float ringRadius, ringSize;
};
static_assert(sizeof(HammerPoints) == 32);

// The paddle's angle and the hammer's arm angle (16-bit units, as floats).
float SwingAngle(const Task* task);

void PaddleMain(Task* task);
void HammerMain(Task* task);

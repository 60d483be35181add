#pragma once
// Cindrel's pulley ride: a pulley hangs at the head of a cable that runs
// down the slope; player 0 grabs it and rides the cable at a fixed speed,
// hanging below the sagging pulley, and lets go at its end with a push. The
// cable is a path of the stage's path lists, whose start routine is the
// pulley's main.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;

struct CindrelPulleyModels {
    Model* body;
    ObjectNode* hung;   // the trees hung under the body
    ObjectNode* wheel;  // on its own node offset
    Model* cable;       // one unit along z either way, scaled to a half's length
};
extern CindrelPulleyModels CindrelPulley;

enum PulleyMode : int8_t { kPulleySetUp, kPulleyWaiting, kPulleyRiding, kPulleyAtEnd };
constexpr float kPulleySpeed = 8.0f, kPulleyHang = 15.5f, kPulleyResetDistance = 100.0f;
constexpr float kPulleyPush = 2.2f, kPulleyLift = 1.0f;
constexpr int32_t kPulleySound = 132;

// The sag of the pulley a distance `along` into a segment `length` long.
float PulleySag(float along, float length);
void PulleyMain(Task* task);

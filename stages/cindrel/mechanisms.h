#pragma once
// Cindrel's small mechanisms: the scalable foothold ("O ASIBA1") and the
// two sound sources ("O BLOW", which roars every 318 passes, and the silent
// "O BLOW2").
#include <cstdint>

struct Model;
struct Task;

// The foothold's model; null until bound.
extern Model* CindrelFootholdModel;

constexpr int32_t kBlowSound = 128;
constexpr float kBlowStep = 0.5f, kBlowWrap = 159.0f;

// The foothold's collision class by its size (m + 1) x 36.
uint32_t FootholdLandFlags(float size);

void FootholdMain(Task* task);
void DrawFoothold(Task* task);
void BlowMain(Task* task);
void Blow2Main(Task* task);

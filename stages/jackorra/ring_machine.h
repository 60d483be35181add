#pragma once
// The hall's spinning ring machine, its invisible collision shapes and its
// rimmed platforms.
#include <cstdint>

struct ObjectNode;
struct Task;

struct RingMachineModels {
    ObjectNode* base;
    ObjectNode* top;
    ObjectNode* platforms[2]; // "O KDANL", "O KDANM": rims, their first child the body
    ObjectNode* drumBase;     // "O 6SLOT": the ring drum's stand and its turning drum
    ObjectNode* drum;
};
extern RingMachineModels JackorraRingMachine;

constexpr uint8_t kRingMachineHits = 4;
constexpr int32_t kRingMachineSound = 11;

void RingMachineMain(Task* task);
void InitRingMachine(Task* task);
void RingMachineExec(Task* task);
void RingMachineDisplay(Task* task);
// "O 6SLOT": the ring drum pays and jumps as the machine does, with its own
// stand, drum and pictures.
void RingDrumMain(Task* task);
void RingDrumExec(Task* task);
void RingDrumDisplay(Task* task);
template <int Shape>
void CollisionShapeMain(Task* task);
void CollisionShapeExec(Task* task);
template <int Size>
void RimmedPlatformMain(Task* task);
void RimmedPlatformExec(Task* task);
void RimmedPlatformDisplay(Task* task);

// Stand-ins: a drum under a turning top with its pictures, the platforms'
// rims round their bodies.
void BuildRingMachineModels();

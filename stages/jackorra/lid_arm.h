#pragma once
// The hall's lid ("O MANF"), which swings open on its hinge while its
// switch is on and shuts again when it goes off, and the arm ("O SARM"),
// which swings down and back every 250 passes.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;
struct TaskWork;

namespace LidMode {
enum : int8_t { Shut = 0, Opening = 1, Open = 2, Shutting = 3 };
}

constexpr float kLidRangeSq = 360010.0f, kLidRate = 0.3f, kLidRadius = 23.0f;
constexpr uint32_t kLidFrames = 8, kLidLandFlags = 0x8000000;
constexpr int32_t kLidSound = 265;
constexpr Vec3 kLidEdge{0.0f, 0.0f, -0.22f};

constexpr float kArmRangeSq = 62510.0f, kArmRate = 0.2f;
constexpr uint32_t kArmFrames = 15;
constexpr uint16_t kArmRest = 250;
constexpr int32_t kArmShapeTilt = 64000;
constexpr Vec3 kArmPoint{-5.0f, 17.5f, -4.5f};

struct LidArmModels {
    ObjectNode* lid;
    Action* lidOpening;
    ObjectNode* arm;
    Action* armSwing;
};
extern LidArmModels JackorraLidArm;

float HallLidFrame(const TaskWork* tw);
float SwingArmFrame(const TaskWork* tw);

void HallLidMain(Task* task);
void HallLidExec(Task* task);
void HallLidDisplay(Task* task);
void HallLidDestructor(Task* task);
void SwingArmMain(Task* task);
void SwingArmExec(Task* task);
void SwingArmDisplay(Task* task);
void BuildLidArmModels();

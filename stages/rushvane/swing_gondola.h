#pragma once
// The swing gondola ("O TurnAsi"): a gondola hanging 75 below a pivot. A
// player running into the grip under it is caught and swung up around the
// pivot's x axis, then let go over the top (thrown on) or on the way back
// (dropped back); the speed at the catch decides which.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;

struct GondolaModels {
    Model* pivot;
    ObjectNode* arm;      // at (0, -51, 0)
    ObjectNode* gondola;  // at (0, -24, 0) below the arm
};
extern GondolaModels RushvaneGondola;

enum GondolaMode : int8_t { kGondolaStart = 0, kGondolaWaiting = 1, kGondolaSwinging = 2, kGondolaWinding = 3, kGondolaGone = 4 };
constexpr uint8_t kGondolaCaught = 10;
constexpr int32_t kGondolaCatchSound = 100, kGondolaReleaseSound = 101;
constexpr uint8_t kActionSwingSlow = 15, kActionSwingFast = 13, kActionLetGo = 24;

void TurnAsiMain(Task* task);
void DrawTurnAsi(Task* task);
void CheckTurnAsiCatch(Task* task);
void SwingTurnAsi(Task* task);
void TurnAsiGripExec(Task* task);
void TurnAsiGripFollow(Task* task);
void TurnAsiGripRearm(Task* task);
// A weaker swing's step at swing frame n for catch speed s (16-bit units).
int32_t GondolaWeakStep(uint16_t n, float s);

#pragma once
// Poles the player catches and circles: "HANGPOLE", the spinning "CYL_S",
// the hose "TANK_H", the large "TOP_0" and the shared catch, hold and
// release logic of every pole of the fortress.
#include <cstdint>

struct ObjectNode;
struct PoleCylinder;
struct Task;

// What a pole keeps for player slots 0 and 1, in its small work.
struct PoleSlots {
    uint16_t cooldown[2]; // passes before the slot may be caught again (1: may)
    uint8_t held[2];
    int8_t candidate[2];  // 1 may be caught, -1 inside the pole, 0 neither
};

constexpr uint16_t kPoleReleaseCooldown = 60;
constexpr float kHangPoleRadius = 42.0f;
extern const PoleCylinder HangPoleCylinder;
// The pole's model; null until the stage data is bound.
extern ObjectNode* HangPoleObject;

void HangPoleExec(Task* task, int32_t spin);
int32_t InPoleCylinder(int32_t slot, Task* task);
void HangPoleMain(Task* task);
// "CYL_S": spins by its placed z turn (none: -182 a pass), carrying its rider round.
void SpinningPoleMain(Task* task);
// "TANK_H": the hose, its animation drawn as it hangs.
void HosePoleMain(Task* task);
// "TOP_0": only while the outer deck's land group is shown.
void TopPoleMain(Task* task);
// The pole inside a cylinder foothold: a child that stands where its
// parent does and spins by the parent's x turn; null when no task is free.
Task* CreateCylinderPole(Task* parent);
// "HANG_B": nothing of its own.
void HangArmBMain(Task* task);

#pragma once
// The factory's air machinery: the updraft fan ("O Fun") lifts player 0 in
// the air column over it; the floating platform ("O Ukishima") bobs and
// sways along its facing and carries whoever stands on it; the intake
// ("O Suikomi") and outlet ("O Hakidashi") are fixed machines with a box.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;
struct CollisionEntry;

// The floating platform's small block: where it was placed.
struct FloatingPlatformWork {
    Vec3 start;
};

constexpr float kFanLift = 0.6f, kFanLiftFade = 0.02f, kFanBelow = 3.0f, kFanColumnSq = 576.0f;
constexpr int32_t kFanFrames = 20, kFanSound = 289;

struct FanModelSet {
    ObjectNode* base;
    ObjectNode* blades;
    ObjectNode* platform;
    ObjectNode* intake;
    ObjectNode* outlet;
};
extern FanModelSet FanModels;

// The lift a fan gives a player at this height over it (none below it).
float FanLiftAt(float heightOverFan);

void FactoryFanMain(Task* task);
void FactoryFloatingPlatformMain(Task* task);
void IntakeMain(Task* task);
void OutletMain(Task* task);
float FanFrame(const TaskWork* tw);

void BuildFactoryFanModels();

// The fan blade ("C HANE"): a decoration turning about y by its x rotation
// a pass, or 182 when that is 0, scaled by its scale (each axis 1 when
// below 0.01).
constexpr int32_t kBladeSpin = 182;
constexpr float kBladeSmallest = 0.01f;
extern ObjectNode* FanBladeModel;
void FanBladeMain(Task* task);

// The light fittings ("O Light1", "O Light2"): models at their place turned
// on all three axes; the second a box (0, 6, 0) of half sizes (6, 6, 8).
extern ObjectNode* LightFittingModels[2];
// The solid box of the intake, the outlet and the boxed fittings: (0, 6, 0),
// half sizes (6, 6, 8).
extern const CollisionEntry FactoryMachineBox;
void LightFittingMain(Task* task);
void BoxedLightFittingMain(Task* task);

#pragma once
// The hall's show pieces: the spinning crystal, the blinking slot lamps,
// the particle jet and the hurting sphere beside it.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;
struct TaskWork;

extern ObjectNode* HallCrystalModel;
constexpr float kCrystalRangeSq = 360010.0f, kCrystalSeen = 20.0f;
constexpr uint16_t kCrystalSpin = 336;
uint16_t HallCrystalSpin(const TaskWork* tw);
uint16_t HallCrystalPasses(const TaskWork* tw);
void HallCrystalMain(Task* task);
void HallCrystalExec(Task* task);
void HallCrystalDisplay(Task* task);
void BuildHallCrystalModel();

// The slot lamps ("O SLB", "O SLG", "O SLR", "O SLY"): each runs its own
// 30-frame action at its parameter 2's frames a pass, over and over.
constexpr int kSlotLampColours = 4;
extern Action* SlotLampActions[kSlotLampColours];
constexpr float kSlotLampRangeSq = 640010.0f, kSlotLampSeen = 220.0f;
constexpr uint32_t kSlotLampFrames = 30;
float SlotLampFrame(const TaskWork* tw);
template <int Colour>
void SlotLampMain(Task* task);
void SlotLampExec(Task* task);
void SlotLampDisplay(Task* task);
void BuildSlotLampModels();

// The particle jet ("O FL"): on about three passes in ten it blows a
// particle along its parameters turned by its yaw; its small sphere hurts.
// The hurting sphere ("O DMGSPHERE") is that sphere alone, sized by
// parameter 1. Neither draws anything of its own.
constexpr float kJetRangeSq = 360010.0f, kJetChance = 0.3f, kJetSpread = 0.1f, kJetRadius = 5.0f;
constexpr float kHurtSphereRangeSq = 360010.0f;
uint16_t ParticleJetPasses(const TaskWork* tw);
// The particle's speed for a turn and the three spreads (each 0 to 1).
Vec3 ParticleJetVelocity(const TaskWork* tw, const float (&spread)[3]);
void ParticleJetMain(Task* task);
void ParticleJetExec(Task* task);
void HurtSphereMain(Task* task);
void HurtSphereExec(Task* task);

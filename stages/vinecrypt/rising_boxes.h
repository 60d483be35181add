#pragma once
// Mechanisms of the ruin that run on their own clock: a box that rises out
// of the floor and sinks again ("O RNDBOX"), its twin that hurts while it
// moves ("O R DBOX"), and a drum that turns for ever about its x axis while
// horns on its two rings shoot out at random ("O RRAF").
//
// Boxes (TaskWork): spareWord the cycle counter in degrees (0-361),
// spareByteB the effect counter, workFloatB (damaging box) 1 once this
// cycle's closing dust ring went up, scale.y the height h.
// Drum: objectPtr its land node (null when the pool had none: the drum is
// then drawn but not stood on), rotation.x its spin, scale (the chosen
// horn, horns a ring, turning direction), spareByteB 1 while a chosen horn
// is out, flags bit 8 while a player is near. Horn (a child): spareByteB its
// index, spareWord its cycle counter, scale (-, h, effect counter).
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct SpriteFxParams;
struct SpriteGroup;
struct SpriteNode;
struct Task;
struct TaskWork;


constexpr float kRisingBoxRangeSq = 160000.0f, kSpikedDrumRangeSq = 1000000.0f;
constexpr float kRiseHeight = 20.0f, kBoxBaseHeight = 4.0f, kHornBaseHeight = 5.0f;
constexpr uint16_t kRiseTop = 180, kRiseEnd = 360, kDamageBoxRingAt = 330;
constexpr int32_t kRisingBoxSound = 193, kDamageBoxSound = 202, kDrumSound = 203;
constexpr int32_t kDrumSpin = 15;
constexpr float kDrumRing1 = 52.0f, kDrumRing2 = 152.0f, kDrumWheelAt = 115.0f, kDrumNear = 200.0f;
constexpr float kHornCameraNear = 50.0f, kHornTip = 38.0f;
constexpr uint32_t kDrumLandFlags = 0x60000000;
constexpr uint16_t kDrumPlayerNear = 0x0100;

// The height of the curve for a cycle counter in degrees: 20 sin, never
// below 0.
float RiseHeight(uint16_t counter);

void RisingBoxMain(Task* task);
void StepRisingBox(Task* task);
void DrawRisingBox(Task* task);
void RisingDamageBoxMain(Task* task);
void StepRisingDamageBox(Task* task);
void DrawRisingDamageBox(Task* task);
void SpawnRisingBoxDustRing(Task* task);
void SpawnRisingBoxSmoke(const Vec3* point);
void RisingSmokeUpdate(SpriteNode* node, SpriteGroup* group);

void SpikedDrumMain(Task* task);
void AddSpikedDrumNode(Task* task);
void SyncSpikedDrumNode(Task* task);
void DrawSpikedDrum(Task* task);
void ReleaseSpikedDrum(Task* task);
void DrumHornExec(Task* task);
void StepDrumHorn(Task* task);
void DrawDrumHorn(Task* task);
void DrawDrumHornFar(Task* task);
void SpawnDrumHornDust(const Vec3* point);
void SpawnDrumHornSmoke(const Vec3* point);

struct RisingBoxModels {
    Model* box;
    Model* damageBox;
    Model* hub;
    Model* wheel;
    Model* horns[2];       // even, odd
    ObjectNode* drumLand;  // the drum's collision model
};
extern RisingBoxModels RisingBoxes;

#pragma once
// "O Erupt": a vent that smokes until player 0 comes near, then glows,
// blows (rocks, a shock sphere, the player made to look at it) and from
// then on holds a column of lava that throws blobs, rocks and steam.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;

// The crater's rock and the thrown rock; null until bound.
struct CindrelEruptionModels {
    Model* crater;
    ObjectNode* rock;
    Model* blob;
};
extern CindrelEruptionModels CindrelEruption;

enum EruptMode : int8_t { kEruptSetUp, kEruptWaiting, kEruptBuildUp, kEruptBlast, kEruptErupting };
constexpr float kEruptWakeRange = 100.0f;
constexpr uint16_t kEruptGlowPasses = 15;
constexpr float kEruptColumnTop = 100.0f;
constexpr uint32_t kEruptLookPasses = 240;
constexpr int32_t kEruptRumbleSound = 129, kEruptBlastSound = 128, kEruptRoarSound = 126;

// The vent's motion block.
struct EruptMotion {
    float riseSpeed;
    float glowR, glowG, glowB;
    float columnHeight;
};
// A thrown rock's motion block.
struct EruptRockMotion {
    Vec3 velocity;
    int32_t spinX, spinZ;
    float ground;
};
// A lava blob's motion block.
struct EruptBlobMotion {
    Vec3 velocity;
    int32_t spinX, spinY;
    float g, b;
    float travelled;
    float size;
};

void EruptMain(Task* task);
void DrawEruptCrater(Task* task);
Task* ThrowEruptRock(Task* vent, float speedBase, float speedSpread);
void EruptRockExec(Task* task);
void EruptBlobExec(Task* task);
void EruptShockExec(Task* task);

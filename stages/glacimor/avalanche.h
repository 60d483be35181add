#pragma once
// The avalanche of the board run: the rolling front with its spray, chunks
// and ring of snow clouds, the sliding snow mass higher up, and the trigger
// box at the foot of the slope that throws a grounded player on. The front
// waits for AvalancheGo, follows the slope on a fixed line with a
// rubber-band speed, pushes the player on when it catches up and stops at
// the foot. Everything it edits in the shared models it gives back.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct Model;
struct ModelMesh;
struct ObjectNode;
struct TexList;
struct Sprite;

// The shared models the avalanche draws and edits; null until bound.
struct AvalancheModelSet {
    ObjectNode* spray;       // stage object textures; 11 rows of 9 vertices sink at the stop
    ObjectNode* wave;        // the front's texture list; its first 72 vertices wave
    ModelMesh* scroll;       // the front's scrolling mesh: four texture coordinates a polygon
    ObjectNode* mass;        // the sliding snow mass
    ModelMesh* massScroll;   // its scrolling mesh (56 polygons of four coordinates)
    ObjectNode* chunkSmall;  // kind 0 chunks
    ObjectNode* chunkLarge;  // kinds 1 and 2
    TexList* frontTexlist;
    Sprite* cloudSprite;     // the snow-cloud sprite (frames 0-7)
    Sprite* spraySprite;     // the spray sprite
};
extern AvalancheModelSet AvalancheModels;

// The line the front follows (its velocity per unit of speed; y moves the
// other way), its start and its stop.
constexpr Vec3 kAvalancheLine{-0.93361f, 0.52988f, -0.35828f};
constexpr Vec3 kAvalancheStart{-469.0f, -607.0f, -266.0f};
constexpr int32_t kAvalancheYaw = -20206;
constexpr float kAvalancheStopY = -3385.0f, kAvalancheWakeY = -700.0f, kAvalancheEndY = -5000.0f;
constexpr float kAvalancheStartSpeed = 2.5f, kAvalancheGain = 0.18f, kAvalancheBrake = 0.4f;
constexpr float kAvalancheFarDistance = 300.0f, kAvalanchePushDistance = 205.0f, kAvalanchePushedSpeed = 1.5f;
constexpr float kAvalancheStoppedSpeed = 5.0f;
constexpr uint16_t kAvalancheStopped = 0x0100;
constexpr int32_t kAvalancheSound = 223;
constexpr int kWaveVertices = 72, kWavePhases = 14;
constexpr int kSprayRows = 11, kSprayRowVertices = 9;
constexpr Vec3 kAvalancheTriggerAt{-5350.0f, -3325.0f, -2100.0f};
constexpr Vec3 kSnowMassStart{341.0f, 583.0f, 45.0f};

void AvalancheSetup(Task* task);
void AvalancheWait(Task* task);
void AvalancheChase(Task* task);
void DrawAvalanche(Task* task);
void AvalancheDestructor(Task* task);
void SnowMassExec(Task* task);
void DrawSnowMass(Task* task);
void SnowMassDestructor(Task* task);
void SnowCloudExec(Task* task);
void DrawSnowCloud(Task* task);
void InitSpray(Task* task);
void SprayExec(Task* task);
void DrawSpray(Task* task);
void InitChunk(Task* task);
void ChunkExec(Task* task);
void DrawChunk(Task* task);
void AvalancheTriggerExec(Task* task);
// The push yaw for a player who sees the front at bearing a (its offset
// from the player, x taken the other way round to an object's yaw, so that
// right in front of the front reads -12562): straight down the line within
// 1536 of that, else turned 4096 back toward the line.
int32_t AvalanchePushYaw(int32_t a);

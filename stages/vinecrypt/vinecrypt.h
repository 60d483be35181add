#pragma once
// Vinecrypt, the jungle ruin (level 7): its level task (act set-up and
// music, the two exit spots, the act-1 ring sequence), its background task
// (fog and view rows per act, the act-1 sky and splashes, the per-act water
// texture animations) and the fog rows they copy.
//   vinecrypt.cpp    the level and background tasks, the fog, the water
//   light_puzzle.cpp the act-1 dark room and the light beam's objects
//   switches.cpp     the blue switches and the switch doors
//   stage_data.cpp   the land, sky, water and stand-in models, bound at start
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;

// One act's fog and view row for one clip level.
struct VinecryptFogRow {
    float fogNear, fogFar;
    uint32_t fogColor;
    uint32_t fogMode;
    float viewNear, viewFar;
};
struct VinecryptActDraw {
    VinecryptFogRow rows[3]; // by clip level
    float skyNear, skyFar;   // as in the table: the far value is used 1000 lower
    float skyScale[3];
};
extern const VinecryptActDraw VinecryptDrawTable[3];

// The spots that lead on: act 0's (a sphere player 0 must be inside) and
// act 1's (player 0 nearer than its radius).
constexpr Vec3 kVinecryptAct0Exit{6111.0f, -2445.0f, 1333.0f};
constexpr float kVinecryptAct0ExitRadius = 40.0f;
constexpr Vec3 kVinecryptAct1Exit{6441.0f, -2421.0f, 1162.0f};
constexpr float kVinecryptAct1ExitRadius = 50.0f;

// Music: act 0, act 1, and act 2 (and Brakklod's act 1).
constexpr int32_t kVinecryptMusicAct0 = 63, kVinecryptMusicAct1 = 64, kVinecryptMusicAct2 = 65;
constexpr uint8_t kVinecryptMusicDelay = 10;

// Level task modes.
constexpr int8_t kVinecryptSetUp = 0, kVinecryptAct0Running = 1, kVinecryptAct1Running = 2,
                 kVinecryptAct2Running = 3;

// The act-1 ring sequence: switch flag 2 arms it, player 0 crossing under
// x 7600 within 600 passes raises flag 3 for one pass.
constexpr int32_t kRingArmFlag = 2, kRingStartFlag = 3;
constexpr float kRingSequenceX = 7600.0f;
constexpr uint16_t kRingSequencePasses = 600;
constexpr uint8_t kRingWaiting = 0, kRingArmed = 1, kRingRunning = 2;
extern uint8_t VinecryptRingState;
extern uint16_t VinecryptRingCounter;

// One animated water piece: the listed materials of the node's model take
// the animation's texture number.
struct WaterTextureTable {
    ObjectNode* node;
    uint8_t materialCount;
    uint8_t materials[3];
    uint8_t firstTexture;
    uint16_t framesPerStep;
};
constexpr int kWaterAct0Records = 4, kWaterAct1Records = 9;
constexpr uint8_t kWaterAct0First = 47, kWaterAct1First = 68, kWaterFrames = 14;
extern WaterTextureTable VinecryptWaterAct0[kWaterAct0Records];
extern WaterTextureTable VinecryptWaterAct1[kWaterAct1Records];

// Act 2's water: one model drawn at its place with the stage's water list.
struct VinecryptAct2WaterRecord {
    uint32_t kind;
    Model* model;
    Vec3 position;
};
extern VinecryptAct2WaterRecord VinecryptAct2Water;
constexpr int kVinecryptWaterTextures = 14;

// The models and lists the background draws; null until bound.
struct VinecryptSkyModels {
    Model* sky[4];         // four walls round the camera
    TexList* skyTexlist;   // "BG_RUIN"
    TexList* waterTexlist; // "vnc_wt00" .. "vnc_wt13"
};
extern VinecryptSkyModels VinecryptSky;

// The act-1 spheres in which the camera sees no sky (the cave and the room).
constexpr Vec3 kNoSkyRoom{176.0f, 116.0f, 551.0f};
constexpr float kNoSkyRoomRadius = 700.0f;
constexpr Vec3 kNoSkyCave{4453.0f, -2101.0f, 1336.0f};
constexpr float kNoSkyCaveRadius = 5300.0f;
// The act-1 splash sprites fall at this height.
constexpr float kSplashY = -1332.0f;

void VinecryptLevelMain(Task* task);
void VinecryptActSetup(Task* task);
bool CheckVinecryptAct0Exit();
bool CheckVinecryptAct1Exit();
void VinecryptRingSequence();
void VinecryptBackground(Task* task);
void VinecryptBackgroundExec(Task* task);
void VinecryptBackgroundDisplay(Task* task);
void VinecryptBackgroundRelease(Task* task);
void SetVinecryptFog();
void VinecryptWaterTask0(Task* task);
void VinecryptWaterTask1(Task* task);
void VinecryptWaterTask2(Task* task);
void AnimateVinecryptWater(Task* task);
void DrawVinecryptAct2Water(Task* task);
// The splash points of act 1 for a drawn frame (frame % 4 picks the set):
// writes up to 5 (x, z) pairs, returns how many.
int VinecryptSplashPoints(uint32_t frame, float (*out)[2]);

#pragma once
// Cindrel, the volcano (level 5): its level task (act set-up, the act 0 to
// act 1 spot, the music), its background task (sky, act-2 updraft), the
// cloud layer, the per-act fog tables, the start-up clip edit of act 0's
// land and the lava record that the lava objects share (lava.cpp).
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;

// The level task's record: its work and the lava state the lava sea, the
// triggers and the rafts share. CindrelLevelWork names it while a Cindrel
// level task runs, null otherwise.
struct CindrelLevelRecord {
    TaskWork* task;
    float lavaHeightChange; // this pass's change of the surface height
    float lavaHeight;       // the current surface height
    float lavaTarget;       // the height a rise stops at
    float lavaRiseSpeed;    // per pass; 0 while not rising
};
extern CindrelLevelRecord* CindrelLevelWork;

// One act's draw rows, one per clip level (or SetCindrelFog variant).
struct CindrelFogRow {
    float fogNear, fogFar;
    uint32_t fogColor;
    uint32_t fogMode;
    float viewNear, viewFar;
};
struct CindrelActDraw {
    CindrelFogRow rows[3];
    float skyNear, skyFar; // as in the table; the far value is stored 1000 lower
    float skyScale;
};
extern const CindrelActDraw CindrelDrawTable[3];

// The act-0 spot that takes Zibex on to act 1.
constexpr Vec3 kCindrelAct1Spot{-3667.0f, 0.0f, -2319.0f};
constexpr float kCindrelAct1SpotRadiusSq = 400.0f;
constexpr int32_t kCindrelMusic[2] = {73, 74}; // acts 0 and 2, act 1
constexpr int32_t kCindrelAmbient[2] = {966, 968};
constexpr int32_t kUpdraftSound = 970;
constexpr int32_t kUpdraftMax = 90;

// Act 0's land: the scenery entries the clip level drops.
constexpr int32_t kCindrelClipFirst = 283, kCindrelClipLast = 470;

// Level task modes.
constexpr int8_t kCindrelSetUp = 0, kCindrelRunning = 1, kCindrelResume = 5, kCindrelLeave = 6;

// The models the background and the cloud layer draw; null until bound.
struct CindrelSkyModels {
    Model* sky[4];
    ObjectNode* cloud;         // the layer
    Model* cloudModel;         // its mesh; each layer draws a copy with its own UVs
    ObjectNode* act2Collision; // Brakklod's extra act-2 ground
};
extern CindrelSkyModels CindrelSky;

// Stage globals.
extern int32_t CindrelCloudScrollA, CindrelCloudScrollB;
extern int32_t CindrelUpdraftCounter;
extern int16_t CindrelCloudUvA[4][2], CindrelCloudUvB[4][2];

void CindrelLevelTask(Task* task);
void CindrelActSetup(Task* task);
void CindrelBgTask(Task* task);
void ApplyClipLevelToCindrel(int32_t clipLevel);
void SetCindrelActFog();
void SetCindrelFog(int32_t variant);

// Children of the level task and the background's parts.
void CindrelMusicStarter(Task* task);
void CindrelAct2CollisionExec(Task* task);
void CindrelCloudLayerExec(Task* task);
// `uvPairs`: the layer's four scrolled texture pairs.
void DrawCindrelCloudLayer(Task* task, float y, const int16_t* uvPairs);
void CindrelSkyDisplay(Task* task);
void CindrelUpdraft();

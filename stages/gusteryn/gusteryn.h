#pragma once
// Gusteryn, the wind valley (level 2): its level task (act set-up, the exits
// of acts 0 and 1), its background task (per-act fog, view planes and sky,
// the storm that darkens act 0 near the whirlwind, the swirl around the
// camera inside it) and the act-2 helpers.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Model;
struct Task;
struct TexList;

// One row of the per-act table for one clip-level setting.
struct GusterynActRow {
    float fogNear, fogFar;
    uint32_t fogColor;
    uint32_t fogMode;
    float skyFar;   // sky view plane far value before it is lowered
    float stageFar; // stage view plane far value
    float skyScale;
};
extern const GusterynActRow GusterynActTable[3][3]; // [act][clip level]

// Level task modes.
constexpr int8_t kGusterynSetUp = 0;
constexpr int8_t kGusterynAct0 = 1;
constexpr int8_t kGusterynAct1 = 2;
constexpr int8_t kGusterynAct2 = 3;

// Act 1 ends when player 0 climbs above this height.
constexpr float kGusterynAct1ExitHeight = 2250.0f;

// Where the whirlwind settles; the storm and the swirl are measured from it.
constexpr Vec3 kWhirlwindAnchor{3254.0f, -421.0f, -1665.0f};

// Storm states of the act-0 sky.
constexpr uint8_t kStormCalm = 0, kStormNear = 1, kStormSwirl = 2, kStormInside = 3;

// The stage models the background draws; null until the stage data is bound.
struct GusterynSkyModels {
    ObjectNode* act0Layers[5];
    ObjectNode* act1Walls[3];
    ObjectNode* act2Layers[4];
    Model* swirl;
    TexList* packs[3]; // "GUSTERYN_BACK", "GUSTERYN_BACK2", "GUSTERYN_BACK3"
};
extern GusterynSkyModels GusterynSky;

// The last brightness SetGusterynFogBrightness set (1..255).
extern int32_t GusterynFogBrightness;
// Set by the whirlwind once it has carried player 0 long enough.
extern uint32_t WhirlwindRideDoneFlag;

void GusterynLevelTask(Task* task);
void GusterynActSetup(Task* task);
void CheckGusterynAct0Exit(Task* task);
void CheckGusterynAct1Exit(Task* task);

void GusterynBgTaskInit(Task* task);
void GusterynBgExec(Task* task);
void GusterynSkyExec(Task* task);
void GusterynBgDestroy(Task* task);

void SetGusterynFog();
void SetGusterynFogBrightness(int32_t delta, int32_t absolute);
void UpdateGusterynStormSky(Task* task);
void WhirlwindSwirlExec(Task* task);
void DrawWhirlwindSwirl(Task* task);
void SetGusterynLandGroupMask();
void ResetGusterynGravity();
int32_t IsWhirlwindRideDone();

// Background work views the tests read too.
float& GusterynSkyFade(Task* bg);
uint8_t& GusterynStormState(Task* bg);

#pragma once
// Aerolune, the flying fortress (level 6): the stage globals, the level task
// (per-act set-up, act changes), the background task (fog rows, the sky and
// the cloud sea, the act-0 land group switch) and the deck's motion (lift,
// sway and the act-2 tilt, the act-1 tail wind, the wind walls).
//   aerolune.cpp  the level and background tasks, the fog and sky
//   deck.cpp      the deck's motion, the tail wind, "W_WALL"
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

// One act's row for one clip-level setting.
struct AeroluneActRow {
    float fogNear, fogFar;
    uint32_t fogColor;
    uint32_t fogMode;
    float skyNear, skyFar;
    float viewNear, viewFar;
    float skyScale[3];
    Vec3 deckOrigin;
};
extern const AeroluneActRow AeroluneActTable[3][3]; // [act][clip level]

// Stage globals.
extern Vec3 DeckOrigin;
extern float DeckBobHeight;
extern int32_t DeckRoll, DeckPitch;

// The deck's state.
extern uint32_t DeckPhase;
extern int32_t DeckFrameCounter;
extern uint32_t DeckLiftState;
extern float DeckLiftHeight;
extern int32_t DeckScheduleTimer;
extern int32_t DeckFallMissStarted;
extern int32_t TailWindCounter;

// Heights below the deck pivot: the cloud sea, and where the sky is lit.
constexpr float kCloudSeaDepth = 1350.0f;
constexpr float kSkyLitDepth = 1400.0f;
constexpr int kAeroluneCloudMax = 32;
constexpr int kCloudSeaUvPairs = 4;
constexpr int32_t kCloudScrollWrap = 8192;

// The sky's models: the dome (over and under the cloud sea), the cloud sea
// layers (seen from above and from below) and a cloud. Null until the
// stage data is bound; a null model is not drawn.
struct AeroluneSkyModels {
    ObjectNode* dome[2];
    ObjectNode* cloudSea[2];
    ObjectNode* cloud;
};
extern AeroluneSkyModels AeroluneSky;

void SetAeroluneFog();
void ResetAeroluneDeckState();
void SetupAeroluneAct();
void AeroluneLevelStart(Task* task);
void AeroluneLevelTask(Task* task);
void AeroluneBgTask(Task* task);
void SetAeroluneLandGroup();
void UpdateSkyShade();
void DrawAeroluneSky(Task* task);
void DrawScrolledCloudLayer(ObjectNode* object, const int16_t* uvPairs, int32_t count);

// deck.cpp
// Change times of the engines, in seconds from the act's start.
extern const int32_t DeckSchedule[2][8];
constexpr int32_t kDeckScheduleWrap = 10500;
constexpr int32_t kDeckPitchLimit = 3640;
constexpr int32_t kDeckRollMin = -16202, kDeckRollMax = 16201;
void UpdateDeckMotion(int32_t act);
void ClampDeckTiltAndSetGravity();
void UpdateDeckUpdraft(int32_t act);
void WindWallMain(Task* task);

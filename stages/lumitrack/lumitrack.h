#pragma once
// The cart race (level 35): the level and background tasks, the start
// fly-over, the start boost and the finish menu (lumitrack.cpp); the race
// timer with its laps, zones, times, records and HUD (race_timer.cpp); the
// track objects that show the race state (track_objects.cpp); the routes,
// walls and fly-over points of the six courses (stage_data.cpp); the slot
// rows of the race's own kinds (kind_slots.cpp).
#include <cstdint>

#include "stages/lumifair/cart/cart.h"

struct Action;
struct ModelMaterial;
struct ObjectNode;
struct Task;
struct TexList;

// ---- stage control ----

struct CartRaceGlobals {
    int8_t finishMode;
    uint16_t finishFrames;
    uint32_t finishSeconds;
    Task* resultTask;
    int32_t raceDone;
    int32_t cursor;          // finish menu: 0 race again, 1 quit
    uint32_t boostPressFrame;
    float boostValue;
    int32_t startCameraFlag;
    int32_t flyOverFrames;   // the start fly-over's length
    uint8_t menuPulse;
};
extern CartRaceGlobals CartRace;

// Level-change kinds the finish menu asks for.
constexpr uint16_t kCartRaceQuit = 1;

void CartRaceLevelEntry(Task* task); // LevelTaskTable row: the level task through its descriptor
void CartRaceStart(Task* task, void* argument);
void CartRaceLevelTask(Task* task);
void CartRaceLevelRelease(Task* task);
void CreateCartRaceBgTask(Task* task);   // LevelBgTaskTable row
void CartRaceBgInit(Task* task, void* argument);
void CartRaceBgExec(Task* task);
void CartRaceSkyDisplay(Task* task);
void CartRaceBgRelease(Task* task);
// One act's fog and views, a row per clip level: the fog record, the sky
// range, the view range and the sky scale.
struct CartRaceActDraw {
    float fogNear, fogFar;
    uint32_t fogColor;
    uint32_t fogMode;
    float skyNear, skyFar;
    float viewNear;
    float viewFar[3];
    float skyScale[3];
};
constexpr int kCartRaceActs = 6;
extern const CartRaceActDraw CartRaceDrawTable[kCartRaceActs];
void SetCartRaceFog();
void SetCartRaceLight();
void StartCartRaceCamera();
void CartRaceStartBoostTask(Task* task);
void CartRaceFinished();
void CartRaceFinishTask(Task* task);
void SetCartRaceDone();
// The boost and trail fade of a start press d frames before the green light.
void CartRaceStartBoost(uint32_t d, float* boost, float* fade);

// ---- race timer ----

enum CartRaceState : uint8_t {
    kRaceNone = 0,
    kRaceReady = 1,
    kRaceCountdown = 2,
    kRaceRacing = 3,
    kRaceLapDone = 4,
    kRaceFinished = 5,
    kRaceOver = 6,
};

enum CartRaceZone : uint8_t { kZoneGoal = 0, kZonePrevious = 1, kZoneNext = 2 };

constexpr int32_t kCartRaceLaps = 3;
constexpr int32_t kCartRaceFrameCap = 360000;

struct CartRaceTimer {
    uint8_t state;
    int8_t lap;
    int8_t recordedLap;
    uint8_t step;
    uint8_t lastZone;
    int16_t timer;
    int32_t totalFrames;
    int32_t lapFrames[3];
    int32_t splits[3];
    int32_t recordTotal;
    int32_t recordSplits[3];
};

struct CartRaceTime {
    uint8_t sign; // 1 positive, 0 zero, 0xFF negative
    uint8_t minutes, seconds, hundredths;
};

extern Task* CartRaceTimerTask;
CartRaceTimer* GetCartRaceTimer(); // null when there is none

void CartRaceTimerMain(Task* task);
void CartRaceHudDisplay(Task* task);
void RegisterCartRaceTimer(Task* task);
Task* CreateCartRaceTimer();
int32_t StartCartRaceCountdown();
uint8_t GetCartRaceState();
uint8_t GetCartRaceStep();
void CartRaceZoneCrossed(uint8_t kind);
void SetCartRaceSplit(int32_t slot, int32_t value);
void SetCartRaceLapTime(int32_t slot, int32_t value);
CartRaceTime GetCartRaceTimerDigits(int32_t slot);
CartRaceTime GetCartRaceLapTimeDigits(int32_t slot);
CartRaceTime GetCartRaceTotalTimeDigits();
int32_t FramesToHundredths(int32_t frames);
CartRaceTime PackRaceTime(int32_t hundredths);
int32_t GetCartRaceRecordTotal();
int32_t GetCartRaceRecordSplit(int32_t lap);
// The HUD's lap rows start off screen again; where a lap's row stands now.
void ResetCartRaceHud();
float CartRaceLapRowX(int32_t lap);
// A three-byte record time in hundredths, clamped as the records are read.
int32_t CartRaceRecordTime(const uint8_t* bytes);

// ---- track objects ----

void CartRaceZoneMain(Task* task); // "GOAL ZONE", "PREVIOUS ZONE", "NEXT ZONE" by their list entries
void GoalZoneEntry(Task* task);
void PreviousZoneEntry(Task* task);
void NextZoneEntry(Task* task);
void SignboardEntry1(Task* task);
void SignboardEntry2(Task* task);
void SignboardEntry3(Task* task);
void SignboardEntry4(Task* task);
void SignboardEntry5(Task* task);
void StartRobotMain(Task* task);
void GoalRobotMain(Task* task);
void CartRaceDialMain(Task* task);
extern const uint8_t CartRaceDialTextures[8][6];
// The track objects' models (level data; null: nothing drawn and no sign
// board in the land). The sign board's first material is its sign, each
// robot's first material its eyes, the dial's first six materials (in the
// order of its nodes) its two faces and four lamps.
struct LumitrackTrackModels {
    ObjectNode* signboard;
    const Action* startRobot;
    const Action* goalRobot;
    ObjectNode* dial;
};
extern LumitrackTrackModels LumitrackModels;
void SignboardDisplay(Task* task);
void SignboardRelease(Task* task);
void StartRobotDisplay(Task* task);
void GoalRobotDisplay(Task* task);
void CartRaceDialDisplay(Task* task);
// The robots' eye textures at a frame of their life.
uint16_t RobotEyeTexture(bool goal, uint32_t frames);
// The sign board's texture at a frame of its life.
uint16_t SignboardTexture(int32_t board, uint32_t frames);

// ---- course data ----

struct CartRaceFlyOver {
    const float (*points)[6]; // position and target per point
    int32_t count;
};
CartRoute LumitrackRoute(int32_t act);
CartRaceFlyOver LumitrackFlyOver(int32_t act);
// The ground under the track (every act) and the race's packs, put where
// the game looks for them.
constexpr uint32_t kLumitrackLandTextures = 6;
void BindLumitrackStageData();
void RegisterLumitrackKindSlots();
// The race's object texture list ("OBJ_MINI_CART"): the HUD's labels and
// signs and the track objects' pictures.
TexList* LumitrackHudTexlist();
// The sky object (level data; null: none drawn).
extern ObjectNode* LumitrackSky;
const CartRaceWall* LumitrackWalls(int32_t act);

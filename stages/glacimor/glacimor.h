#pragma once
// Glacimor, the ice stage (level 8, acts 0-3): its level task (act set-up and
// music, the two exit spots, the act-0 fall, the board hand-over scene, the
// board run's camera, the act-3 cave regions), its background task (fog,
// view and sky rows per act, lights) and the small tasks they start.
//   glacimor.cpp     the level and background tasks, the fog, the regions
//   avalanche.cpp    the avalanche that chases the board run
//   board_run.cpp    the board stand, the pass-through gates, the combo
//   joins.cpp        the pieces of land that join acts 0-1 and 1-2
//   goal_gem.cpp     the goal gem (shared with levels 2 and 9), the shimmer
//   stage_data.cpp   the land of the four acts, the sky, the stand-in models
//   music_starter.cpp, snow_spray.cpp: see their headers
#include <cstdint>

#include "core/math/angles.h"
#include "platform/kv/math.h"
#include "stages/common/act_draw.h"

struct Task;
struct TaskWork;
struct ObjectNode;
struct TexList;
struct LandTable;

// One act's fog and view row: the view's far value by clip level.
using GlacimorActDraw = ActDrawRow;
extern const GlacimorActDraw GlacimorDrawTable[4];

// The exit spots and the act-0 fall.
constexpr Vec3 kGlacimorAct0Exit{1082.0f, 336.0f, 356.0f};
constexpr float kGlacimorAct0ExitRadius = 35.0f;
constexpr Vec3 kGlacimorAct1Exit{481.0f, 366.0f, -202.0f};
constexpr float kGlacimorAct1ExitRadius = 40.0f;
constexpr float kGlacimorMissY = -475.0f;
// Where the level task lays the act-1/2 join and the act-2/3 join.
constexpr Vec3 kAct12JoinAt{1075.0f, 336.0f, 336.0f};
constexpr Vec3 kAct23JoinAt{410.0f, 365.0f, -105.0f};

// The hand-over: where Zibex's board waits, where he walks first and where
// he steps onto the board.
constexpr Vec3 kHandOverBoardAt{16.44f, 267.6f, -79.45f};
constexpr float kHandOverWalkX = 81.37f, kHandOverWalkZ = -66.29f;
constexpr float kHandOverBoardX = 15.75f, kHandOverBoardZ = -79.57f;
constexpr Heading kHandOverHeading{0x3000};
// The board run: the start kick and the foot of the slope.
constexpr Vec3 kBoardKickAt{132.0f, 375.0f, -42.0f};
constexpr float kBoardKickRadius = 30.0f;
constexpr Vec3 kBoardRunFoot{-3798.0f, -23289.0f, -5526.0f};
constexpr float kBoardRunFootRadius = 200.0f;

// Music per act and the delay before it starts.
constexpr int32_t kGlacimorMusicAct0 = 52, kGlacimorMusicAct1 = 53, kGlacimorMusicAct2 = 54,
                  kGlacimorMusicAct3 = 53;
constexpr uint8_t kGlacimorMusicDelay = 10;
// Ambient loops: the open air and the cave.
constexpr int32_t kGlacimorWindLoop = 993, kGlacimorCaveLoop = 991;
// The board action, the foot-of-slope action and the board sound.
constexpr uint8_t kBoardAction = 44, kBoardRunEndAction = 24;
constexpr int32_t kHandOverSound = 1232;

// Level task modes.
enum GlacimorLevelMode : int8_t {
    kGlacimorSetUp = 0,
    kGlacimorAct0 = 1,
    kGlacimorAct1 = 2,
    kGlacimorWaitBoard = 3,
    kGlacimorWalkToStand = 4,
    kGlacimorWalking = 5,
    kGlacimorHandOver = 6,
    kGlacimorStepOn = 7,
    kGlacimorBoardRun = 8,
    kGlacimorRunOver = 9,
    kGlacimorAct3 = 10,
    kGlacimorIdle = 11,
    kGlacimorMissed = 12,
};
// Level task flags: the board has been taken (written whole by the stand).
constexpr uint16_t kBoardTakenFlag = 0x0008;

// The board camera: the resting projection angle and how far it opens.
constexpr int32_t kBoardRunPerspective = 12743;
constexpr float kBoardCameraSpeedScale = 0.12787724f, kBoardCameraFullSpeed = 7.82f, kBoardCameraWiden = 5461.0f;
constexpr int32_t kBoardCameraStep = 512;

// The act-3 regions: the boundaries and the masks by place.
constexpr float kCaveUpperY = 200.0f, kCaveLowerY = 0.0f, kCaveSplitX = 1666.0f, kCaveLowSplitX = 1612.0f;
constexpr uint32_t kCaveMaskUpperWest = 0x62, kCaveMaskUpperEast = 0x78, kCaveMaskLowerWest = 0x06,
                   kCaveMaskLowerEast = 0x1C, kCaveMaskMiddleWest = 0x06, kCaveMaskMiddleEast = 0x18;
// Land entries the region switch turns on and off.
constexpr uint32_t kLandRegionSwitched = 0x60000000;

// The avalanche may start (set at the end of the hand-over scene, or a
// frame after a direct act-2 start).
extern uint8_t AvalancheGo;
// The level task, while it lives (the board stand writes its flags).
extern Task* GlacimorLevelTask;

// The sky: three trees drawn in turn round the camera.
struct GlacimorSkyModels {
    ObjectNode* trees[3];
    TexList* texlist; // "bg_glacimor"
};
extern GlacimorSkyModels GlacimorSky;

void GlacimorLevelMain(Task* task);
void GlacimorActSetup(Task* task);
void CheckGlacimorAct0Exit(Task* task);
void CheckGlacimorAct1Exit(Task* task);
void GlacimorBoardRun(Task* task);
void ApplyGlacimorLandRegion();
// The region mask for a point of the cave.
uint32_t GlacimorCaveRegionMask(const Vec3& at);
// Sets the land's region switches back as they were laid: every switched
// entry solid, the group mask 0. The level task's destructor calls it.
void RestoreGlacimorLandRegions();
// The board camera's target angle for a forward speed.
int32_t GlacimorBoardCameraTarget(float forwardSpeed);
void BoardSpeedFloorTask(Task* task);
void GiveBoardOnRestart(Task* task);
void GlacimorMarkerTask(Task* task);
void StartAvalancheTask(Task* task);
void StartAvalancheOnDestroy(Task* task);
void SetAvalancheGo();
void BreathPuffTask(Task* task);
void GlacimorBackground(Task* task);
void GlacimorBackgroundExec(Task* task);
void GlacimorBackgroundDisplay(Task* task);
void GlacimorBackgroundDestructor(Task* task);
void SetGlacimorFog();

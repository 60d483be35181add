#pragma once
// The camera: one task per stage that decides each logic pass which camera
// mode is in charge (six control levels with a backup each, the act's camera
// file and its zones, code requests, overrides, the free camera), runs the
// mode to fill CameraWork, derives the view from it, blends the view with the
// previous one through an adjust function and hands it to the library.
#include <cstdint>

#include "core/draw/scene_state.h"
#include "core/load/camera_file.h" // the camera-file format
#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Motion;
struct PathData;

// ---- records ----

struct CameraWork {
    uint8_t zoomLevel;     // mode 49
    uint8_t modeState;     // cleared by the code that selects a mode using it
    uint8_t onePassFlags;  // kCameraSkipYawEasing
    float distance;        // from the target, for the orbit view
    Vec3 position;
    Vec3 target;
    int32_t angleX, angleY, angleZ; // pitch, yaw, roll
};
constexpr uint8_t kCameraSkipYawEasing = 0x01;

struct CameraModeParams {
    uint16_t angleA, angleB;
    Vec3 position;
    Vec3 target;
    float value;
    uint32_t frames; // since the mode began; 0 on its first pass
};

struct CameraAdjustWork {
    uint8_t flags;           // bit 6 yaw still turning, bit 5 pitch still turning
    int32_t pitchSpeed;
    int32_t yawSpeed;
    uint32_t word;
    float positionSpeed;
    uint32_t frames;         // adjust frame counter
    Vec3 lookPoint;          // written by the code that selects a mode reading it
    Vec3 lookPoint2;         // mode 49: x is the lift rate
    int32_t lookAngles[3];
    const Vec3* pairs;       // mode 49: position, target pairs
    int32_t pairCount;
};

using CameraModeFunc = void (*)(CameraModeParams* params);
using CameraAdjustFunc = void (*)(TaskWork* view, TaskWork* previous, CameraAdjustWork* work);

struct CameraControl {
    uint8_t level;             // 0..5
    int16_t entryIndex;        // of the act's camera file; -1 set by code, -2 mission zone
    int8_t mode;               // -1 a bare mode function
    uint8_t attribute;         // 1 orbit, 2 look at, 3 direct
    int8_t adjust;
    uint8_t adjustFlags;       // kAdjustSkipFirst, kAdjustCodeParams
    CameraModeFunc modeFunc;
    CameraAdjustFunc adjustFunc;
    uint32_t modeChanged;
    uint32_t framesSinceChange;
    uint32_t priorityRose;
    int32_t defaultStageMode;  // -1 none
    uint8_t defaultStageAdjust;
    int32_t initialStageMode;  // -1 none
    uint32_t frameCounter;     // adjusts wait until it exceeds 60
    uint32_t restoreCounter;
    uint32_t started;
};
constexpr uint8_t kAdjustSkipFirst = 0x01;
constexpr uint8_t kAdjustCodeParams = 0x02;

struct CameraLevelBackup {
    int32_t levelBefore;
    int16_t entryIndex;
    uint8_t adjustFlags;
    CameraModeFunc modeFunc;
    CameraAdjustFunc adjustFunc;
    int8_t mode;
    int8_t adjust;
};

// Camera flag word.
constexpr uint32_t kCamFreeOption = 0x1;
constexpr uint32_t kCamFreeActive = 0x2;
constexpr uint32_t kCamFreeAllowed = 0x4;
constexpr uint32_t kCamFreeSuspended = 0x8;
constexpr uint32_t kCamFreeSettle = 0x40000000;
constexpr uint32_t kCamFreeReseed = 0x80000000;

constexpr int kCameraLevelCount = 6;
constexpr int kActCameraFileCount = 7;
constexpr int32_t kDefaultPerspective = 12743;
constexpr int kPlayerTrailLength = 50;

struct CameraModeRow {
    CameraModeFunc func;
    uint8_t level;
    uint8_t attribute;
    uint32_t flag;
    CameraModeFunc second;
};
struct CameraAdjustRow {
    uint32_t flagWord;   // 0x8000: not on the first pass of a new mode
    CameraAdjustFunc func;
};
struct CameraTableHeader {
    uint16_t modeCount;
    uint16_t adjustCount;
    const CameraModeRow* modes;
    const CameraAdjustRow* adjusts;
};
extern const CameraModeRow CameraModeTable[kCameraModeCount];
extern const CameraAdjustRow CameraAdjustTable[kCameraAdjustCount];

extern CameraWork CameraData;
extern CameraControl CameraCtrl;
extern CameraLevelBackup CameraBackups[kCameraLevelCount];
extern CameraModeParams CameraCodeParams;  // written by code before it selects a mode
extern CameraAdjustWork CameraAdjust;
extern uint32_t CameraFlags;
extern int32_t CameraPerspective;          // the projection angle
extern uint8_t CameraPlayerStill;          // player 0 barely moved and stands on ground
extern Vec3 CameraMovement;                // view position minus last pass's
extern int32_t ActCameraIndex;             // the act whose camera file is in use

// ---- camera files ----
// The camera's per-act file table, pointed at the loaded camera-file slots
// of the level.
extern CameraFile* ActCameraFiles[kActCameraFileCount];

// camera_zones.cpp
void MapActCamFiles(uint32_t level);
// The mission's zone file; null data removes it. False when refused.
// missionFlags: one byte per mission 1-60, bit 0 set while it is active.
bool SetMissionCameraFile(const uint8_t* data, uint32_t size, const uint8_t* missionFlags);

// Exported for tests.
extern CameraFile MissionCameraFile;

// ---- task and control ----
// camera_task.cpp
void CreateCameraTask();
void CameraTaskExec(Task* task);
void SetUpCameraView(Task* task);
void CameraTaskDestructor(Task* task);
void SetInitialStageCameraMode(int32_t mode);
void SetDefaultStageCameraMode(int32_t mode, int32_t adjust);
void ResetCameraToFirstEntry();
void ChangeCameraAct(int32_t delta);
void PlaceCameraAtPlayer();
int32_t SetStageCameraMode(int32_t mode, int32_t adjust);
void SetCameraMode(int32_t mode, int32_t adjust);
void SetCameraModeFunc(CameraModeFunc func, int32_t adjust, int32_t attribute);
void RestoreCameraMode();
void SetCameraModeFuncOverride(CameraModeFunc func, int32_t adjust, int32_t attribute);
void SetCameraModeOverride(int32_t mode, int32_t adjust);
void RestoreCameraOverride();
void LeaveSpecialCameraMode();
void SetCameraSubMode(int32_t adjust);
void SetCameraModeNumber(int32_t mode);
void SetCameraAttribute(int32_t attribute);
int32_t IsCameraSetByCode();
int32_t IsCameraLevel3();
int32_t GetCameraSubMode();
int32_t GetCameraModeNumber();
uint32_t GetCameraFrameCounter();
void ResetCameraFrameCounter();
bool IsFirstPersonCameraRunning();

void ResetCameraFlags();
void SuspendFreeCamera();
void SetCameraFlag4(int32_t on);
int32_t IsFreeCameraAllowed();
void SetFreeCameraOption(int32_t on);
int32_t GetFreeCameraOption();

void SetCameraPerspective(int32_t angle);
int32_t GetCameraPerspective();
void AddCameraPositionOffset(const Vec3* v);
int32_t SetCameraMotionFrame(Motion* motion, float frame);
// A camera action's motion played at a frame in place of the modes, for as
// long as it is called every pass (the name the stage and field code call
// it by): 0 when stored, 1 when already asked this pass (nothing changes).
int32_t SetCameraExternalTarget(Motion* action, float frame);

// One camera pass without the task (the run step and the view derivation).
void RunCameraMode();
void DeriveViewFromCamera(TaskWork* view, uint8_t attribute);

// ---- zones, obstacles and gates ----
// camera_zones.cpp
int32_t CheckCameraZones();
void EnterCameraZone(const CameraZoneEntry* entry);
void LeaveCameraZone();
void CheckPriorityCameraZones();
void PushCameraZoneEntry(int32_t index, int32_t mode);
void PopCameraZoneEntry();
int32_t TestCameraZoneSphere(const CameraZoneEntry* e);
int32_t TestCameraZoneGate(const CameraZoneEntry* e);
int32_t TestCameraZoneBox(const CameraZoneEntry* e);
int32_t PushCameraOutOfObstacles(Vec3* point);
int32_t BlockCameraAtGates(const Vec3* previous, Vec3* point);
const CameraZoneEntry* CurrentCameraEntry();

// ---- free camera ----
// camera_free.cpp
int32_t FreeCameraStep(TaskWork* view);
int32_t IsInFreeCameraExclusionBox();
void SetFreeCameraDistanceLimits();
void ComputeFreeCameraIdealPosition();
struct FreeCameraState {
    float minDistance, maxDistance;
    float previousDistance, distance;
    int32_t pitch, yaw, roll;
    Vec3 point;
    Vec3 ideal;
    int32_t pitchSpeed, yawSpeed;
    int32_t overRange;
    int32_t suspendTimer;
};
extern FreeCameraState FreeCamera;

// ---- shared steps of the modes ----
// camera_follow.cpp
void ResetCameraPlayerTrail();
void UpdateCameraPlayerTrail();
Vec3 GetCameraPlayerTrailPoint(int32_t n);
void KeepCameraOutOfWalls();
void KeepCameraOutOfWallsB(const Vec3* previous, Vec3* position);
void CameraRollFromGravity();
float DistanceSqXZ(const Vec3* a, const Vec3* b);
void SelectTriggerAdjust();
int32_t IsCameraAdjustOdd();
extern float CameraOrbitDistance;
extern float CameraOrbitDistanceTilted;

// ---- mode functions ----
// camera_follow.cpp
void CameraModeOrbitPlayer(CameraModeParams* p);
void CameraModeOrbitPlayerTilted(CameraModeParams* p);
void CameraFollowPlayerCore(CameraModeParams* p);
void CameraModeLooseChase(CameraModeParams* p);
void CameraModeAutoFollow(CameraModeParams* p);
void CameraModeAutoFollowParams(CameraModeParams* p);
void CameraModeTrailReturn(CameraModeParams* p);

// camera_orbit.cpp
void CameraModeFixedWatchPlayer(CameraModeParams* p);
void CameraModeBehindPlayerToPoint(CameraModeParams* p);
void CameraModeCircleAroundPoint(CameraModeParams* p);
void CameraModeAbovePlayerFromPoint(CameraModeParams* p);
void CameraModeTriggerTurnOrbit(CameraModeParams* p);
void CameraModeRayFromPoint(CameraModeParams* p);
void CameraModeTriggerOrbit(CameraModeParams* p);

// camera_fixed.cpp
void CameraModeFixedFromParams(CameraModeParams* p);
void CameraModeNull(CameraModeParams* p);
void CameraModeDeepShaft(CameraModeParams* p);
void CameraModeGuidedFollow(CameraModeParams* p);
void CameraModeBetweenPlayerAndTask(CameraModeParams* p);
void CameraModePresetView(CameraModeParams* p);
void CameraModeLookFromPoint(CameraModeParams* p);
void CameraModeTriggerSwing(CameraModeParams* p);
void CameraModeMidpointView(CameraModeParams* p);
void CameraModeWatchFromHere(CameraModeParams* p);
void CameraModeDebugTask(CameraModeParams* p);
void CameraModeDebugOrbit(CameraModeParams* p);
void CameraModeDebugViewpoints(CameraModeParams* p);
void CameraModeEmpty(CameraModeParams* p);
void FixedViewFromParams(CameraModeParams* p);
void EventCameraMode(CameraModeParams* p);
void CameraModeLookAtPointFromPlayer(CameraModeParams* p);
void CameraModeFixedView(CameraModeParams* p);
void CameraModeWatchPlayer(CameraModeParams* p);
void CameraModeFromCameraTask(CameraModeParams* p);

// camera_first_person.cpp
void CameraModeChaseTargetAround(CameraModeParams* p);
void CameraModeChaseTarget(CameraModeParams* p);
void CameraModeSpinAroundPoint(CameraModeParams* p);
void CameraModeChaseTargetOffset(CameraModeParams* p);
void CameraModeFirstPersonLook(CameraModeParams* p);
void CameraModeFirstPerson(CameraModeParams* p);

// camera_path.cpp
void CameraModeCloseFollow(CameraModeParams* p);
void CameraModePathStart(CameraModeParams* p);
void CameraModePathFollow(CameraModeParams* p);
void CameraModeFixedPathA(CameraModeParams* p);
void CameraModeFixedPathB(CameraModeParams* p);

// The record the rail camera object writes and the object-driven mode reads.
struct ObjectCameraRecord {
    Vec3 position;
    int32_t angles[3];
    uint32_t applied;
};
extern ObjectCameraRecord ObjectCamera;

// ---- first person, chase and spin ----
// camera_first_person.cpp
void UpdateFirstPersonCamera();
void SetCameraChaseLimits(const int32_t* accel, const int32_t* speed, const float* step);
void StartCameraSpinAroundTask(TaskWork* task, float height, float distance, int32_t frames);
void SetCameraChaseOffset(const Vec3* offset, const Vec3* second);
// The offset most recently given to SetCameraChaseOffset (camera mode 54 aims by it).
Vec3 GetCameraChaseOffset();
// The boss-intro orbit (mode 52) around a task, which the chase modes then
// follow; the orbit sets BossIntroCameraDone after its quarter turn.
void SetCameraChaseParams(TaskWork* task, float height, float distance, int32_t frames);
// The names the boss fights use for the chase settings and the view planes.
inline void SetCameraEventView(const Vec3* offset, const Vec3* second) { SetCameraChaseOffset(offset, second); }
inline void SetCameraFixedView(const int32_t* accel, const int32_t* speed, const float* step) {
    SetCameraChaseLimits(accel, speed, step);
}
// The view planes (core/draw/drawing.h), by the boss fights' name.
void SetNearFarPlanes(float nearZ, float farZ);
inline void SetViewNearFar(float nearZ, float farZ) { SetNearFarPlanes(nearZ, farZ); }
// The chase cameras' steps, for fights that run their own camera mode.
void CameraAimAtTarget(bool unlimited);
void CameraFollowStepB(int32_t clamp);
void CameraFollowStepC(bool reseed);
struct CameraSpinState {
    uint8_t state;   // 0 approach, 1 spin, 2 done
    uint8_t done;
    TaskWork* task;
    Vec3 point;
    float distance, endDistance, distanceStep;
    int32_t yaw, yawStep, turned;
};

// Exported for tests.
extern CameraSpinState CameraSpin;

// ---- scripted and object cameras ----
// camera_fixed.cpp
void SetCameraParamPair(TaskWork* task, const Vec3* segment);

// ---- path cameras ----
struct PathCameraRecord {
    uint8_t flags;
    PathData* path;
    float back, ahead, targetScale, positionScale;
    float height;
    float nearCut;
    float ease;
    float offPath;
    uint32_t firstPoint, leftOut;
    Vec3 positionOffset;
    Vec3 pathOffset;
    float turnFactor;
};
extern PathCameraRecord PathCameraRecords[8];

// camera_path.cpp
void StartCameraPathMode(const PathData* path, int32_t kind, uint32_t endCount);
void EndCameraPathMode();
// The flight of the stage-clear pose: from behind the player round one side
// to its front, one point per pass, rising as it widens.
const PathData* GetClearCameraPath();

// ---- adjusts ----
// camera_adjust.cpp
void CameraAdjustNone(TaskWork* view, TaskWork* previous, CameraAdjustWork* work);
void CameraAdjustTurnToward(TaskWork* view, TaskWork* previous, CameraAdjustWork* work);
void CameraAdjustTurnTowardB(TaskWork* view, TaskWork* previous, CameraAdjustWork* work);
void CameraAdjustGlide(TaskWork* view, TaskWork* previous, CameraAdjustWork* work);
void CameraAdjustTimedBlend(TaskWork* view, TaskWork* previous, CameraAdjustWork* work);
void CameraAdjustFreeCamera(TaskWork* view, TaskWork* previous, CameraAdjustWork* work);

// camera_follow.cpp
// The land line test the camera keeps out of walls with (land-flag mask
// 0x400002: no water-like pieces).
int32_t CheckCameraLineHitsLand(Vec3* start, Vec3* move, float radius);

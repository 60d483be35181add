#pragma once
// Lumifair, the amusement park (level 3): its level task, which follows the
// player from the cart ride (act 0) through the park before and beyond the
// roller coaster (act 1) into the hall of mirrors (act 2); its background
// task (per-act view ranges, light and the sky); the park's texture
// animation; the fog of each stage area.
#include <cstdint>

#include "platform/kv/math.h"

struct ModelMaterial;
struct ObjectNode;
struct Task;
struct TexList;

// The level task's mode byte: the stage area, which also picks the fog row.
enum LumifairArea : int8_t {
    kLumifairActStart = 0,
    kLumifairCartRide = 1,  // act 0
    kLumifairEntrance = 2,  // act 1, before the roller coaster
    kLumifairPark = 3,      // act 1, beyond it
    kLumifairMirrorHall = 4 // act 2
};

// One fog row per area (1-4) and clip level.
struct LumifairFogRow {
    float fogNear, fogFar;
    uint32_t color;
};
extern const LumifairFogRow LumifairFogTable[4][3];

// The draw ranges of an act at a clip level.
struct LumifairViewRow {
    float skyNear, skyFar; // the far plane is 1000 lower
    float stageNear, stageFar;
    float skyScale[3];
};
extern const LumifairViewRow LumifairViewTable[3][3];

// Points the level task measures the player against.
constexpr Vec3 kCoasterBoardingPoint{520.0f, 975.0f, 1620.0f};
constexpr float kCoasterBoardingRadius = 100.0f;
constexpr Vec3 kCartRideEnd{-6550.0f, -6720.0f, 23320.0f};
constexpr Vec3 kCoasterRideEnd{-55.0f, 153.0f, -1000.0f};
constexpr Vec3 kMirrorHallDoor{80.0f, 0.0f, -300.0f};
constexpr float kAreaTriggerRadius = 50.0f;
constexpr Vec3 kMirrorHallExit{350.0f, 100.0f, 550.0f};
constexpr float kMirrorHallExitRadius = 36.06f;

constexpr float kCartGatherRadius = 2000.0f;
constexpr float kParkGatherRadius = 400.0f;
constexpr uint32_t kTexAnimAttributeBit = 0x100000;

// The stage's models that the level code touches; null until the stage data
// is bound (nothing is changed or drawn then).
struct LumifairStageModels {
    ObjectNode* sky;                   // drawn around the camera in acts 0 and 1
    TexList* skyTexlist;               // "BG_SHAREOBJ"
    ModelMaterial* signMaterials[4];   // act 0: two take 21/22, two 23/24
    ModelMaterial* parkMaterials[2];   // act 1: get the attribute bit every pass
    ObjectNode* texAnimNodes[4];       // act 1: the animated park models
};
extern LumifairStageModels LumifairModels;

void LumifairLevelTask(Task* task);
void LumifairActStart(Task* task);
void SetLumifairFog(int32_t area);
void SetLumifairViewRanges();
void UpdateLumifairLandMask(int32_t area);
// The land group mask for a camera position in area 2 or 3.
uint32_t LumifairLandMaskFor(int32_t area, const Vec3& camera);

void LumifairBgTask(Task* task);
void LumifairBgExec(Task* task);
void LumifairBgDisplay(Task* task);

void LumifairTexAnimTask(Task* task);
Task* CreateLumifairTexAnimTask();

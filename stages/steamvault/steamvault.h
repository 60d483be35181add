#pragma once
// Steamvault, the storage plant (level 12): its level task (the act set-ups,
// music, switch and dynamite resets, Gub's drain puzzle remembered over
// restarts), its background task (fog, view and sky range by act), the stage
// globals the plant's objects share and their reset when the level's set
// file loads, and the two shared destructors other stages use as well.
#include <cstdint>

#include "objects/common/switches.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/steamvault_water.h"

struct Task;

// The stage globals, one record. The act bytes belong to the level task;
// the tank fields to the act-0 tanks (tanks.cpp), the box flags to act 1's
// boxes, the cargo fields to act 2's hall and train (cargo.cpp).
struct SteamvaultGlobals {
    uint8_t actSeen;  // the act as the level task last saw it
    uint8_t actSetUp; // the act whose set-up ran last
    // Gub's drain puzzle, kept over act changes and restarts of one visit.
    int32_t SteamvaultDrainSwitchSaved;
    int32_t SteamvaultPlugPulledSaved;
    int32_t TankPlugFlags; // bit 0: the upper tank's plug is out
    float UpperTankLevel;
    int32_t TankState; // kTankIdle .. kTankUpperEmptied
    float SideTankLevel;
    int32_t SidePourFlags; // bit 0: water pours from the side tank
    int32_t BoxSlotFlags[8];
    int32_t CargoAreaActive;
    int32_t CargoRideRequest;
    float TrainSpeed; // along +z, per pass
};
extern SteamvaultGlobals Steamvault;

// The lower tank's water is the level the underwater objects read.
inline float& LowerTankLevel = SteamvaultWaterHeight;

constexpr int32_t kTankIdle = 0, kTankDraining = 1, kTankSideEmptied = 2, kTankUpperEmptied = 4;
constexpr int32_t kTankPlugOut = 0x1;

constexpr int32_t kSteamvaultMusicAct0 = 79, kSteamvaultMusicLater = 80;
constexpr int32_t kSteamvaultGubEvent = 217;
constexpr int32_t kDrainSwitchFlag = 0, kGubEventSwitchFlag = 20, kRideLeverFlag = 16;
constexpr int32_t kSteamvaultPerspective = 12743; // 70 degrees

// Level task modes.
constexpr int8_t kSteamvaultActStart = 0, kSteamvaultRunning = 1, kSteamvaultGubStart = 2,
                 kSteamvaultGubEventWait = 3, kSteamvaultGubWatch = 4;

// One act's draw rows: the fog record, the sky range as in the table (the
// far value is used 1000 lower), the view range by clip level, the sky scale.
struct SteamvaultActDraw {
    float fogNear, fogFar;
    uint32_t fogColor;
    uint32_t fogMode;
    float skyNear, skyFar;
    float viewNear, viewFar[3];
    float skyScale[3];
};
extern const SteamvaultActDraw SteamvaultDrawTable[3];

void SteamvaultLevelTask(Task* task);
void SteamvaultBgTask(Task* task);
void SteamvaultActStart(Task* task);
void SetupSteamvaultAct0();
void SetupSteamvaultAct1();
void SetupSteamvaultAct2();
void SetupSteamvaultAct3();
void SetSteamvaultFog();
void SetSteamvaultView();
// Run when level 12's set file is loaded: a new visit forgets the puzzle.
void ResetSteamvaultState();

void ClearBoxSlotFlags();
int32_t GetBoxSlotFlag(int32_t colour);

// The shared destructors. Both test for a node first: a task whose node
// never came (a failed allocation) ends without touching the pool.
inline constexpr auto& ReleaseDynamicObjectAndChildren = ReleaseDynamicObjectAndChildren2;
inline constexpr auto& ReleaseDynamicObject10 = ReleaseDynamicObject10A;

#pragma once
// The one record of the fishing game: Gub's rod modes, the lure, the fish,
// the frogs and the mission fish all read and write it. Also the catch
// records kept in the save record and the small predicates the fish and the
// camera ask about Gub's fishing.
#include <cstdint>

#include "core/flow/save/save_file.h"
#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Model;

struct FishingStateRecord {
    int32_t fishCount;       // generator fish alive; at most 5
    uint32_t flags;
    int32_t recordWeight;    // best weight of this level's group in the save record
    float strain;            // reel strain added to the line tension
    Task* hookedFish;        // the creature that claimed the lure
    int32_t fightTime;       // passes since the fish began to fight
    Task* lureTask;
    Vec3 lastSpot;           // the lure's last landing point
    int32_t totalWeight;     // landed since the stage started, at most 99990
    int32_t bestKind;
    int32_t fishGate;        // level 12: fish and frogs act only while nonzero
    int16_t bestWeight;
    float waterHeight;       // the water surface at the lure
    float lineLength;        // rod tip to lure
    float lineOut;           // paid out, at most lineLength + 5
    float tension;           // 0..1
    float tensionTarget;
    int32_t reelAngle;
    int32_t creakTimer;
    Model* lureModels[5];    // by the number of lure upgrades
    int32_t hudBlink;
    SaveRecord saveCopy;     // the working copy of the catch-record update
};
extern FishingStateRecord FishingState;

namespace FishingFlag {
enum : uint32_t {
    FishOn = 0x0001,
    Landed = 0x0002,
    Lost = 0x0004,
    Running = 0x0008,
    Bottom = 0x0010,
    Twitch = 0x0020,
    InWater = 0x0040,
    SpecialCatch = 0x0080,
    StageCatch = 0x0400,
    Snapped = 0x0800,
    ReelPressed = 0x1000,
    Splashed = 0x2000,
    Retrieve = 0x4000,
    CastRequest = 0x8000,
};
}

// Gub's request word (PlayerWork): create the aim marker, cast, the cast is
// over, the rod button was released during the ready motion.
namespace GubRequest {
enum : uint32_t { CreateMarker = 0x1, Cast = 0x2, CastOver = 0x4, RodReleased = 0x8 };
}

// The byte the camera and the spawner ask: bit 0x40 while the line is out.
uint8_t GubFishingState();
constexpr uint8_t kGubLineOut = 0x40;

// The fish sweep radius: 1.5 in mission mode, else 5.5 (set by Gub's set-up).
extern float FishSweepRadius;

// Clears the values of the stage and reads this level's record weight.
void ResetGubFishing();
float GetFishingValueA();
float GetFishingValueB();
int32_t CountGubUpgrades();
// 1 while player 0 is outside the rod modes 32-37 and 40-45.
uint32_t CheckPlayerModeNot32to45();
uint32_t GubIsReeling(const TaskWork* tw);
uint32_t IsFishingAllowedHere(const TaskWork* tw);
uint32_t KeepPlayerInBoxLevel1A03();
// Whether p lies in the box of the two corners (either order).
bool PointInBox(const Vec3& p, const Vec3& a, const Vec3& b);

// ---- the catch records of the save record ----
// Group of a level: 0 level 1, 1 level 3, 2 level 8, 3 the others.
int32_t FishingGroupOf(int32_t level);
// The best weight of a group as the record keeps it.
int32_t GetFishingRecord(const SaveRecord* r, int32_t group);
int16_t GetFishingScore(const SaveRecord* r, int32_t group, int32_t index);
int16_t GetFishingBestKind(const SaveRecord* r, int32_t group);
// Inserts score into the group's three descending scores (the lowest drops
// out) and takes the best weight and kind when heavier.
void InsertFishingScore(SaveRecord* r, int32_t group, int16_t score);
void UpdateFishingBest(SaveRecord* r, int32_t group, int16_t weight, int16_t kind);
// A frog landed: the stage's total and best go into the save record through
// the working copy, written back whole with its CRC.
void WriteFishingRecords();
// A catch is counted (the weight panel's end): kind 999 is a broken line.
void GubRecordCatch(int32_t weight, int32_t kind);

// The result screen: the heaviest catch of the stage, and the score the time
// bonus is made of (the stage's total / 10).
int32_t GubBiggestFishWeight();
int32_t GubFishingScore();

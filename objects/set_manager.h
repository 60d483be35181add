#pragma once
// The set manager: one task that keeps a status entry per placement record
// of the act's set file, creates each record's object when a player (or the
// camera) comes within its kind's range and changes the table over on act
// changes. The object lists name what each level and act can place.
#include <cstdint>

#include "core/flow/game_state.h"
#include "core/load/set_file.h"
#include "core/task.h"
#include "objects/set_status.h"

// One placeable kind of a level's object list.
struct ObjectListEntry {
    uint8_t createFlags;  // CreateTask work blocks
    uint8_t taskLevel;
    uint8_t spawnFlags;   // kSpawnOwnRange, kSpawnNoRangeTest, kSpawnFirstPassFree
    float range;          // squared, read with kSpawnOwnRange
    uint32_t word;        // copied into the TaskWork per-object word
    TaskFunc main;        // null: the kind is not built, never spawned
    const char* name;
};

constexpr uint8_t kSpawnOwnRange = 0x01;
constexpr uint8_t kSpawnNoRangeTest = 0x02;
constexpr uint8_t kSpawnFirstPassFree = 0x04;

struct ObjectList {
    uint32_t count;
    const ObjectListEntry* entries;
};

constexpr int kSetStatusCapacity = 1024;
constexpr int kSetStatusUsable = 1023;
constexpr int kSetManagerActSlots = 6;
constexpr float kDefaultSpawnRangeSq = 160000.0f;   // 400 units
constexpr float kRangeOutMarginSq = 100.0f;
constexpr float kPartnerSpawnRangeSq = 1600.0f;     // 40 units around player 1

// [level * 8 + act]; stage code may install its own lists at start-up.
extern const ObjectList* ObjectListTable[kLevelCount * kActCount];
extern const ObjectList CommonObjectList;   // the 21 kinds most action stages begin with

// object_lists.cpp
// Puts every level's own lists back (tests and stage code may replace rows).
void ResetObjectListTable();

extern SetStatusEntry SetStatusTable[kSetStatusCapacity];

// Exported for tests.
extern int16_t SetStatusCount;
extern const ObjectList* CurrentObjectList;

extern const SetFile* ActSetFiles[kSetManagerActSlots];
extern int8_t SetManagerLevel, SetManagerAct;

// Exported for tests.
extern const SetFile* CurrentSetFile;
extern const SetFileEntry* CurrentSetRecords;

extern uint32_t SetActChangeRequest;

// set_manager.cpp
// Reads the level's loaded set files and points the six per-act slots at them.
void MapActSetFiles(uint32_t level);
// The loaded files are going away: forget every pointer into them.
void ForgetSetFiles();

// A task was created for a placement: the status names it and counts it, the
// task takes the placement's pose (the override block's, which is then freed)
// and the kind's word, and the status keeps range + margin for the range-out test.
void PlaceSetTask(SetStatusEntry* e, const ObjectListEntry& kind, Task* t, float range);
// A task spawned from a placement is destroyed: its status no longer names it.
void ReleaseTaskSetStatus(SetStatusEntry* status);

void SetManagerTask(Task* task);
void LoadSetListForAct();
void BuildSetStatusEntries();
void SpawnSetObjectsNear();
void SpawnSetObjectsNearPair();
void SpawnSetObjectsNearOne();
int32_t IsInSpawnRange(const Vec3* point, float x, float y, float z, float rangeSq);
int32_t IsInSpawnRangeOfPair(const Vec3* point, const Vec3* second, float x, float y, float z, float rangeSq);
void ChangeActSetList(Task* task);
void RetireSetObjects();
void KeepPersistentSetObjects();
void ResetSetEntryFlags();

#pragma once
// The mission placements of the current level and act: the mission placement
// file (set-file form), its parameter file of 12-byte records and the act's
// mission camera file; the 512 records placed from them; the spawner that
// creates their objects near the player; and the gates objects ask before
// and while they act. A task placed from a record points at the record's
// status, so object code tells a mission placement by its address.
#include <cstdint>

#include "frontend/progress/emblems.h" // kMissionCount
#include "objects/set_manager.h"
#include "objects/set_status.h"

constexpr int32_t kMissionSetRecordCount = 512;
constexpr uint32_t kMissionFileHeaderSize = 32;
constexpr uint32_t kMissionParamRecordSize = 12;

// Record flags beside the set manager's (kSetStatusAlive, kSetStatusOverride,
// kSetStatusLoaded): both lost when the mission's objects are killed; linked
// placements wait for the second.
constexpr uint16_t kMissionRecordKilledA = 0x0004;
constexpr uint16_t kMissionRecordLinkState = 0x0020;
constexpr uint16_t kMissionLinkNone = 0xFFFF;
constexpr uint16_t kMissionLinkMissionTable = 0x8000;

// State byte values (bit 0: exists only while its mission runs).
constexpr uint8_t kMissionStateWaitsLink = 3;
constexpr uint8_t kMissionStateWaitsSwitch = 5;

// One record of the mission parameter file, byte for byte.
struct MissionParamEntry {
    uint8_t mission;        // 0-59
    uint8_t state;          // bit 0: exists only while its mission runs (1) or only while it does not (0)
    uint8_t listSelector;   // 0 the stage's object list, 1 the mission object list
    uint8_t reappearDelay;  // polls before a collected object acts again; 0 none
    uint8_t argument[4];    // objective kind, count or order, last flag, object argument
    uint8_t link[2];        // big-endian linked placement; 0xFFFF none
    uint8_t switchOffset;   // switch flag number - 32
    uint8_t unused;
};
static_assert(sizeof(MissionParamEntry) == 12);

struct MissionSetRecord {
    SetStatusEntry status;          // spawn count, countdown (userByte), flags, task, placement, range
    const MissionParamEntry* params;
};

extern MissionSetRecord MissionSetRecords[kMissionSetRecordCount];
extern int16_t MissionSetRecordCount;
// Selector 0: the level's own object list for the act; 1: the mission objects.
// Exported for tests.
extern const ObjectList* MissionObjectListSelect[2];

// A loaded "SetMi%02d%02d%s.bin": the set-file form with a signed u16 count
// (at most 512) in its 32-byte header.
struct MissionSetFile {
    const uint8_t* data;
    uint32_t size;
};
// A loaded "PrmMi%02d%02d%s.bin": a 32-byte header, then one 12-byte record
// per placement, in the placements' order.
struct MissionParamFile {
    const uint8_t* data;
    uint32_t size;
};

// Reads a placement and a parameter image into records/entries (each room for
// 512). The count, the kinds, the mission numbers and the selectors are checked
// against the images; false (and *count 0) for a bad pair.
bool ReadMissionSetFiles(MissionSetFile set, MissionParamFile params, SetFileEntry* records,
                         MissionParamEntry* entries, int32_t* count);

// Reads a pair (ReadMissionSetFiles) into the record table, every record
// loaded and not placed; a bad pair leaves no placements.
bool InstallMissionSet(MissionSetFile set, MissionParamFile params);
void LoadMissionSet();
void ReloadMissionSet();
void FreeMissionSet();
void ClearMissionSetRecords();
void LoadMissionCamera(int32_t level, int32_t act);
void FreeMissionCamera();
void SpawnMissionObjects();

// 1 when the pointer lies inside the record table, else 0.
int32_t IsMissionSetRecord(const void* pointer);
// The record a task was placed from, or null for any other task.
MissionSetRecord* GetMissionSetRecord(const Task* task);
// The parameter entry of the record whose status the pointer is, or null
// for any other pointer (a stage placement, none).
const MissionParamEntry* GetMissionParams(const SetStatusEntry* status);
int32_t IsMissionObjectEnabled(const Task* task);
int32_t IsMissionObjectReady(const Task* task);
// The task of a linked placement (bit 15: mission record), or null.
Task* GetPlacedTask(const Task* task, uint16_t index);
int32_t IsWithinSquaredRange(const Vec3* a, const Vec3* b, float r2);

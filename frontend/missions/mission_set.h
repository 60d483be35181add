#pragma once
// The mission placements of the current stage: one record per object of
// the mission placement file, with its 12-byte parameter entry. A task
// placed from one of them points at the record's status, so object code can
// tell a mission placement by its address.
#include <cstdint>

#include "objects/set_status.h"

constexpr int32_t kMissionSetRecordCount = 512;

// One entry of the mission parameter file, byte for byte.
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
    SetStatusEntry status;          // what the placed task's status pointer points at
    const MissionParamEntry* params;
};

extern MissionSetRecord MissionSetRecords[kMissionSetRecordCount];
extern int16_t MissionSetRecordCount;

// 1 when the pointer lies inside the record table, else 0.
int32_t IsMissionSetRecord(const void* pointer);
// The parameter entry of the record whose status the pointer is, or null
// for any other pointer (a stage placement, none).
const MissionParamEntry* GetMissionParams(const SetStatusEntry* status);

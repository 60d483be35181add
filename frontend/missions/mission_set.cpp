#include "frontend/missions/mission_set.h"

#include <cstddef>

MissionSetRecord MissionSetRecords[kMissionSetRecordCount];
int16_t MissionSetRecordCount;

int32_t IsMissionSetRecord(const void* pointer) {
    const auto p = reinterpret_cast<uintptr_t>(pointer);
    const auto first = reinterpret_cast<uintptr_t>(&MissionSetRecords[0]);
    const auto end = reinterpret_cast<uintptr_t>(&MissionSetRecords[kMissionSetRecordCount]);
    return p >= first && p < end ? 1 : 0;
}

const MissionParamEntry* GetMissionParams(const SetStatusEntry* status) {
    if (!IsMissionSetRecord(status)) return nullptr;
    const auto offset = reinterpret_cast<uintptr_t>(status) - reinterpret_cast<uintptr_t>(&MissionSetRecords[0]);
    const MissionSetRecord& record = MissionSetRecords[offset / sizeof(MissionSetRecord)];
    // Only the record's own status leads to its parameters.
    return &record.status == status ? record.params : nullptr;
}

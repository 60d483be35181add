// Fuzz target: a mission placement file and its parameter file, split from
// one input at the offset its first two bytes give. A pair the reader takes
// is installed and spawned around a player, and every placed task's gates are
// asked: a hostile pair must be refused or place only what its records name,
// never read past either image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/flow/game_state.h"
#include "core/flow/startup.h"
#include "core/heap.h"
#include "core/task.h"
#include "frontend/missions/missions.h"
#include "player/player_slots.h"

namespace {

// Only tasks that do nothing: the gates and the spawner are under test here,
// not the objects.
const ObjectListEntry kInert[2] = {{2, 3, 0, 0.0f, 0, NullFunction, "inert"},
                                   {2, 3, kSpawnNoRangeTest, 0.0f, 0, NullFunction, "inert anywhere"}};
const ObjectList kInertList = {2, kInert};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 0xFFFFFFFFu) return 0;
    const size_t split = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    std::vector<uint8_t> set(data + 2, data + 2 + split);
    std::vector<uint8_t> params(data + 2 + split, data + size);
    const MissionSetFile s = {set.empty() ? nullptr : set.data(), static_cast<uint32_t>(set.size())};
    const MissionParamFile p = {params.empty() ? nullptr : params.data(), static_cast<uint32_t>(params.size())};
    if (!InstallMissionSet(s, p)) {
        if (MissionSetRecordCount != 0) abort();
        return 0;
    }
    InstallTaskGameLink();
    InitGameHeap();
    InitTaskSystem();
    ClearPlayerSlotTables();
    Task* player = CreateTask(kTaskWork, 1, NullFunction);
    if (player == nullptr) return 0;
    PlayerTaskWorks[0] = player->work;
    MissionObjectListSelect[0] = &kInertList;
    MissionObjectListSelect[1] = &kInertList;
    for (int pass = 0; pass < 2; ++pass) {
        SpawnMissionObjects();
        for (int i = 0; i < MissionSetRecordCount; ++i) {
            Task* t = MissionSetRecords[i].status.task;
            if (t == nullptr) continue;
            IsMissionObjectReady(t);
            IsMissionObjectEnabled(t);
            const MissionParamEntry* e = MissionSetRecords[i].params;
            GetPlacedTask(t, static_cast<uint16_t>(e->link[0] << 8 | e->link[1]));
        }
        std::memset(MissionBytes, pass == 0 ? 0x01 : 0x00, sizeof MissionBytes);
    }
    ClearMissionSetRecords();
    DestroyAllTasks();
    ClearPlayerSlotTables();
    return 0;
}

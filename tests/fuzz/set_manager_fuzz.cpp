// Fuzz target: a set-file image read by the set manager, its status table
// built and one spawn pass run over it. A hostile image must be refused or
// spawn only what its records name, never read past the image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/flow/startup.h"
#include "core/heap.h"
#include "core/task.h"
#include "objects/set_manager.h"
#include "player/player_slots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    std::vector<uint8_t> image(data, data + size);
    std::vector<SetFileEntry> records(kSetStatusUsable);
    SetFile file;
    if (!ReadSetFile(image.empty() ? nullptr : image.data(), static_cast<uint32_t>(image.size()), &file,
                     records.data(), kSetStatusUsable)) {
        return 0;
    }
    InstallTaskGameLink(); // as the program's start-up does
    InitGameHeap();
    InitTaskSystem();
    ClearPlayerSlotTables();
    Task* player = CreateTask(kTaskWork, 1, NullFunction);
    if (player == nullptr) return 0;
    PlayerTaskWorks[0] = player->work;
    ActSetFiles[0] = &file;
    CurrentLevel = 1;
    CurrentAct = 0;
    LoadSetListForAct();
    SpawnSetObjectsNear();
    DestroyAllTasks();
    ClearPlayerSlotTables();
    ActSetFiles[0] = nullptr;
    return 0;
}

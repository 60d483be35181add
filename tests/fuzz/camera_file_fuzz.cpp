// Camera files are outside data: the reader must refuse anything whose
// count, mode or adjust numbers do not fit, and never read past the image.
// A file it accepts then drives the camera for a few passes with player 0
// standing in each entry in turn, so the modes and zone tests meet whatever
// numbers the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/flow/game_state.h"
#include "core/flow/startup.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size); // exact bounds for the sanitizer
    CameraFile file{};
    if (!ReadCameraFile(copy.data(), static_cast<uint32_t>(copy.size()), &file)) {
        if (file.count != 0 || file.entries != nullptr) abort();
        return 0;
    }
    for (uint32_t i = 0; i < file.count; ++i) {
        const CameraZoneEntry& e = file.entries[i];
        if (e.mode < 0 || e.mode >= kCameraModeCount || e.adjust < 0 || e.adjust >= kCameraAdjustCount) abort();
        if (CameraModeTable[e.mode].func == nullptr || CameraAdjustTable[e.adjust].func == nullptr) abort();
    }

    static Matrix stack[16];
    kvInitMatrixStack(stack, 16, 0);
    InstallTaskGameLink(); // as the program's start-up does
    InitGameHeap();
    InitTaskSystem();
    ClearPlayerSlotTables();
    TaskWork player{};
    MotionWork motion{};
    PlayerWork work{};
    work.physics[PhysParam::HeadHeight] = 7.0f;
    player.flags = 0x1;
    PlayerTaskWorks[0] = &player;
    PlayerMotionWorks[0] = &motion;
    PlayerWorks[0] = &work;
    CurrentLevel = 1;
    CurrentAct = 0;
    for (CameraFile*& f : ActCameraFiles) f = nullptr;
    ActCameraFiles[0] = &file;
    CreateCameraTask();
    const uint32_t stops = file.count < 8 ? file.count : 8;
    for (uint32_t i = 0; i < stops; ++i) {
        player.position = file.entries[i].centre;
        for (int pass = 0; pass < 3; ++pass) {
            RecordPlayerHistory(0);
            RunAllTasks();
        }
    }
    DestroyAllTasks();
    ActCameraFiles[0] = nullptr;
    ClearPlayerSlotTables();
    FreeCameraFile(&file);
    return 0;
}

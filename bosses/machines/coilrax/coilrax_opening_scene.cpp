#include "bosses/machines/coilrax/coilrax_opening_scene.h"

#include "bosses/machines/coilrax/coilrax_event.h"
#include "events/event_api.h"

namespace {

// The scene's beats, in frames: the walk and the run up to the machine, the
// open mouth, the two lines, the closing, the flight, the wreckage and the
// shaking view, the fade to the arena and the view there.
constexpr int32_t kApproach = 478;
constexpr int32_t kOpening = 60;
constexpr int32_t kLines = 240;
constexpr int32_t kTalkEnd = 5;
constexpr int32_t kClosing = 80;
constexpr int32_t kFlight = 200;
constexpr int32_t kWreckage = 310;
constexpr int32_t kFadeOut = 160;
constexpr int32_t kDrop = 10;
constexpr int32_t kArenaView = 130;

constexpr float kMachineX = -65.99f, kMachineZ = -0.467f;
constexpr int32_t kMachineYaw = -16383;
constexpr float kDropX = 260.0f, kDropZ = 0.0f;

} // namespace

void CoilraxOpeningSceneMain(int32_t mode) {
    switch (mode) {
    case EventMode::Play: {
        EV_StopPlayer(0);
        EV_CameraOn();
        EV_DisableControl();
        EV_SetRunning();
        EV_Wait(1);
        CoilraxEventStart(kMachineX, kCoilraxOpeningMachineY, kMachineZ, kMachineYaw);
        EV_Wait(kApproach);
        CoilraxEventSetMode();
        CoilraxEventSetFlag();
        EV_Wait(kOpening);
        EV_Wait(kLines);
        CoilraxEventSetFlag2();
        EV_Wait(kTalkEnd);
        CoilraxEventSetMode3();
        EV_Wait(kClosing);
        CoilraxEventSetMode4();
        EV_Wait(kFlight);
        EV_Wait(kWreckage);
        CoilraxEventFreeAll();
        EV_Wait(kFadeOut);
        EV_SetPosition(EV_GetPlayer(0), kDropX, kCoilraxOpeningDropY, kDropZ);
        EV_Wait(kDrop);
        EV_CameraOn();
        EV_Wait(kArenaView);
        break;
    }
    case EventMode::CleanUp:
        CoilraxEventFreeAll();
        EV_CameraOff();
        EV_EnableControl();
        break;
    default: break;
    }
}

const EventHeader CoilraxOpeningSceneHeader = {CoilraxOpeningSceneMain, nullptr};

#include "support/kit_event.h"

#include "core/task.h"
#include "events/event_api.h"

KitEventWork KitEvent;
// Two centred lines: the kit's letters are wide, and one line of this would
// not fit the 500-texel event window.
const char* const KitEventText = "\x07" "The kit's scene:\n" "walking the path.";

namespace {

// Angles are 16-bit angles divided by 256: the walker faces along +x.
const ActorPathPoint kWalkPoints[] = {
    {0, 64, 0, 0, 0.0f, 0.0f, 0.0f},
    {0, 64, 0, 0, 20.0f, 0.0f, 0.0f},
    {0, 32, 0, 0, 40.0f, 0.0f, 20.0f},
};
const ActorPath kWalkPath = {3, kWalkPoints};
constexpr float kWalkSpeed = 0.01f; // path points per frame: 200 frames to the end

} // namespace

void KitEventMain(int32_t mode) {
    switch (mode) {
    case EventMode::Load: KitEvent = {}; break;
    case EventMode::Play: {
        EV_CameraOn();
        EV_DisableControl();
        EV_SetRunning();
        Task* player = EV_GetPlayer(0);
        const Vec3 at = player && player->work ? player->work->position : Vec3{0.0f, 0.0f, 0.0f};
        EV_CreateEffect(&KitEvent.actor, at.x, at.y, at.z, 0, 0, 0);
        EV_SetGroundFlags(KitEvent.actor, 0);
        EV_MoveAlongPath(KitEvent.actor, &kWalkPath, kWalkSpeed, kControlPathRelative);
        EV_CameraMoveA(EventCurve::Cosine, 60, at.x - 30.0f, at.y + 25.0f, at.z + 60.0f);
        EV_CameraLookAtTask(EventCurve::Linear, 30, KitEvent.actor, 0.0f, 5.0f, 0.0f, 0);
        EV_PlayVoiceAfter(kKitEventVoice);
        EV_MsgShowTimed(90, KitEventText);
        // The walk outlasts the 1.5-second line.
        EV_WaitPathQueue(KitEvent.actor);
        EV_MsgClose();
        break;
    }
    case EventMode::CleanUp:
        FreeTaskRef(&KitEvent.actor);
        EV_CameraOff();
        EV_EnableControl();
        break;
    default: break;
    }
}

const EventHeader KitEventHeader = {KitEventMain, nullptr};

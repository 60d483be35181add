#include "events/scripts/brakklod/brakklod_scene_kit.h"

#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "platform/kv/texture_manager.h"

namespace {
constexpr int32_t kStanding = 82;
TexList* Texlist = nullptr;
const Action* Standing = nullptr;
} // namespace

Task* BrakklodPlayer() { return EV_GetPlayer(0); }
TexList* BrakklodSceneTexlist() { return Texlist; }
const Action* BrakklodStandingAction() { return Standing; }

void BindBrakklodSceneKit() {
    Texlist = ProgramTexlist("BRAKKLOD");
    Standing = AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kStanding) : nullptr;
}

void PlaceBrakklod(Vec3 at, int32_t heading) {
    EV_SetPosition(BrakklodPlayer(), at.x, at.y, at.z);
    EV_SetAngle(BrakklodPlayer(), 0, heading, 0);
}

void OpenSlotsFirst(int32_t slots) {
    if (slots > 0) InitEventSoundSlots(slots);
    EV_StopPlayer(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
}

void HandBackControl() {
    EV_CameraOff();
    EV_EnableControl();
}

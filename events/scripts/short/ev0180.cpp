// The flying fortress over the volcano.
#include "events/scripts/short/ev0180.h"

#include "core/flow/sound_sets.h"
#include "core/settings.h"
#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/fortress_stand_in.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/slots.h"
#include "platform/kv/texture_manager.h"
#include "stages/cindrel/cindrel.h"

// Stages a flight seen from a fixed spot: Play sets the model moving along its line and starts the
// hum, then places the player and runs one rising camera move. Ship and camera run side by side on
// frame counts, and CleanUp undoes the fog, sound slots, mover and model slot that Play set up.
const Vec3 kEv0180FortressFrom = {-1283.7f, 1020.6f, 240.4f};
const Vec3 kEv0180FortressTo = {-1478.5f, 1200.5f, -1035.68f};
const Vec3 kEv0180Watch = {-45.0f, 643.0f, 503.0f};
const Vec3 kEv0180Left = {18.0f, 38.0f, 636.0f};

namespace {

constexpr Vec3 kMadeAt = {-3857.7f, 2400.6f, -2000.0f};
constexpr int32_t kMadeYaw = 4096;
constexpr float kScale = 0.1f;
constexpr int32_t kSoundBank = 78, kSoundSlots = 4, kHumSlot = 1, kHum = 1344, kHumFrames = 1800, kHumVolume = 106;
constexpr int32_t kRiseFrames = 400;
constexpr int32_t kPlaysOn = -1;

TexList FortressTexlist;
TexPackTableEntry Packs[] = {{"SK_LIGHT", &FortressTexlist}, {nullptr, nullptr}};

// Binds before reading the slot, as FortressAction does too, so neither depends on the other being
// called first.
ObjectNode* FortressModel() {
    BindFortressFlyOver();
    return FortressFlyOverSlots.fortress;
}
Action* FortressAction() {
    BindFortressFlyOver();
    return FortressFlyOverSlots.cruising;
}

void PutZibex(const Vec3& at) {
    Task* zibex = EV_GetPlayer(0);
    EV_SetPosition(zibex, at.x, at.y, at.z);
    EV_SetAngle(zibex, 0, 0, 0);
}

// The ship made far off and set on its line at once, its hum under it.
void TheFortressComes() {
    SetCindrelFog(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    InitEventSoundSlots(kSoundSlots);
    LoadSoundBank(kSoundBank);
    EV_CreateModelSlot(kMadeAt.x, kMadeAt.y, kMadeAt.z, 0, kMadeYaw, 0, kScale, kScale, kScale, FortressModel(),
                       &FortressTexlist, kEv0180FortressSlot);
    EV_SetModelSlotParam(kEv0180FortressSlot, FortressAction(), 0);
    EV_SetModelSlotMotion(kEv0180FortressSlot, 0, 1.0f, kPlaysOn);
    const Vec3& a = kEv0180FortressFrom;
    const Vec3& b = kEv0180FortressTo;
    // The line takes 500 frames, but the waits that follow come to 421 (1 + 420), so the scene
    // ends with the ship about 84% along and still moving.
    EV_SetMoveObj(EV_GetModelSlot(kEv0180FortressSlot), a.x, a.y, a.z, b.x, b.y, b.z, kEv0180FortressFrames);
    StartEventSound(kHumSlot, kHum, kHumFrames);
    SetEventSoundParamA(kHumSlot, kHumVolume, 1);
}

// The camera rises past Zibex on his ledge while the ship drifts on.
void TheCameraRises() {
    EV_Wait(1);
    PutZibex(kEv0180Watch);
    // Zero frames cut the camera to its start; the next pair then moves angles and position
    // together over 400 frames, which leaves it still for the last 20 of the 420 held.
    EV_CameraMoveB(EventCurve::Cosine, 0, 4062, 10277, 0);
    EV_CameraMoveA(EventCurve::Cosine, 0, -184.0f, 510.6f, 699.6f);
    EV_CameraMoveB(EventCurve::Cosine, kRiseFrames, 2270, 10021, 0);
    EV_CameraMoveA(EventCurve::Cosine, kRiseFrames, -33.0f, 672.6f, 589.6f);
    EV_Wait(kEv0180Hold);
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    // The ship has not finished its line by now, so its mover is cleared before the model it
    // drives is deleted.
    EV_ClearMoveObjAll();
    EV_DeleteModelSlot(kEv0180FortressSlot);
    PutZibex(kEv0180Left);
    EV_Wait(1);
    // The scene set the fog to 0; it goes back to what the setting says now, not to a saved value.
    SetCindrelFog(GetClipLevelSetting());
}

} // namespace

void Ev0180Main(int32_t mode) {
    if (mode == EventMode::Play) {
        TheFortressComes();
        TheCameraRises();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0180Header = {Ev0180Main, Packs};

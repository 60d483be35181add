// Black over Torvy's start in Jackorra's second act.
#include "events/scripts/torvy/ev0058.h"

#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/screen_effects.h"

// Holds a full black over the picture for a set number of frames while the sound bank is loaded
// and Torvy is put at his start. Both the played part and the clean-up place him through
// PlaceTorvy, so a skip ends the same way.
Ev0058Work Ev0058;

namespace {

constexpr int32_t kSoundSet = 84, kSoundSlots = 5;

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Torvy() { return EV_GetPlayer(0); }
void PlaceTorvy() {
    EV_SetPosition(Torvy(), kEv0058TorvyAt.x, kEv0058TorvyAt.y, kEv0058TorvyAt.z);
    EV_SetAngle(Torvy(), 0, 0, 0);
}

void CoverTheStart() {
    EV_SetRunning();
    EV_Wait(1);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    EV_StopPlayer(0);
    EV_DisableControl();
    Ev0058.black = EV_CreateScreenFade(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    PlaceTorvy();
    EV_Wait(kEv0058BlackFrames);
    StopEventSound(0);
    StopEventSound(1);
    // Placed a second time, so that anything that moved him during the black is undone before it
    // lifts.
    PlaceTorvy();
}

void CleanUp() {
    PlaceTorvy();
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    FreeEventSoundSlots();
    // The black goes last, after Torvy is placed and stopped and the camera released.
    FreeTaskRef(Ev0058.black);
}

} // namespace

void Ev0058Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0058);
        CoverTheStart();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0058Header = {Ev0058Main, Packs};

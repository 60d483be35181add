// The Vortalk 2 of Torvy's new-plane scenes.
#include "events/scripts/torvy/vortalk_two.h"

#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/zibex/ev0017.h"
#include "stages/cindrel/cindrel.h"

// Prepares a shared plane model and the sounds and opening of scenes that use it. Bind records
// where the rider hangs in the model's tree and readies a blank node with his child and sibling,
// so Hide and Show need only change one link. Bind must therefore run before either is used. The
// actions are built on first use over that same model.
void VortalkTwoRider::Bind() {
    // The plane is the one Zibex boards at Cindrel: its own binding saves
    // its rider link first, whichever binder runs first.
    BindEv0017();
    ObjectNode* plane = Ev0017PlaneModel();
    ObjectNode* second = plane->child != nullptr ? plane->child->sibling : nullptr;
    rider = Ev0017Rider();
    link.Bind(second);
    blank = ObjectNode{};
    blank.child = rider->child;
    blank.sibling = rider->sibling;
}

Action* VortalkTwoAction() {
    static Action* run = stand_in::Held(Ev0017PlaneModel(), 45);
    return run;
}

TexList* VortalkTwoTexlist() { return ProgramTexlist("EV_VT2BEFORE_WITH_ZIBEX"); }

Action* VortalkTwoLandingAction() {
    static Action* run = stand_in::Held(Ev0017PlaneModel(), 30);
    return run;
}

TexList* VortalkTwoLandingTexlist() {
    // Static, so the pointer stays good for a pack list that keeps it.
    static TexList landing;
    return &landing;
}

void EngineNoteAsThePathRunsOut(Task* plane, int32_t slot) {
    SetEventSoundParamA(slot, 100, 1);
    EV_Wait(1);
    SetEventSoundParamA(slot, 125, 39);
    // The rise to 125 is given 39 frames, but the held note waits for the path itself to run out.
    EV_WaitPathQueue(plane);
    SetEventSoundParamA(slot, 110, 1);
    SetEventSoundParamC(slot, -2440, 1);
    EV_Wait(1);
}

Task* OpenThePickUpAtCindrel() {
    constexpr int32_t kSoundSet = 78, kSoundSlots = 4;
    SetCindrelFog(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    InitEventSoundSlots(kSoundSlots);
    LoadSoundBank(kSoundSet);
    return EV_CreateScreenFade(1.0e-32f, 0.0f, 0.0f, 0.0f, 0.0f);
}

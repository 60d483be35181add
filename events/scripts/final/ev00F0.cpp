// The wreck of the aeroplane.
#include "events/scripts/final/ev00F0.h"

#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a slow camera move in on a wreck model and then a blackout, with the work record's fade
// reference shared between play and clean-up. Play mode clears that record first, sets up sound,
// camera and model, then runs the fade; clean-up mode releases them and gives control back. The
// packs must be bound before play, since the model's texture list is read from the first row.
Ev00F0Work Ev00F0;

namespace {

constexpr int32_t kSoundSet = 113, kSoundSlots = 2, kMusic = 40;
constexpr uint8_t Lin = EventCurve::Linear;

TexPackTableEntry Packs[2];

void TheWreck() {
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    EV_StopPlayer(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    SetMusic(kMusic);
    EV_CreateModelSlotB(1226.0f, 99.0f, -904.66f, 0x1000, 0xD000, 0x0400, 1.0f, 1.0f, 1.0f, CrashedPlaneModel(),
                        Packs[0].list, kEv00F0WreckSlot);
    EV_Wait(1);
    GubShot(Lin, 0, 1159.26f, 108.24f, -944.17f, 1024, 40704, 0);
    EV_Wait(120);
    EV_CameraMoveA(Lin, 60, 1209.64f, 95.4f, -904.302f);
    EV_Wait(60);
    // No wait follows, so this 60-frame creep runs on under the blackout: when it ends, the fade
    // stands at 60/90, two thirds black.
    EV_CameraMoveA(Lin, 60, 1210.32f, 95.497f, -903.581f);
}

// Slower than the creature's: black over 90 frames, the two sounds the
// other way round.
void Blackout() {
    Ev00F0.fade = EV_CreateScreenFade(1.0f / 90.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(80);
    PlayEventSoundOneShot(kBlackoutSoundA, 0, 0, 0);
    // 80 + 20 = 100 frames, ten more than the fade needs, so the picture is fully black before the
    // step is reversed for one frame.
    EV_Wait(20);
    PlayEventSoundOneShot(kBlackoutSoundB, 0, 0, 0);
    FadeStep(Ev00F0.fade, -1.0f);
    EV_Wait(1);
    FadeStep(Ev00F0.fade, 1.0f);
    EV_Wait(60);
    FreeTaskRef(Ev00F0.fade);
    EV_DeleteModelSlot(kEv00F0WreckSlot);
}

// Releases the wreck and the fade again although Blackout ends by doing so, which covers a play
// stopped before that point.
void CleanUp() {
    EV_DeleteModelSlot(kEv00F0WreckSlot);
    FreeTaskRef(Ev00F0.fade);
    EV_StopPlayer(0);
    FreeEventSoundSlots();
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00F0Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00F0);
        TheWreck();
        Blackout();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00F0Header = {Ev00F0Main, Packs};

void BindEv00F0() {
    Packs[0] = {"VK2CRASH", FinalStoryPackList("VK2CRASH")};
    Packs[1] = {nullptr, nullptr};
}

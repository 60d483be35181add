// Gub comes out of a white light in the past.
#include "events/scripts/gub/ev00DB.h"

#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/white_light.h"

// Plays a two-line scene for one character. The setting and both camera shots run in a single
// function that waits between its steps, and the clean-up is handed to EndWhiteLightScene; the
// main function picks between the two by mode. The hum started in sound slot 0 runs under the
// first shot and is stopped before the first line is spoken.
Ev00DBWork Ev00DB;

constexpr EventMessageTable<2> Ev00DBLines = EnglishInEverySlot<2>({
    "\x07"
    "Huh? Where am I?", // 0 Gub, voice 1350
    "\x07"
    "Froggy! Froggy!", // 1 Gub, voice 1351
});
static_assert(Ev00DBLines.AllCentred());

namespace {

constexpr int32_t kSoundSlots = 1, kHum = 760, kLongSound = 1800, kFirstVoice = 1350, kGubStands = 23;
constexpr auto Ease = EventCurve::Cosine;

// Just the closing null pair, as the scene lists no texture pack of its own.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Gub() {
    return GubPlayer();
}
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(0, Ev00DBLines.Line(static_cast<std::size_t>(line)));
}

void OutOfTheLight() {
    InitEventSoundSlots(kSoundSlots);
    StartGubScene(-1, 0);
    StartEventSound(0, kHum, kLongSound);
    EV_SetPosition(Gub(), kEv00DBGubX, kEv00DBGubY, kEv00DBGubZ);
    EV_SetAngle(Gub(), 0, 0x8917, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Gub());
    EV_QueueAction(Gub(), GubLibraryAction(kGubStands), GubTexlist(), 1.0f, kControlMotionLoop, 8);
    GubShot(Ease, 0, -3.0f, -32.4f, 1378.4f, 0xFD00, 0x88DC, 0);
    EV_CameraMoveA(Ease, 100, -3.4f, -32.2f, 1376.5f);
    EV_StartWhiteFlashHold(0, 30, 60);
    EV_Wait(10);
    SetEventSoundParamA(0, -120, 120);
    EV_Wait(80);
    StopEventSound(0);
    Speak(0);
    EV_Wait(30);
    GubShot(Ease, 0, 7.4f, -36.9f, 1351.2f, 0x0300, 0xFFDC, 0);
    EV_CameraMoveA(Ease, 60, 13.7f, -37.5f, 1426.9f);
    Speak(1);
    EV_Wait(70);
    EV_MsgClose();
}

} // namespace

void Ev00DBMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00DB);
        OutOfTheLight();
    } else if (mode == EventMode::CleanUp) {
        EndWhiteLightScene();
    }
}

const EventHeader Ev00DBHeader = {Ev00DBMain, Packs};

// Graxol before the creature.
#include "events/scripts/final/ev00F2.h"

#include <cstddef>

#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/final/murko_driver.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs a scripted scene as three timed steps in a row: the pod's first glide, a second glide under
// two spoken lines, and the cut to the creature with the last line and the blackout. Moves and
// shots run on while the script waits, so the waits set how they overlap. The driver and fade
// references sit in the shared work record, where clean-up mode finds them.
Ev00F2Work Ev00F2;

// The prefix is a separate literal because a hex escape takes in every hex digit after it: joined
// to "But" or "Every", it would swallow the B or the E. The order of the lines must follow the
// voice numbers.
constexpr EventMessageTable<4> Ev00F2Lines = EnglishInEverySlot<4>({
    "\x07" "Zibex... how I loathe that name!",          // 0 Graxol, voice 1392
    "\x07" "Every time, he gets in my way!",            // 1 Graxol, voice 1393
    "\x07" "But not this time. My plan cannot fail!",   // 2 Graxol, voice 1394
    "\x07" "Murko! Awaken!",                            // 3 Graxol, voice 1395
});
static_assert(Ev00F2Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 113, kSoundSlots = 3, kMusic = 33;
constexpr int32_t kPodHum = 1336, kSwell = 1335, kSoundFrames = 1800;
constexpr int32_t kFirstVoice = 1392;
constexpr int32_t kCloseAngle = 0x11C7;
constexpr uint8_t Lin = EventCurve::Linear, Ease = EventCurve::Cosine;
constexpr auto Shot = GubShot;

TexPackTableEntry Packs[4];

// One index picks both voice and text, so they cannot drift apart: Speak(3) plays 1392 + 3 = 1395
// and shows the fourth line.
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00F2Lines.Line(static_cast<std::size_t>(line)));
}

// Beats 1 and 2: the pod over the shore, the creature far ahead.
void ThePodSetsOff() {
    OpenWithSoundSet(kSoundSet, kSoundSlots);
    EV_CreateHoverPod(kEv00F2PodX, kEv00F2PodY, kEv00F2PodZ, 0xFBCF, 0xE89E, 0xFCBB);
    EV_Wait(2);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    CreateMurkoDriver(Ev00F2.driver, kEv00F2CreatureX, kEv00F2CreatureY, kEv00F2CreatureZ, 0);
    EV_Wait(2);
    SetMusic(kMusic);
    Shot(Lin, 0, -970.2f, 50.55f, -179.28f, 58880, 45056, 0);
    EV_Wait(2);
    StartEventSound(0, kPodHum, kSoundFrames);
    // Outlasts this step: 3 + 100 = 103 of its 210 frames have gone by when the first line is
    // spoken.
    EV_MoveHoverPodNoBob(-1025.64f, 18.34f, -223.17f, 210);
    EV_Wait(3);
    Shot(Lin, 200, -1000.0f, 44.0f, -196.0f, 60416, 45056, 0);
    EV_Wait(100);
}

// Beats 3 to 5: his curses, the pod gliding past once more.
void HeCursesZibex() {
    Speak(0);
    EV_Wait(40);
    EV_MsgFadeOut();
    EV_Wait(52);
    // Back at its start on its next frame.
    EV_MoveHoverPodNoBob(kEv00F2PodX, kEv00F2PodY, kEv00F2PodZ, 0);
    // Gives the jump back to the start its frame before the cut and before the next move order
    // replaces it.
    EV_Wait(1);
    Shot(Lin, 0, -927.35f, 37.377f, -160.703f, 58624, 45056, 0);
    EV_MoveHoverPodNoBob(-1025.64f, 20.34f, -223.17f, 300);
    EV_Wait(2);
    Shot(Lin, 300, -990.0f, 34.0f, -192.0f, 58624, 45568, 0);
    EV_Wait(40);
    Speak(1);
    EV_Wait(80);
    EV_MsgFadeOut();
    EV_Wait(20);
    Speak(2);
    EV_WaitVoiceEnd();
    EV_MsgFadeOut();
    EV_Wait(4);
}

// Beats 6 and 7: on to the creature, swelling and shrinking; he calls it.
void BeforeTheCreature() {
    StartEventSound(1, kSwell, kSoundFrames);
    Shot(Lin, 0, -1032.18f, 38.3f, -215.87f, 58624, 12800, 0);
    EV_CameraMoveA(Ease, 120, -1102.2f, 47.47f, -240.93f);
    // The camera move takes 120 of these 195 frames; the shot then holds still for the other 75.
    EV_Wait(195);
    EV_SetHoverPodMode(HoverPodMode::Still);
    StopEventSound(0);
    StopEventSound(1);
    Shot(Lin, 0, -1037.21f, 38.02f, -228.94f, 60928, 44800, 0);
    EV_CameraPerspective(Ease, 30, kCloseAngle);
    Speak(3);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    // The fade goes into the work record, so CleanUp can free it.
    CreatureBlackout(Ev00F2.fade);
}

void CleanUp() {
    FreeEventSoundSlots();
    // The jet is switched off while the pod still exists; the pod itself is freed further down.
    EV_SetHoverPodJet(HoverPodJet::None);
    EV_StopPlayer(0);
    FreeTaskRef(Ev00F2.fade);
    EV_FreeHoverPod();
    DestroyMurkoDriver(Ev00F2.driver);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00F2Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00F2);
        ThePodSetsOff();
        HeCursesZibex();
        BeforeTheCreature();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00F2Header = {Ev00F2Main, Packs};

void BindEv00F2() {
    // Fills rows 0 to 2 and leaves row 3 for the null row that closes the list. A fourth name
    // would need a larger array and the closing row moved, or that row would overwrite it.
    for (int i = 0; const char* name : {"EV_GRAXMOBLE0", "EV_MURKO0_MANJU", "MURKO_SURFACE"}) {
        Packs[i++] = {name, ProgramTexlist(name)};
    }
    Packs[3] = {nullptr, nullptr};
}

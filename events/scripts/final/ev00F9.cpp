// Torvy wakes Zibex.
#include "events/scripts/final/ev00F9.h"

#include <cstddef>

#include "characters/torvy/torvy.h"
#include "core/bind/program_data.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"

// Plays the waking of Zibex: a white screen clears over a rocking camera, a flash covers the
// change to a steadier view, and a longer talk with Torvy follows. Ev00F9Main runs the three
// groups of beats in order, and each builds on the one before, since Torvy and the hum made in the
// first are used up to the end of the third. The two fades are kept in Ev00F9 so that CleanUp can
// free them after a full run or a skip.
Ev00F9Work Ev00F9;

// The control byte is kept apart from the words since a hex escape swallows the hex digits after
// it: with "Brakklod" it would become \x07B.
constexpr EventMessageTable<8> Ev00F9Lines = EnglishInEverySlot<8>({
    "\x07" "Zibex! Wake up!",                                   // 0 Torvy, voice 1451
    "\x07" "Ugh... guess I dozed off.",                         // 1 Zibex, voice 1452
    "\x07" "Phew, you're all right!",                           // 2 Torvy, voice 1453
    "\x07" "You just blacked out for a while.",                 // 3 Torvy, voice 1455
    "\x07" "Brakklod has already gone on ahead.",               // 4 Torvy, voice 1454
    "\x07" "We have to go after the last gem!",                 // 5 Torvy, voice 1456
    "\x07" "Okay. Lead the way!",                               // 6 Zibex, voice 1457
    "\x07" "It should still be aboard the aeroplane!",         // 7 Torvy, voice 1458
});
static_assert(Ev00F9Lines.AllCentred());

namespace {

constexpr int32_t kSoundSlots = 1, kHum = 760, kSoundFrames = 1800;
// Lines 3 and 4 take each other's voices.
constexpr int32_t kVoices[8] = {1451, 1452, 1453, 1455, 1454, 1456, 1457, 1458};
constexpr int32_t kZibexLies = 1, kTorvyKneels = 79;
// Lens angles with 65536 to a full turn: 0x3111 is 12561, and 12561 / 65536 x 360 gives 69
// degrees; 0x6AAB gives 150.
constexpr int32_t kWide69 = 0x3111, kFlash150 = 0x6AAB;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear, Ease = EventCurve::Cosine;
constexpr auto Shot = GubShot;

TexPackTableEntry Packs[2];

Task* Zibex() { return ZibexInScene(); }
Task* Torvy() { return EV_GetPlayer(kEv00F9TorvySlot); }
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kVoices[line]);
    EV_MsgShow(Ev00F9Lines.Line(static_cast<std::size_t>(line)));
}
// Leaves a frame between asking for a voice and waiting for it to end.
void WaitVoice() {
    EV_Wait(1);
    EV_WaitVoiceEnd();
}
// The same constants serve the opening and the clean-up, so he ends where he began even when the
// scene is skipped.
void PlaceZibex() {
    EV_SetPosition(Zibex(), kEv00F9ZibexX, kEv00F9ZibexY, kEv00F9ZibexZ);
    EV_SetAngle(Zibex(), kEv00F9ZibexAngles[0], kEv00F9ZibexAngles[1], kEv00F9ZibexAngles[2]);
}
void ZibexLies(uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexLies), ZibexSceneTexlist(), 1.0f, kLoop, blend);
}

// Beats 1 to 4: out of the white, Torvy calling him; the picture rocks.
void OutOfTheWhite() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    InitEventSoundSlots(kSoundSlots);
    EV_CameraPerspective(Ease, 1, kWide69);
    Ev00F9.white = EV_CreateScreenFade(1.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    StartEventSound(0, kHum, kSoundFrames);
    SetEventSoundParamA(0, -120, 120);
    PlaceZibex();
    EV_StopPlayer(0);
    ZibexLies(0);
    EV_LookAlong(Zibex(), -45.22f, -260.0f, 2632.0f);
    // Torvy is not made yet: nothing looks.
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 6.0f, 0.0f);
    EV_CreatePlayer(kEv00F9TorvySlot, TorvyMain, kEv00F9TorvyX, kEv00F9TorvyY, kEv00F9TorvyZ, kEv00F9TorvyAngles[0],
                    kEv00F9TorvyAngles[1], kEv00F9TorvyAngles[2]);
    EV_StopPlayer(kEv00F9TorvySlot);
    // Torvy gets one frame after his creation before his first motion is queued.
    EV_Wait(1);
    EV_QueueAction(Torvy(), TorvyLibraryAction(kTorvyKneels), Packs[0].list, 0.7f, kLoop, 0);
    Speak(0);
    EV_Wait(10);
    // Takes 120 steps to clear, longer than the 50 and 30 frames waited in this beat, so the white
    // is still thinning as the next one starts.
    FadeStep(Ev00F9.white, -1.0f / 120.0f);
    Shot(Ease, 0, -47.595f, -261.857f, 2635.34f, 6912, 64768, 5632);
    // Place and angles are moved apart. The place takes one glide of 100 frames, while the third
    // angle swings in three parts of 50 + 30 + 20 = 100: from 5632 to 61952, which is -3584 round
    // the turn, then to 3840 and 2048.
    EV_CameraMoveA(Ease, 100, -47.363f, -259.4f, 2632.2f);
    EV_CameraMoveB(Lin, 50, 6912, 64768, 61952);
    EV_Wait(50);
    EV_CameraMoveB(Lin, 30, 6912, 64768, 3840);
    EV_Wait(30);
    EV_CameraMoveB(Lin, 20, 6912, 64768, 2048);
    EV_MsgClose();
}

// Beats 5 to 7: he comes to; the flash clears.
void HeComesTo() {
    EV_LookOff(Zibex());
    EV_SetFaceAnim(Zibex(), "BA");
    Speak(1);
    // These 20 frames let the last swing of the camera, started at the end of the previous beat,
    // run out.
    EV_Wait(20);
    NewFace(Zibex(), "AEAAD");
    EV_Wait(1);
    NewFace(Torvy(), "NNNNNNNN");
    EV_WaitVoiceEnd();
    // The lens jumps to 150 degrees as the flash comes up, then narrows to 69 over 80 frames,
    // inside the 83 waited below.
    EV_CameraPerspective(Ease, 1, kFlash150);
    Ev00F9.flash = EV_CreateScreenFade(0.5f, 0.01f, 1.0f, 1.0f, 1.0f);
    EV_Wait(1);
    // A step of 0 holds the flash where it stands before the fall of 1/90 a step is set, so it
    // climbs no further over the camera cut.
    FadeStep(Ev00F9.flash, 0.0f);
    Shot(Ease, 0, -45.99f, -259.466f, 2633.88f, 768, 34304, 256);
    EV_CameraPerspective(Lin, 80, kWide69);
    FadeStep(Ev00F9.flash, -1.0f / 90.0f);
    EV_Wait(83);
    NewFace(Torvy(), "PG");
    Speak(2);
    WaitVoice();
    EV_Wait(20);
}

// Beats 8 to 12: Brakklod gone, the last gem; off to the aeroplane.
void TheLastGem() {
    // Empties what is queued so that the lying loop starts afresh, with no blend from the old
    // pose, under the new shot.
    EV_ClearMotionQueue(Zibex());
    ZibexLies(0);
    Shot(Ease, 0, -50.6f, -263.5f, 2648.36f, 4352, 64000, 768);
    Shot(Lin, 180, -54.8f, -250.1f, 2649.6f, 64256, 59648, 768);
    NewFace(Torvy(), "ECD");
    Speak(3);
    EV_Wait(20);
    // He looks one way, across and back: the target's x goes from -51 to -37 and returns, over 30
    // frames in all.
    EV_LookAlong(Zibex(), -51.0f, -260.0f, 2641.0f);
    EV_Wait(5);
    EV_LookAlong(Zibex(), -37.0f, -260.0f, 2642.0f);
    EV_Wait(15);
    EV_LookAlong(Zibex(), -51.0f, -260.0f, 2641.0f);
    EV_Wait(10);
    // Blends back into the lying loop over 8 as the look is let go, which eases him out of the
    // turned pose.
    ZibexLies(8);
    EV_LookOff(Zibex());
    EV_WaitVoiceEnd();
    EV_Wait(20);
    NewFace(Torvy(), "ECD");
    Speak(4);
    EV_Wait(50);
    EV_ClearFaceAnim(Torvy());
    Shot(Ease, 0, -55.57f, -260.4f, 2623.68f, 1280, 42752, 768);
    Shot(Ease, 250, -57.3f, -260.18f, 2626.1f, 1280, 44032, 1792);
    NewFace(Torvy(), "CEF");
    Speak(5);
    WaitVoice();
    EV_ClearFaceAnim(Torvy());
    ZibexPlaysMotion(ZibexEventMotionF, 0.5f, kLoop, 12);
    Speak(6);
    WaitVoice();
    NewFace(Torvy(), "CDP");
    Speak(7);
    EV_Wait(20);
    EV_QueueAction(Torvy(), TorvyEventMotionF.get(), Packs[0].list, 1.0f, kOnce, 0);
    // Waits in the queue behind the single run above, then loops to the end of the scene.
    EV_QueueAction(Torvy(), TorvyEventMotionG.get(), Packs[0].list, 1.0f, kLoop, 0);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    StopEventSound(0);
}

// The only place that frees the fades and takes Torvy away; the beats themselves leave both
// standing.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    PlaceZibex();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00F9TorvySlot);
    FreeTaskRef(Ev00F9.white);
    FreeTaskRef(Ev00F9.flash);
    FreeEventSoundSlots();
}

} // namespace

void Ev00F9Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00F9);
        OutOfTheWhite();
        HeComesTo();
        TheLastGem();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00F9Header = {Ev00F9Main, Packs};

// Fills the table that the header points at and from which Torvy's motions take their texture
// list, so it has to run before Play.
void BindEv00F9() {
    Packs[0] = {"FENNO", ProgramTexlist("FENNO")};
    Packs[1] = {nullptr, nullptr};
}

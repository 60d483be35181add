// Gub finds his frog; it hides under a car.
#include "events/scripts/gub/ev00D2.h"

#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/sound/music.h"

Ev00D2Work Ev00D2;

constexpr EventMessageTable<3> Ev00D2Lines = EnglishInEverySlot<3>({
    "\x07"
    "There you are, froggy!", // 0 Gub, voice 1326
    "\x07"
    "Hey, don't run away!", // 1 Gub, voice 1327
    "\x07"
    "What are you doing\nunder that car?", // 2 Gub, voice 1328
});
static_assert(Ev00D2Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 87, kSoundSlots = 1, kMusic = 76, kFirstVoice = 1326, kHop = 1334;
constexpr int32_t kGubStands = 23, kGubWalks = 16;
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[2];

Task* Gub() {
    return GubPlayer();
}
void GubPlaysLibrary(int32_t entry, uint8_t blend) {
    EV_QueueAction(Gub(), GubLibraryAction(entry), GubTexlist(), 1.0f, kLoop, blend);
}
void FrogPlays(char letter) {
    EV_QueueAction(Ev00D2.frog, RecordOf(GubFrogSceneRecords.frog, letter), Packs[0].list, 1.0f, kLoop, 0);
}
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00D2Lines.Line(static_cast<std::size_t>(line)));
}
void Hop() {
    PlayEventSoundOneShot(kHop, 0, 0, 0);
}

// The setting and beats 1 to 5: Gub stands on the street and spots the frog,
// which hops away.
void TheFrogHopsAway() {
    StartGubScene(kSoundSet, kSoundSlots);
    SetMusic(kMusic);
    EV_SetPosition(Gub(), 485.0f, 0.0f, 884.9f);
    EV_SetAngle(Gub(), 0, 0xD745, 0);
    EV_ClearMotionQueue(Gub());
    GubPlaysLibrary(kGubStands, 32);
    GubShot(Lin, 0, 464.0f, 15.1f, 886.1f, 0xFF19, 0xC0C4, 0);
    GubShot(Lin, 10, 469.0f, 15.0f, 885.9f, 0xFF19, 0xC0C4, 0);
    EV_Wait(15);
    EV_CreateEffect(Ev00D2.frog.Into(), 431.6f, 1.5f, 926.7f, 0, 0x6585, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Ev00D2.frog, 0);
    EV_ClearMotionQueue(Ev00D2.frog);
    FrogPlays('A');
    GubShot(Lin, 0, kEv00D2FrogShotX, kEv00D2FrogShotY, kEv00D2FrogShotZ, kEv00D2FrogShotPitch,
            kEv00D2FrogShotYaw, 0);
    EV_Wait(10);
    EV_CameraMoveA(Lin, 30, 449.7f, 7.2f, 908.5f);
    EV_Wait(40);
    FrogPlays('B');
    EV_Wait(50);
    Hop();
    EV_SetMoveObj(Ev00D2.frog, 431.6f, 1.5f, 926.7f, 344.7f, 1.5f, 994.2f, 300);
    for (int k = 0; k < 3; ++k) {
        EV_Wait(30);
        Hop();
    }
    EV_Wait(20);
}

// Beats 6 to 11: Gub calls after it and follows it to the car.
void GubFollows() {
    GubShot(Lin, 0, 469.2f, 15.1f, 882.5f, 0xFC19, 0xB6C4, 0);
    Speak(0);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_ClearMoveObj(Ev00D2.frog);
    FreeTaskRef(Ev00D2.frog);
    EV_MoveOff(Gub());
    EV_ClearMotionQueue(Gub());
    GubPlaysLibrary(kGubWalks, 20);
    EV_Wait(2);
    EV_MoveToPointEx(Gub(), 369.6f, 0.0f, 1003.5f, 0.5f, 0.06f);
    EV_Wait(10);
    GubShot(Lin, 80, 469.2f, 15.1f, 882.5f, 0xFC19, 0x5DC4, 0); // turning after Gub
    EV_Wait(160);
    GubPlaysLibrary(kGubStands, 0);
    EV_Wait(13);
    GubShot(Lin, 0, 409.1f, 39.9f, 960.9f, 0xE952, 0x5D33, 0);
    EV_SetPosition(Gub(), kEv00D2EndX, kEv00D2EndY, kEv00D2EndZ);
    EV_SetAngle(Gub(), 0, 0x7146, 0);
    EV_Wait(1);
    EV_PlayVoiceAfter(kFirstVoice + 1);
    EV_MsgShowTimed(0, Ev00D2Lines.Line(1));
    EV_QueueAction(Gub(), RecordOf(GubFrogSceneRecords.gub, 'I'), GubTexlist(), 0.5f, kLoop, 30);
    EV_Wait(1);
    GubShot(Lin, 100, 409.3f, 58.7f, 915.9f, 0xE3D3, 0x621F, 0);
    EV_Wait(30);
    EV_PlayVoiceAfter(kFirstVoice + 2);
    EV_MsgShowTimed(0, Ev00D2Lines.Line(2));
    EV_Wait(10);
    GubPlaysLibrary(kGubStands, 32);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(1);
}

void CleanUp() {
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    FreeTaskRef(Ev00D2.frog);
    // Skipped during his walk to the car, Gub's stopping step still turns
    // him in the pass the clean-up waits: he is put down after it, so he
    // faces the same way played or skipped.
    EV_Wait(1);
    EV_SetPosition(Gub(), kEv00D2EndX, kEv00D2EndY, kEv00D2EndZ);
    EV_SetAngle(Gub(), 0, kEv00D2EndFacing, 0);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00D2Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00D2);
        TheFrogHopsAway();
        GubFollows();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00D2Header = {Ev00D2Main, Packs};

void BindEv00D2() {
    BindFrogPackList(Packs);
}

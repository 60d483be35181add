// The frog leaps free of Torvy, over Gub.
#include "events/scripts/gub/ev00D3.h"

#include "characters/torvy/torvy.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/frog_leap.h"
#include "objects/common/object_helpers.h"
#include "platform/sound/music.h"

// Plays Gub's meeting with Torvy as a chain of timed beats, called in order by Ev00D3Main in Play
// mode. TheCast makes Torvy in a player slot and the frog as a task in Ev00D3; the later beats
// reach them through Torvy() and Frog() and depend on where they were left. Sounds, face and
// camera follow started in one beat may be ended in another. CleanUp removes both actors, ends
// sound and rumble and puts Gub at his end place. BindEv00D3 must have filled Packs first, as the
// actions take their textures from it.
Ev00D3Work Ev00D3;

// A line's index is also its step from kFirstVoice, in Speak and where beats add it by hand, so
// texts and voices have to keep the same order.
constexpr EventMessageTable<6> Ev00D3Lines = EnglishInEverySlot<6>({
    "\x07"
    "Hey! You've got\nmy buddy!", // 0 Gub, voice 1329
    "\x07"
    "Waaaaaaaaah!", // 1 Gub, voice 1330
    "\x07"
    "Hnngh... nngh...!", // 2 Gub, voice 1331
    "\x07"
    "I'm so glad I found you!", // 3 Gub, voice 1332
    "\x07"
    "Whoa!", // 4 Gub, voice 1333
    "\x07"
    "Now what am I gonna do?", // 5 Gub, voice 1334
});
static_assert(Ev00D3Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 88, kSoundSlots = 5, kMusic = 90, kFirstVoice = 1329;
constexpr int32_t kRunning = 1333, kGasp = 1334, kLongSound = 1800;
constexpr int32_t kGubRuns = 16, kGubStands = 23, kGubPants = 24;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
// Torvy and the frog are both made here, and Torvy's later moves are reckoned from it, so changing
// it shifts them together.
constexpr Vec3 kTorvyAt = {29.1f, 72.0f, 177.3f};

TexPackTableEntry Packs[3];

Task* Gub() {
    return GubPlayer();
}
// Looked up by slot at each call, so no pointer is kept that could outlast him.
Task* Torvy() {
    return EV_GetPlayer(kEv00D3TorvySlot);
}
Task* Frog() {
    return Ev00D3.frog;
}
// This index and the one in FrogList rely on the order in which BindEv00D3 fills Packs.
TexList* FennoList() {
    return Packs[0].list;
}
TexList* FrogList() {
    return Packs[1].list;
}

void GubPlaysLibrary(int32_t entry) {
    EV_QueueAction(Gub(), GubLibraryAction(entry), GubTexlist(), 1.0f, kLoop, 0);
}
void GubPlays(char letter, uint8_t mode) {
    EV_QueueAction(Gub(), RecordOf(GubFrogSceneRecords.gub, letter), GubTexlist(), 1.0f, mode, 0);
}
void TorvyPlays(char letter, uint8_t blend) {
    EV_QueueAction(Torvy(), RecordOf(GubFrogSceneRecords.torvy, letter), FennoList(), 1.0f, kLoop, blend);
}
void FrogPlays(char letter, float speed) {
    EV_QueueAction(Frog(), RecordOf(GubFrogSceneRecords.frog, letter), FrogList(), speed, kLoop, 0);
}
// The tailed frog's hop, played by the plain frog with its own textures.
void FrogHops(float speed) {
    EV_QueueAction(Frog(), RecordOf(GubFrogSceneRecords.tailedFrog, 'B'), FrogList(), speed, kLoop, 0);
}
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00D3Lines.Line(static_cast<std::size_t>(line)));
}

// The setting: Gub panting on the way down, Torvy ahead with the frog.
void TheCast() {
    EV_StopPlayer(0);
    StartGubScene(kSoundSet, kSoundSlots);
    SetMusic(kMusic);
    EV_SetPosition(Gub(), -65.6f, 45.9f, 526.0f);
    EV_SetAngle(Gub(), 0x0553, 0x815F, 0xF992);
    EV_Wait(1);
    EV_ClearMotionQueue(Gub());
    GubPlaysLibrary(kGubPants);
    EV_CreatePlayer(kEv00D3TorvySlot, TorvyMain, kTorvyAt.x, kTorvyAt.y, kTorvyAt.z, 0, 0x0400, 0);
    // The new player gets one frame before his motion queue is emptied and filled; the frog is
    // treated the same way below.
    EV_Wait(1);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays('A', 0);
    EV_CreateObjectFunc(Ev00D3.frog.Into(), EV_CreateJoinedActorD, kTorvyAt.x, kTorvyAt.y, kTorvyAt.z, 0,
                        0x3205, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Frog(), 0);
    EV_ClearMotionQueue(Frog());
    FrogPlays('C', 1.0f);
}

// Beats 1 to 5: Gub runs up and sees his friend in Torvy's hands.
void GubRunsUp() {
    GubShot(Ease, 0, -85.1f, 56.0f, 557.1f, 0xFE00, 0xE800, 0);
    EV_CameraFollowTask(Gub());
    // Goes on through the bump and is stopped in TorvyHoldsTheFrog, or by CleanUp when the scene
    // is skipped.
    StartEventSound(0, kRunning, kLongSound);
    EV_MoveToPointEx(Gub(), -11.6f, 50.0f, 395.1f, 0.8f, 0.0f);
    EV_WaitMoveEnd(Gub());
    EV_ClearMotionQueue(Gub());
    GubPlaysLibrary(kGubStands);
    EV_CameraFollowOff();
    EV_Wait(60);
    GubShot(Lin, 0, -15.3f, 100.8f, 375.8f, 0xFB00, 0xF700, 0);
    EV_CameraMoveA(Ease, 60, 25.7f, 77.9f, 193.3f);
    EV_Wait(60);
    EV_PlayVoiceAfter(kFirstVoice);
    EV_MsgShowTimed(90, Ev00D3Lines.Line(0));
    EV_MsgClose();
    GubShot(Lin, 0, 30.1f, 79.4f, 159.3f, 0xFB00, 0x7D00, 0);
    EV_CameraPerspective(Ease, 1, 5461);
    GubPlaysLibrary(kGubRuns);
    EV_MoveToPointEx(Gub(), 23.6f, 72.9f, 202.4f, 0.9f, 1.0f);
    // Unlike the first run, this one is not waited out: the next beat starts after 35 frames,
    // wherever Gub is.
    EV_Wait(35);
}

// Beat 6: Gub runs into Torvy; the camera on him shakes.
void TheBump() {
    StartRumbleTimed(0, 10);
    EV_CameraFollowTask(Gub());
    GubShot(Lin, 0, -5.3f, 84.3f, 354.3f, 0xFE00, 0xF600, 0x0200);
    // The yaw is held, so only the pitch and the roll, the two numbers in the tables, shake.
    constexpr int32_t kYaw = 0xF600;
    EV_Wait(5);
    constexpr int32_t kFirst[8][2] = {{0xF900, 0xFF00}, {0xFD00, 0xFE00}, {0xFA00, 0xFF00}, {0xFD00, 0},
                                      {0xFA00, 0x0100}, {0xFE00, 0x0200}, {0xF900, 0x0100}, {0xFD00, 0}};
    for (const auto& m : kFirst) {
        // A move of 6 frames is replaced after 5, which keeps the camera from settling between
        // swings.
        EV_CameraMoveB(Ease, 6, m[0], kYaw, m[1]);
        EV_Wait(5);
    }
    // The same four pairs that end kFirst, so the cycles carry on its rhythm without a break.
    constexpr int32_t kCycle[4][2] = {{0xFA00, 0x0100}, {0xFE00, 0x0200}, {0xF900, 0x0100}, {0xFD00, 0}};
    for (int cycle = 0; cycle < 4; ++cycle) {
        for (int k = 0; k < 4; ++k) {
            // The sixteenth move differs: it ends at pitch 0xFB00 with no roll, so that the shake
            // leaves the camera upright.
            const bool last = cycle == 3 && k == 3;
            EV_CameraMoveB(Ease, 5, last ? 0xFB00 : kCycle[k][0], kYaw, last ? 0 : kCycle[k][1]);
            // In the second cycle the first move gives way to the second at once.
            if (!(cycle == 1 && k == 0)) EV_Wait(3);
        }
    }
    EV_CameraFollowOff();
    EV_Wait(3);
}

// Beats 7 to 14: Torvy rises with the frog and backs off; Gub is glad.
void TorvyHoldsTheFrog() {
    EV_CameraPerspective(Ease, 1, 12743);
    EV_Wait(1);
    GubShot(Lin, 0, 30.1f, 79.4f, 159.3f, 0xFB00, 0x7D00, 0);
    EV_SetFaceAnim(Torvy(), kEv00D3TorvyFace);
    EV_Wait(23);
    StopEventSound(0);
    GubPlays('J', kOnce);
    // Waits in the queue behind 'J', which plays once, and then loops.
    GubPlays('I', kLoop);
    Speak(1);
    EV_Wait(42);
    PlayEventSoundOneShot(kGasp, 0, 0, 0);
    EV_MsgClose();
    EV_CameraMoveB(Ease, 4, 0xF900, 0x7D00, 0);
    EV_Wait(3);
    // Tied to Torvy without an offset for 200 frames, the frog goes along with his moves, which
    // are set on him alone.
    EV_SetMoveObjFollow(Frog(), 0.0f, 0.0f, 0.0f, 200, Torvy());
    EV_SetMoveObj(Torvy(), kTorvyAt.x, kTorvyAt.y, kTorvyAt.z, kTorvyAt.x, 78.0f, kTorvyAt.z, 25);
    EV_CameraMoveB(Ease, 4, 0xFB00, 0x7D00, 0);
    EV_MsgShow(Ev00D3Lines.Line(2));
    EV_PlayVoiceAfter(kFirstVoice + 2);
    EV_Wait(2);
    GubShot(Lin, 0, -2.3f, 85.7f, 210.4f, 0xF500, 0xD000, 0);
    EV_CameraMoveB(Ease, 40, 0xF500, 0xD300, 0);
    TorvyPlays('B', 0);
    EV_QueueAction(Frog(), RecordOf(GubFrogSceneRecords.frog, 'D'), FrogList(), 1.0f, kLoop, 0);
    // Replaces the rise after 2 of its 25 frames and takes him back from z 177.3 to 167.7. Its 60
    // frames are over before the waits of 33 and 30 are, when he returns to action 'A'.
    EV_SetMoveObj(Torvy(), kTorvyAt.x, kTorvyAt.y, kTorvyAt.z, kTorvyAt.x, kTorvyAt.y, 167.7f, 60);
    EV_Wait(33);
    EV_MsgClose();
    EV_Wait(30);
    TorvyPlays('A', 0);
    FrogPlays('C', 1.0f);
    GubShot(Lin, 0, 26.6f, 76.4f, 183.4f, 0xF000, 0x7A00, 0);
    EV_CameraMoveB(Lin, 100, 0x0700, 0x7A00, 0);
    EV_Wait(60);
    Speak(3);
    EV_Wait(58);
    EV_MsgClose();
    GubShot(Lin, 0, 29.9f, 78.8f, 175.9f, 0x0700, 0x0400, 0);
    EV_CameraMoveB(Ease, 60, 0xF000, 0x0400, 0);
    Speak(4);
    EV_Wait(70);
}

// Beats 15 to 25: the frog leaps free over Gub and hops far off.
void TheFrogLeapsFree() {
    GubShot(Lin, 0, 7.0f, 79.9f, 170.0f, 0, 0xAE00, 0);
    EV_ClearMotionQueue(Frog());
    EV_ClearMotionQueue(Torvy());
    EV_QueueAction(Torvy(), RecordOf(GubFrogSceneRecords.torvy, 'C'), FennoList(), 1.0f, kLoop, 8);
    FrogHops(0.6f);
    // The hop gets a frame to start before the leap is run on the same frog.
    EV_Wait(1);
    FrogLeapsOverGub(Frog(), FrogList(), Gub(), {30, 70.5f});
    GubShot(Lin, 0, 26.4f, 84.5f, 181.5f, 0xE63E, 0x7D00, 0);
    Speak(5);
    EV_ClearMotionQueue(Frog());
    EV_QueueAction(Frog(), RecordOf(GubFrogSceneRecords.frog, 'E'), FrogList(), 2.8f, kLoop, 0);
    EV_Wait(2);
    GubShot(Lin, 0, 27.4f, 94.5f, 176.6f, 0xE700, 0x7A00, 0);
    EV_CameraMoveA(Lin, 800, 32.2f, 117.6f, 144.3f);
    // After the cut the frog is put down beyond Gub, clear of the leap's end, with its ground
    // flags off, so the long move below sets its height.
    EV_SetPosition(Frog(), 12.5f, 74.5f, 243.9f);
    EV_SetAngle(Frog(), 0, 0, 0);
    EV_SetGroundFlags(Frog(), 0);
    EV_SetCollisionSize(Frog(), 2.0f);
    EV_Wait(20);
    EV_SetMoveObj(Frog(), 12.5f, 74.5f, 243.9f, 40.4f, 73.3f, 541.2f, 420);
    EV_Wait(10);
    EV_ClearFaceAnim(Torvy());
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(100);
    // The frog need not finish its 420 frames: it is freed 100 frames after the voice has ended.
    FreeTaskRef(Ev00D3.frog);
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    EV_SetPosition(Gub(), kEv00D3EndX, kEv00D3EndY, kEv00D3EndZ);
    EV_SetAngle(Gub(), 0, kEv00D3EndFacing, 0);
    // The moves are dropped before Torvy and the frog, which they act on, are taken away.
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv00D3TorvySlot);
    FreeTaskRef(Ev00D3.frog);
    // A request of no frames ends whatever shaking still runs.
    StartRumbleTimed(0, 0);
}

} // namespace

// Modes other than Play and CleanUp do nothing.
void Ev00D3Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00D3);
        TheCast();
        GubRunsUp();
        TheBump();
        TorvyHoldsTheFrog();
        TheFrogLeapsFree();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00D3Header = {Ev00D3Main, Packs};

void BindEv00D3() {
    // The texture lists are looked up here once; FennoList and FrogList read entries 0 and 1, and
    // the null entry ends the list.
    Packs[0] = {"FENNO", ProgramTexlist("FENNO")};
    Packs[1] = {"FROG", ProgramTexlist("FROG")};
    Packs[2] = {nullptr, nullptr};
}

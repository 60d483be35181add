// Gub finds something he might use on the fortress.
#include "events/scripts/gub/ev00E0.h"

#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/sound/music.h"

// Runs the whole scene from one method: it places Gub and the frog, speaks the lines under a
// camera tied to Gub, then cuts to fixed shots as he walks off into black. BindEv00E0 must have
// filled Packs before that, since the frog's motion takes its textures from the first entry.
// Ev00E0 keeps the frog and the fade between the play and clean-up modes.
Ev00E0Work Ev00E0;

constexpr EventMessageTable<3> Ev00E0Lines = EnglishInEverySlot<3>({
    "\x07"
    "Uh... um... maybe we\ncould use this thing?", // 0 Gub, voice 1389 (1388 before it)
    "\x07"
    "But I don't know\nanything about it...", // 1 Gub, voice 1390
    "\x07"
    "Well, I'll give it a try!", // 2 Gub, voice 1391
});
static_assert(Ev00E0Lines.AllCentred());

namespace {

constexpr int32_t kMusic = 90, kStammer = 1388, kFirstVoice = 1389;
constexpr int32_t kGubLooks = 31, kGubWalks = 29; // GubEvMotion31 and 29
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[2];

Task* Gub() {
    return GubPlayer();
}
// Closes the message itself once the given frames are up, so it suits only lines that need not
// wait for the voice to end.
void LineFor(int32_t line, int32_t frames) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(frames, Ev00E0Lines.Line(static_cast<std::size_t>(line)));
    EV_MsgClose();
}

void ByTheFind() {
    StartGubScene(-1, 0);
    EV_Wait(1);
    EV_StopPlayer(0);
    SetMusic(kMusic);
    EV_SetPosition(Gub(), kEv00E0GubX, kEv00E0GubY, kEv00E0GubZ);
    EV_SetAngle(Gub(), 0, 0x65F4, 0);
    EV_Wait(1);
    MakeFrogTurnedAsGub(Ev00E0.frog.Into());
    EV_Wait(1);
    EV_SetGroundFlags(Ev00E0.frog, 0);
    EV_Wait(1);
    // Lowers the frog to 699.3 - 1.5 = 697.8, after its ground flags are cleared.
    EV_SetPosition(Ev00E0.frog, kEv00E0GubX, kEv00E0GubY - 1.5f, kEv00E0GubZ);
    EV_Wait(1);
    EV_ClearMotionQueue(Gub());
    EV_QueueAction(Gub(), GubEvMotion(kGubLooks), GubTexlist(), 1.0f, kLoop, 8);
    EV_ClearMotionQueue(Ev00E0.frog);
    EV_QueueAction(Ev00E0.frog, GubFrogReturnRecords[0].get(), Packs[0].list, 1.0f, kLoop, 8);
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_CameraLookAtTask(Lin, 1, Gub(), 0.0f, 12.0f, 0.0f, 0);
    EV_CameraOrbitTask(Lin, 160, Gub(), 12.0f, 0, 0x9C72, 0, 60.0f, 0, 0x4E39, 0, 90.0f);
    EV_Wait(5);
    EV_PlayVoiceAfter(kStammer);
    EV_Wait(1);
    LineFor(0, 60);
    EV_Wait(30);
    LineFor(1, 60);
    EV_Wait(30);
    // The look and the orbit are tied to Gub's task, so both are let go before the camera is given
    // a fixed place.
    EV_CameraFollowOff();
    EV_CameraLookOff();
    GubShot(Lin, 0, -14.2f, 713.8f, -1081.8f, 0, 0x6700, 0);
    EV_Wait(10);
    // Written out instead of calling LineFor, which with 0 frames would close the message without
    // waiting for the voice.
    EV_PlayVoiceAfter(kFirstVoice + 2);
    EV_MsgShowTimed(0, Ev00E0Lines.Line(2));
    EV_WaitVoiceEnd();
    EV_MsgClose();
    GubShot(Lin, 0, 28.0f, 791.2f, -1167.1f, 0xDE75, 0x7000, 0);
    EV_CameraMoveA(Lin, 120, 50.6f, 855.0f, -1221.8f);
    EV_Wait(60);
    EV_ClearMotionQueue(Gub());
    EV_QueueAction(Gub(), GubEvMotion(kGubWalks), GubTexlist(), 1.0f, kLoop, 0);
    EV_MoveToPointEx(Gub(), -15.0f, 699.2f, -1080.8f, 0.5f, 0.06f);
    // With no offset the frog keeps to Gub's own position as he walks the 11 units or so to his
    // mark.
    EV_SetMoveObjFollow(Ev00E0.frog, 0.0f, 0.0f, 0.0f, 30, Gub());
    Ev00E0.black = EV_CreateScreenFade(0.02f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

void CleanUp() {
    // Ends the frog's follow before the frog is freed, so no move is left running on a task that
    // is gone.
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev00E0.black);
    EV_StopPlayer(0);
    FreeTaskRef(Ev00E0.frog);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00E0Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00E0);
        ByTheFind();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00E0Header = {Ev00E0Main, Packs};

void BindEv00E0() {
    BindFrogPackList(Packs);
}

// Gub sees his frog rising in Steamvault.
#include "events/scripts/gub/ev00D9.h"

#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/sound/music.h"

// Shows the same rise of the frog twice, first by itself and then again as Gub notices it, with
// Ev00D9Main running the two stages in order. Both stages share the frog task in Ev00D9, which the
// first creates and the second frees. BindEv00D9 has to fill Packs before Play, because the frog's
// motion takes its texture list from Packs[0].
Ev00D9Work Ev00D9;

constexpr EventMessageTable<2> Ev00D9Lines = EnglishInEverySlot<2>({
    "\x07"
    "Froggy! Up there!", // 0 Gub, voice 1344
    "\x07"
    "Hang on, pal!\nI'm coming!", // 1 Gub, voice 1345
});
static_assert(Ev00D9Lines.AllCentred());

namespace {

constexpr int32_t kMusic = 79, kFirstVoice = 1344, kBubble = 757;
constexpr int32_t kGubCries = 19; // GubEvMotion19, 90 frames
constexpr Vec3 kFrogLow = {568.4f, 26.2f, -820.0f}, kFrogHigh = {556.4f, 36.6f, -810.4f};
constexpr int32_t kFrogFacing = 0xE58F, kRiseFrames = 150;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

TexPackTableEntry Packs[2];

Task* Gub() {
    return GubPlayer();
}
Task* Frog() {
    return Ev00D9.frog;
}
// Starts the move and returns; the script goes on while the frog climbs from 26.2 to 36.6 over 150
// frames.
void FrogRises() {
    EV_SetMoveObj(Frog(), kFrogLow.x, kFrogLow.y, kFrogLow.z, kFrogHigh.x, kFrogHigh.y, kFrogHigh.z,
                  kRiseFrames);
}
// Puts the frog at the foot of its rise. A move still running has to be cleared first, or it would
// go on setting the position.
void FrogBack() {
    EV_SetPosition(Frog(), kFrogLow.x, kFrogLow.y, kFrogLow.z);
    EV_SetAngle(Frog(), 0, kFrogFacing, 0);
}
void PlaceGub(float x, float y, float z, int32_t facing) {
    EV_SetPosition(Gub(), x, y, z);
    EV_SetAngle(Gub(), 0, facing, 0);
}

// The setting and beat 1: the frog rising out of reach.
void TheFrogRises() {
    StartGubScene(-1, 0);
    PlaceGub(704.3f, 2.0f, -650.0f, 0x1D6E);
    EV_CreateObjectFunc(Ev00D9.frog.Into(), EV_CreateJoinedActorD, 610.6f, 21.0f, -852.4f, 0xFA19, 0x71C4, 0);
    EV_Wait(1);
    FrogBack();
    EV_Wait(1);
    EV_SetGroundFlags(Frog(), 0);
    EV_ClearMotionQueue(Frog());
    EV_QueueAction(Frog(), GubFrogReturnRecords[0].get(), Packs[0].list, 1.0f, kControlMotionLoop, 0);
    FrogRises();
    EV_Wait(1);
    GubShot(Lin, 0, 556.0f, 41.2f, -831.3f, 0xF700, 0xA5C4, 0);
    // The bubble sounds 30, 60 and 90 frames after the shot is set.
    for (int k = 0; k < 3; ++k) {
        EV_Wait(30);
        PlayEventSoundOneShot(kBubble, 0, 0, 0);
    }
    EV_Wait(30);
}

// Beats 2 to 4: Gub sees it and means to help.
void GubSeesIt() {
    EV_ClearMotionQueue(Gub());
    // Queued with mode 0 and not as a loop, because EV_WaitMotionQueueEnd below needs a queue that
    // comes to an end.
    EV_QueueAction(Gub(), GubEvMotion(kGubCries), GubTexlist(), 0.8f, 0, 16);
    GubShot(Lin, 0, 696.7f, 9.5f, -667.7f, 0x0F19, 0x89C4, 0);
    // The first rise has had about 121 of its 150 frames, so it is still active and must be
    // stopped before the frog is put back. The shot has already cut to Gub, which keeps the jump
    // out of view.
    EV_ClearMoveObjAll();
    FrogBack();
    EV_Wait(1);
    EV_WaitMotionQueueEnd(Gub());
    GubShot(Ease, 0, 632.5f, 25.8f, -755.4f, 0x0200, 0x2153, 0);
    FrogRises();
    SetMusic(kMusic);
    EV_PlayVoiceAfter(kFirstVoice);
    EV_MsgShowTimed(1, Ev00D9Lines.Line(0));
    // Gub is moved to his final place while the shot is on the frog. CleanUp uses the same
    // constants, so a skipped scene leaves him in the same spot.
    PlaceGub(kEv00D9EndX, kEv00D9EndY, kEv00D9EndZ, kEv00D9EndFacing);
    EV_Wait(1);
    GubShot(Ease, 50, 753.3f, 17.3f, -630.5f, 0x0200, 0x1F53, 0);
    EV_Wait(70);
    GubShot(Lin, 0, 704.9f, 15.1f, -664.1f, 0x0019, 0x98C4, 0);
    EV_CameraMoveA(Lin, 150, 707.2f, 15.1f, -660.8f);
    EV_PlayVoiceAfter(kFirstVoice + 1);
    EV_MsgShowTimed(0, Ev00D9Lines.Line(1));
    // The second rise is also unfinished, after about 71 of 150 frames. Its move is cleared before
    // the frog it acts on is freed.
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev00D9.frog);
    EV_Wait(70);
    EV_MsgClose();
}

void CleanUp() {
    EV_ClearMoveObjAll();
    // Needed when the scene is cut short before GubSeesIt reaches its own release of the frog.
    FreeTaskRef(Ev00D9.frog);
    PlaceGub(kEv00D9EndX, kEv00D9EndY, kEv00D9EndZ, kEv00D9EndFacing);
    EV_Wait(1);
    EV_StopPlayer(0);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00D9Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00D9);
        TheFrogRises();
        GubSeesIt();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00D9Header = {Ev00D9Main, Packs};

void BindEv00D9() {
    BindFrogPackList(Packs);
}

// The frog hops away while Gub watches.
#include "events/scripts/gub/ev00E3.h"

#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "fields/vellgrove/traffic.h"
#include "platform/sound/music.h"

Ev00E3Work Ev00E3;

namespace {

constexpr int32_t kMusic = 76, kGubStands = 23;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

TexPackTableEntry Packs[2];

Task* Gub() {
    return GubPlayer();
}
Task* Frog() {
    return Ev00E3.frog;
}
void FrogPlays(char letter, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Frog(), RecordOf(GubFrogHomeRecords, static_cast<char>(letter - 2)), Packs[0].list, speed,
                   mode, blend);
}
// The way along Gub's walk to its end.
int32_t AlongTheWalk() {
    return Heading::FromDirection(kEv00E3EndX - kEv00E3StartX, kEv00E3EndZ - kEv00E3StartZ).Units();
}

// The setting and beats 1 to 4: the frog sits down the street.
void TheFrogSits() {
    EV_StopPlayer(0);
    StartGubScene(-1, 0);
    SetMusic(kMusic);
    GubShot(Ease, 0, 78.2f, 16.8f, 1492.3f, 0xFB00, 0x1216, 0);
    EV_CameraLookAtTask(Ease, 0, Gub(), 0.0f, 5.0f, 0.0f, 0);
    EV_CameraMoveA(Lin, 60, 98.8f, 16.8f, 1477.1f);
    EV_CreateObjectFunc(Ev00E3.frog.Into(), EV_CreateJoinedActorD, -36.8f, 1.7f, 1665.1f, 0, 0x9F39, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Frog(), 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Frog());
    FrogPlays('C', 1.0f, kLoop, 0);
    EV_SetPosition(Gub(), kEv00E3StartX, kEv00E3StartY, kEv00E3StartZ);
    EV_SetAngle(Gub(), 0, 0x12FB, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Gub());
    EV_QueueAction(Gub(), GubLibraryAction(kGubStands), GubTexlist(), 1.0f, kLoop, 0);
    EV_Wait(50);
    EventFlags[kTrafficRunningFlag] = 0;
    EV_CameraMoveA(Lin, 90, 88.0f, 17.9f, 1426.2f);
    EV_Wait(120);
    EV_CameraLookOff();
    EV_ClearMotionQueue(Gub());
    FrogPlays('D', 1.0f, kLoop, 0);
    EV_Wait(40);
    EV_CameraLookAtTask(Ease, 30, Frog(), 0.0f, 1.0f, 0.0f, 0);
    FrogPlays('C', 1.0f, kLoop, 0);
    EV_Wait(30);
    EV_CameraLookOff();
    GubShot(Ease, 0, 47.7f, 2.8f, 1488.2f, 0, 0x6E16, 0);
    EV_CameraPerspective(Ease, 30, 0x0222);
    FrogPlays('E', 1.0f, kOnce, 8);
    EV_WaitMotionQueueEnd(Frog());
    FrogPlays('F', 1.0f, kLoop, 0);
    EV_Wait(50);
}

// Beats 5 to 7: the frog hops off; Gub walks after a little; black.
void TheFrogHopsOff() {
    EV_CameraPerspective(Ease, 1, 0x3111);
    GubShot(Ease, 0, -85.1f, 35.5f, 1563.8f, 0xFC00, 0x8D16, 0);
    FrogPlays('D', 0.8f, kLoop, 0);
    EV_SetAngle(Frog(), 0, 0xBF39, 0);
    EV_Wait(1);
    EV_SetMoveObj(Frog(), -36.8f, 1.7f, 1665.1f, -298.7f, 0.0f, 1690.4f, 380);
    EV_Wait(60);
    EV_CameraLookOff();
    EV_Wait(160);
    EV_ClearMoveObj(Frog());
    FreeTaskRef(Ev00E3.frog);
    EV_MoveToPointEx(Gub(), kEv00E3EndX, kEv00E3EndY, kEv00E3EndZ, 0.0f, 3.0f);
    GubShot(Ease, 0, 71.2f, 20.8f, 1466.9f, 0xF55C, 0x6067, 0);
    EV_Wait(30);
    Ev00E3.black = EV_CreateScreenFade(0.02f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

// Gub is put down at the end of his walk, facing along it, as the street
// goes on from there: a skip before he got there would leave him short of
// it and turned the other way.
void CleanUp() {
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    FreeTaskRef(Ev00E3.frog);
    EventFlags[kTrafficRunningFlag] = 1;
    FreeTaskRef(Ev00E3.black);
    EV_SetPosition(Gub(), kEv00E3EndX, kEv00E3EndY, kEv00E3EndZ);
    EV_SetAngle(Gub(), 0, AlongTheWalk(), 0);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00E3Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00E3);
        TheFrogSits();
        TheFrogHopsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00E3Header = {Ev00E3Main, Packs};

void BindEv00E3() {
    BindFrogPackList(Packs);
}

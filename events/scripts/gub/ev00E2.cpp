// The crashed aeroplane; Gub and the frog walk home.
#include "events/scripts/gub/ev00E2.h"

#include <array>

#include "core/bind/program_data.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/sound/music.h"

// Plays four stretches in a fixed order, each starting from what the one before left running, such
// as the frog's follow, Gub's walk or the camera's hold on him. Before the two are put in a new
// place, the old moves and motions are dropped and new ones queued, often under a grey fade that
// covers the cut. Ev00E2 holds the frog and the fades for the clean-up mode to free. BindEv00E2
// must run first, as the frog and the aeroplane take their textures from Packs by index.
Ev00E2Work Ev00E2;

namespace {

// Gub walks off down the slope: a pass at rest, then the stick pushed ahead.
constexpr std::array<PadInputRecord, 87> GubWalksOff() {
    std::array<PadInputRecord, 87> r{};
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = {0, 0, static_cast<uint8_t>(i < 5 ? 0 : 120)};
    return r;
}
constexpr auto kWalk = GubWalksOff();

} // namespace

const PadInputList Ev00E2Walk = {kWalk.data(), static_cast<uint32_t>(kWalk.size())};

namespace {

constexpr int32_t kMusic = 7, kPlaneSlot = 0;
// These three number Gub's library actions and go through GubLibrary, while the four below number
// his event motions and go through GubMotion. The values overlap: 23 is kGubStands in one set and
// kGubWaves in the other, so a constant passed to the wrong helper still compiles and plays
// another motion.
constexpr int32_t kGubWalks = 16, kGubStands = 23, kGubSits = 27;
// GubEvMotion22, 23, 26 and 27.
constexpr int32_t kGubLooks = 22, kGubWaves = 23, kGubStretches = 26, kGubRests = 27;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

TexPackTableEntry Packs[3];

Task* Gub() {
    return GubPlayer();
}
Task* Frog() {
    return Ev00E2.frog;
}
// The scene's letters run two ahead of the record table's: 'C' reads record A and 'G' reads E. A
// letter before C would fall ahead of the table's start.
void FrogPlays(char letter, float speed, uint8_t mode = kLoop, uint8_t blend = 0) {
    EV_QueueAction(Frog(), RecordOf(GubFrogHomeRecords, static_cast<char>(letter - 2)), Packs[0].list, speed,
                   mode, blend);
}
void GubLibrary(int32_t entry, float speed) {
    EV_QueueAction(Gub(), GubLibraryAction(entry), GubTexlist(), speed, kLoop, 0);
}
void GubMotion(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Gub(), GubEvMotion(record), GubTexlist(), speed, mode, blend);
}
void BothCleared() {
    EV_ClearMotionQueue(Gub());
    EV_ClearMotionQueue(Frog());
}
void Place(Task* t, float x, float y, float z, int32_t ax, int32_t heading, int32_t az) {
    EV_SetPosition(t, x, y, z);
    EV_SetAngle(t, ax, heading, az);
}
Task* GreyFade(float step) {
    return EV_CreateScreenFade(step, 0.1f, 0.9f, 0.9f, 0.9f);
}
// Changes a running fade: a positive step builds the colour up, 0 holds it and a negative one
// clears it. An empty reference is passed over.
void FadeStep(EventTaskRef& fade, float step) {
    if (Task* t = fade) EV_SetScreenFadeStep(t, step);
}

// The setting and beats 1 to 3: out of black, the aeroplane, Gub and the frog.
void OutOfBlack() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    // A step of 1.0 brings the black in at once, which hides the setting up until the step turns
    // negative below.
    Ev00E2.black = EV_CreateScreenFade(1.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    SetMusic(kMusic);
    EV_CameraPerspective(Lin, 1, 0x31C7);
    Place(Gub(), -1108.0f, 354.1f, 365.7f, 0xFFD0, 0x6700, 0xFFEF);
    EV_StopPlayer(0);
    EV_CreateObjectFunc(Ev00E2.frog.Into(), EV_CreateShapeFrog, -1108.0f, 366.1f, 365.7f, 0, 0xD300, 0);
    EV_CreateModelSlotB(1226.0f, 99.0f, -904.7f, 0x1000, 0xD000, 0x0400, 1.0f, 1.0f, 1.0f,
                        GubSceneModels.crashedPlane, Packs[1].list, kPlaneSlot);
    EV_CameraPerspective(Lin, 1, 0x38E4);
    GubShot(Lin, 0, -1145.2f, 562.1f, -81.8f, 0x0A00, 0xD900, 0);
    EV_Wait(1);
    FadeStep(Ev00E2.black, -0.03f);
    EV_Wait(18);
    EV_SetGroundFlags(Frog(), 0);
    EV_SetShadowScale(Frog(), 0.8f);
    Place(Frog(), -1118.3f, 354.9f, 355.3f, 0xF400, 0x6700, 0);
    EV_ClearMotionQueue(Frog());
    FrogPlays('C', 1.0f);
    EV_SetShapeFrogAction(2);
    EV_Wait(1);
    // This follow outlasts the method. GubWalksOffWithTheFrog drops it before giving the two their
    // next places.
    EV_SetMoveObjFollow(Frog(), -10.0f, 0.3f, -10.0f, 999, Gub());
    EV_SetCollisionSize(Frog(), 1.0f);
    EV_ClearMotionQueue(Gub());
    GubLibrary(kGubStands, 1.0f);
    // A shot with 0 frames cuts and one with a count glides, so the wait after it matches the
    // count, here 200.
    GubShot(Lin, 200, -1107.3f, 209.3f, -108.5f, 0x0500, 0xD900, 0);
    EV_Wait(200);
    EV_CameraPerspective(Lin, 1, 0x31C7);
    GubShot(Lin, 0, -570.0f, 222.9f, 197.0f, 0x0800, 0x5500, 0);
    GubShot(Lin, 144, -655.5f, 224.5f, 62.7f, 0x0800, 0x5800, 0);
    EV_Wait(144);
}

// Beats 4 to 8: a grey flash, close on Gub, and he walks off with the frog.
void GubWalksOffWithTheFrog() {
    Ev00E2.greyA = GreyFade(0.03f);
    EV_Wait(10);
    // The grey builds for ten frames and is then held, and the cut to the close shot falls inside
    // the hold. Clearing starts only after that.
    FadeStep(Ev00E2.greyA, 0.0f);
    EV_Wait(10);
    EV_CameraPerspective(Lin, 110, 0x2E39);
    GubShot(Lin, 0, -1098.0f, 365.6f, 360.0f, 0x0C00, 0x5800, 0xFC00);
    EV_Wait(10);
    FadeStep(Ev00E2.greyA, -0.03f);
    EV_Wait(10);
    GubShot(Lin, 90, -1098.4f, 367.2f, 363.7f, 0x0C00, 0x4700, 0xFC00);
    EV_Wait(90);
    EV_CameraPerspective(Lin, 1, 0x3C72);
    GubShot(Lin, 0, -1152.4f, 388.7f, 371.8f, 0xF400, 57600, 0);
    GubShot(Lin, 180, -1138.3f, 388.2f, 392.0f, 0xF500, 0xE700, 0);
    EV_Wait(46);
    EV_ClearMotionQueue(Gub());
    // Gub is moved here by the recorded stick and not by a queued motion, which is why his queue
    // was emptied just before.
    EV_StartThread(0, &Ev00E2Walk);
    EV_ClearMotionQueue(Frog());
    FrogPlays('D', 1.1f);
    EV_Wait(45);
    // At speed 0 the motion doesn't advance, so the frog holds still until D is queued again at
    // 1.1.
    FrogPlays('D', 0.0f);
    EV_Wait(76);
    EV_ClearMoveObjAll();
    BothCleared();
    GubLibrary(kGubWalks, 1.3f);
    FrogPlays('D', 1.1f);
    EV_SetMoveObjFollow(Frog(), 10.0f, 0.5f, 13.0f, 999, Gub());
    // Gub is put down at the top of a new slope and then sent about 190 units along it, dropping
    // from 107.1 to 46.0. The follow set just before brings the frog with him.
    Place(Gub(), -1034.4f, 107.1f, 318.4f, 0xF97C, 0x5800, 0xF821);
    EV_MoveToPointEx(Gub(), -881.7f, 46.0f, 205.6f, 0.0f, 0.0f);
    EV_CameraLookAtTask(Lin, 0, Gub(), 0.0f, 9.0f, 0.0f, 0);
    EV_CameraMoveA(Lin, 0, -1005.0f, 123.0f, 310.0f);
    EV_Wait(1);
    EV_CameraFollowTask(Gub());
    EV_Wait(90);
}

// Beats 9 to 14: by the water the frog jumps down and plays about Gub.
void ByTheWater() {
    // The camera lets go nine frames before the cut, so it stands still while Gub walks on. His
    // move is stopped only once the shot has changed.
    EV_CameraLookOff();
    EV_CameraFollowOff();
    EV_Wait(9);
    GubShot(Lin, 0, 313.3f, 74.9f, -1185.9f, 0xE300, 0x2D00, 0);
    EV_ClearMoveObjAll();
    EV_MoveOff(Gub());
    Place(Gub(), 230.7f, 0.1f, -1224.9f, 0xFA07, 0xC000, 0x0D02);
    Place(Frog(), 229.5f, 15.5f, -1225.3f, 0xF9F4, 0xAC19, 0x0D15);
    EV_SetCollisionSize(Frog(), 0.0f);
    EV_SetGroundFlags(Frog(), 0);
    BothCleared();
    FrogPlays('C', 1.0f);
    GubMotion(kGubLooks, 1.0f, kLoop, 0);
    EV_Wait(5);
    GubShot(Lin, 120, 301.4f, 9.1f, -1198.8f, 0x0800, 0x3100, 0);
    EV_Wait(130);
    EV_CameraPerspective(Lin, 1, 0x3111);
    GubShot(Lin, 0, 187.9f, -7.8f, -1211.4f, 0x1200, 0xCF00, 0x0200);
    GubShot(Lin, 280, 184.1f, -7.8f, -1223.8f, 0x1200, 0xBE00, 0x0200);
    EV_Wait(30);
    EV_ClearMotionQueue(Frog());
    FrogPlays('E', 0.9f, kOnce, 16);
    EV_Wait(5);
    // The jump starts five frames into E and takes 16, and the wait of 16 lets it land before F
    // begins.
    EV_SetMoveObj(Frog(), 219.5f, 13.5f, -1225.3f, 217.6f, 0.0f, -1211.5f, 16);
    EV_Wait(16);
    FrogPlays('F', 1.0f, kLoop, 8);
    GubMotion(kGubWaves, 1.0f, kLoop, 30);
    EV_Wait(60);
    FrogPlays('G', 2.0f, kOnce, 15);
    EV_Wait(23);
    EV_SetAngle(Frog(), 0xF9F4, 0x8500, 0x0D15);
    EV_Wait(15);
    // C is used at very different speeds from here on: 5.5, then 1.0, then 0.01, which all but
    // stops it.
    FrogPlays('C', 5.5f);
    EV_Wait(5);
    GubMotion(kGubWaves, 5.0f, kLoop, 0);
    EV_Wait(55);
    // Queued as a pair: the first plays once and the second loops after it.
    GubMotion(kGubStretches, 0.8f, kOnce, 0);
    GubMotion(kGubRests, 0.8f, kLoop, 0);
    EV_Wait(40);
    FrogPlays('C', 1.0f);
    EV_Wait(20);
    FrogPlays('C', 0.01f);
    EV_Wait(15);
    EV_SetAngle(Frog(), 0xF9F4, 0x7000, 0x0D15);
    EV_Wait(25);
}

// Beats 15 to 20: the two walk on, and the camera rises away from them.
void HomeTogether() {
    Ev00E2.greyB = GreyFade(0.05f);
    EV_Wait(10);
    FadeStep(Ev00E2.greyB, 0.0f);
    EV_Wait(10);
    EV_ClearMoveObjAll();
    EV_SetAngle(Frog(), 0, 0x9000, 0);
    BothCleared();
    GubLibrary(kGubWalks, 1.4f);
    FrogPlays('D', 1.1f);
    EV_SetMoveObjFollowTurn(Frog(), -18.0f, 0.5f, -5.0f, 999, Gub());
    Place(Gub(), 613.7f, 28.4f, -1074.9f, 0xFE60, 0x8530, 0x0620);
    EV_SetCollisionSize(Frog(), 1.0f);
    EV_SetGroundFlags(Frog(), 3);
    GubShot(Ease, 0, 606.8f, 30.6f, -1053.6f, 0x0B00, 0xFD00, 0x0200);
    EV_MoveToPointEx(Gub(), 605.9f, 24.6f, -1257.9f, 1.0f, 1.0f);
    EV_Wait(1);
    EV_CameraFollowTask(Gub());
    // The grey clears only once Gub, the frog and the camera are in their new places. It goes at
    // 0.03 a frame, slower than the 0.05 it came in at.
    FadeStep(Ev00E2.greyB, -0.03f);
    EV_Wait(130);
    EV_MoveToPointEx(Gub(), 499.0f, 10.0f, -1309.6f, 1.0f, 1.0f);
    EV_Wait(45);
    // The camera's hold, Gub's walk and the frog's follow all end before the two are placed by
    // hand. Any left running would pull them or the view away from the new spots.
    EV_CameraFollowOff();
    EV_MoveOff(Gub());
    EV_ClearMoveObjAll();
    EV_SetCollisionSize(Frog(), 0.0f);
    EV_SetGroundFlags(Frog(), 0);
    BothCleared();
    Place(Gub(), -519.0f, 155.0f, -1081.8f, 0, 0, 0);
    Place(Frog(), -519.0f, 141.3f, -1052.0f, 0, 0x8000, 0xFD00);
    FrogPlays('C', 1.0f);
    GubLibrary(kGubSits, 0.8f);
    GubShot(Ease, 0, -520.9f, 157.5f, -1058.3f, 0x0B00, 0xFD00, 0x0200);
    EV_Wait(1);
    EV_SetAngle(Gub(), 0, 0, 0);
    EV_Wait(59);
    GubShot(Lin, 90, -519.0f, 140.8f, -1043.3f, 0x1200, 0, 0);
    EV_Wait(90);
    EV_CameraMoveA(Lin, 30, -519.0f, 140.4f, -1043.0f);
    EV_Wait(30);
    // The frog shifts 6 units, from z -1052 to -1058, with no wait before the cut below, so the
    // jump isn't seen.
    EV_SetPosition(Frog(), -519.0f, 141.3f, -1058.0f);
    FrogPlays('D', 1.0f);
    GubShot(Lin, 0, -537.0f, 196.0f, -1025.3f, 57600, 0xF500, 0);
    // The rise is set for 500 frames but only 275 are waited, so the scene ends with the camera
    // still moving, 55% of the way: at a height of about 336 between 196 and 451.
    EV_CameraMoveA(Lin, 500, -608.6f, 451.0f, -767.0f);
    EV_Wait(275);
}

// The controls stay off: the story ends its scene next.
void CleanUp() {
    EV_CameraOff();
    EV_ClearMoveObjAll();
    EV_ClearPathQueue(Gub());
    // Frog() reads Ev00E2.frog, so this has to come before that reference is freed.
    EV_ClearPathQueue(Frog());
    EV_StopPlayer(0);
    EV_DeleteModelSlot(kPlaneSlot);
    FreeTaskRef(Ev00E2.frog);
    FreeTaskRef(Ev00E2.greyA);
    FreeTaskRef(Ev00E2.greyB);
    FreeTaskRef(Ev00E2.black);
}

} // namespace

void Ev00E2Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00E2);
        OutOfBlack();
        GubWalksOffWithTheFrog();
        ByTheWater();
        HomeTogether();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00E2Header = {Ev00E2Main, Packs};

void BindEv00E2() {
    // The places are fixed, since the play code reads the frog's list from entry 0 and the
    // aeroplane's from entry 1. The null entry ends the list.
    Packs[0] = {"SHAPE_FROG", ProgramTexlist("SHAPE_FROG")};
    Packs[1] = {"VT2CRASH", ProgramTexlist("VT2CRASH")};
    Packs[2] = {nullptr, nullptr};
}

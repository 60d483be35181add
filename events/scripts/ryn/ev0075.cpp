// The robot carries Ryn off over the city.
#include "events/scripts/ryn/ev0075.h"

#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/task.h"
#include "events/event_api.h"
#include "events/objects/actors/event_actors.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/player_control.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays one scene as three beats run in order, each giving camera, motion and voice commands and
// then waiting while they run. The shared work holds references to the robot and the screen fade:
// Opening fills them, the later beats use them and CleanUp frees them. The main function is called
// with a mode, so clean-up is a separate entry that relies on that work and not on anything local
// to play.
Ev0075Work Ev0075;

constexpr EventMessageTable<1> Ev0075Lines = EnglishInEverySlot<1>({
    "\x07" "Zibex! Help!", // 0 Ryn, voice 884
});
static_assert(Ev0075Lines.AllCentred());

namespace {

using namespace ryn_scene;

constexpr int32_t kMusic = 35, kVoice = 884;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Ease = EventCurve::Cosine;
constexpr auto Lin = EventCurve::Linear;
constexpr int32_t kZibexTurns = 122, kZibexRuns = 4, kZibexStands = 1;
constexpr int32_t kLongLens = 0x1555, kEndLens = 0x3111;

// One real entry and a null one after it. It is not constant because the texture list is looked up
// by name when BindEv0075 runs.
TexPackTableEntry Packs[2];

// Looked up by slot on each call instead of being kept, which also lets MotionsEnd take this
// function and ask it again every frame.
Task* Zibex() { return EV_GetPlayer(kEv0075ZibexSlot); }
Task* Robot() { return Ev0075.robot; }
void ZibexPlays(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexLibraryAction(entry), ZibexTexlist(), speed, mode, blend);
}

void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    EV_SetPosition(EV_GetPlayer(0), kEv0075RynAside.x, kEv0075RynAside.y, kEv0075RynAside.z);
    EV_CreatePlayer(kEv0075ZibexSlot, ZibexMain, -427.0f, -2.8f, 1113.3f, 0, 0x8000, 0);
    // The new character gets a frame before Place moves it from its creation point, z 1113.3, to
    // its mark at z 1060.3.
    EV_Wait(1);
    Place(Zibex(), {-409.0f, 0.0f, 1060.3f}, 0x8000);
    // Clear and as good as still until the end gives it a step.
    Ev0075.fade = EV_CreateScreenFade(1.0e-32f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_CreateObjectFunc(Ev0075.robot.Into(), EV_CreateRynRobot, -115.0f, 90.0f, 1242.8f, 0, 0x0700, 0xEF00);
    EV_Wait(1);
    EV_SetGroundFlags(Robot(), 0);
    EV_SetRynRobotParam(1.1f);
}

// The robot flies at the camera, then over the street with the camera
// carried along, which turns to Zibex as she calls.
void TheRobotFliesOver() {
    SetMusic(kMusic);
    Cut({-261.5f, 176.0f, 1291.0f}, 0xEF10, 0xC720, 0xFD00, Ease);
    // The glide is given 70 frames but the shot holds for 64, the length of the robot's move, so
    // the camera is still travelling when the next shot takes over.
    Glide(70, {-266.5f, 156.4f, 1313.5f}, 0xF1CA, 0xC7D0, 0xFD00, Lin);
    EV_SetMoveObj(Robot(), -110.0f, 103.0f, 1247.0f, -226.6f, 143.0f, 1304.7f, 64);
    EV_Wait(64);

    EV_ClearMoveObj(Robot());
    Place(Robot(), kEv0075PassFrom, 0x4000);
    EV_CameraMoveA(Ease, 0, -300.5f, 187.8f, 1227.0f);
    // The fixed waits from here to the end of the scene are 60, 15, 3, 60 and 90, 228 of the 290
    // frames; the wait for Zibex's turn comes on top.
    EV_SetMoveObj(Robot(), kEv0075PassFrom.x, kEv0075PassFrom.y, kEv0075PassFrom.z, kEv0075PassTo.x, kEv0075PassTo.y,
                  kEv0075PassTo.z, kEv0075PassFrames);
    EV_CameraLookAtTask(Ease, 0, Robot(), -3.0f, 22.0f, -35.0f, 0);
    EV_CameraFollowTask(Robot());
    EV_CameraPerspective(Ease, 60, kLongLens);
    EV_Wait(60);

    // Only the aim changes, over 35 frames; the follow set above stays on the robot until the last
    // shot.
    EV_CameraLookAtTask(Ease, 35, Zibex(), 0.0f, 5.0f, 0.0f, 0);
    EV_PlayVoiceAfter(kVoice);
    EV_MsgShow(Ev0075Lines.Line(0));
    EV_Wait(15);
}

// Zibex turns, sees it and runs after it; black.
void ZibexRunsAfterIt() {
    ZibexPlays(kZibexTurns, 1.7f, kOnce, 8);
    // The turn has to leave the queue before the heading is set and the queue cleared, or it would
    // be cut off partway.
    MotionsEnd(Zibex);
    EV_SetAngle(Zibex(), 0, 0xD200, 0);
    EV_ClearMotionQueue(Zibex());
    ZibexPlays(kZibexRuns, 0.9f, kLoop, 8);
    EV_LookAtTaskPoint(Zibex(), Robot(), 0.0f, 5.0f, 0.0f);
    EV_MoveToPointEx(Zibex(), -421.8f, 1.0f, 1068.0f, 2.5f, 1.1f);
    Face(Zibex(), "EEEEE");
    EV_Wait(3);
    EV_Wait(60);
    EV_ClearFaceAnim(Zibex());

    EV_SetAngle(Zibex(), 0, 0xD000, 0);
    ZibexPlays(kZibexStands, 1.2f, kLoop, 12);
    // Aim and follow are both let go before the plain camera moves take over position and angles.
    EV_CameraLookOff();
    EV_CameraFollowOff();
    // The position is given 160 frames and the wait below is 90, so the camera is still drawing
    // away under the black, while the angles settle after 50.
    EV_CameraMoveA(Ease, 160, -666.5f, 150.0f, 1273.0f);
    EV_CameraMoveB(Ease, 50, 0xFD0F, 0xC020, 0x0100);
    EV_MsgClose();
    if (Ev0075.fade) EV_SetScreenFadeStep(Ev0075.fade, kEv0075BlackStep);
    EV_Wait(90);
    // The long move ends where it has got to, under the black.
    EV_ClearMoveObjAll();
}

// Moves are cleared before the robot they may still be driving is freed. The lens goes to its end
// value in zero frames, since the scene left it at the long one.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_RemovePlayer(kEv0075ZibexSlot);
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev0075.robot);
    FreeTaskRef(Ev0075.fade);
    EV_CameraPerspective(Ease, 0, kEndLens);
}

} // namespace

void Ev0075Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0075);
        Opening();
        TheRobotFliesOver();
        ZibexRunsAfterIt();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0075Header = {Ev0075Main, Packs};

// Ev0075Header already holds the address of Packs, so filling the entries in place is enough, but
// it has to happen before the list is read.
void BindEv0075() {
    // The robot actor draws from the program's list of the pack.
    Packs[0] = {"RYN_GRAXROBO", ProgramTexlist("RYN_GRAXROBO")};
    Packs[1] = {nullptr, nullptr};
}

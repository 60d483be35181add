// Ryn is carried off.
#include "events/scripts/zibex/ev0015.h"

#include <cstddef>

#include "characters/frame/character_frame.h"
#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a short scripted scene in two halves and puts the game back afterwards. Ev0015Main clears
// the shared Ev0015 work, then runs HeCallsHer and SheIsCarriedOff straight through, their waits
// setting the pace for actor, camera, text and voice. The first half makes the robot and holds it
// in Ev0015.robot; the second flies it across the sky. CleanUp is a mode of its own and does not
// ask how far the scene got, so it states Zibex's end position and angle outright and frees the
// robot.
Ev0015Work Ev0015;

constexpr EventMessageTable<3> Ev0015Lines = EnglishInEverySlot<3>({
    "\x07" "Ryn? Ryn! Where'd you go?",             // 0 Zibex, voice 516
    "\x07" "Zibeeex! Help meee!",                    // 1 Ryn, from above, voice 517
    "\x07" "I'll cut them\noff in Orlumbra!",         // 2 Zibex, voice 518
});
static_assert(Ev0015Lines.AllCentred());

namespace {

constexpr Vec3 kEnd = {kEv0015EndX, kEv0015EndY, kEv0015EndZ};
// He is put in the street first 106 along it from where he looks about,
// by where he ends.
constexpr Vec3 kFirst = {kEnd.x + 108.0f, kEnd.y, kEnd.z - 2.0f};
constexpr Vec3 kLooksAbout = {kEnd.x + 2.0f, kEnd.y, kEnd.z - 2.0f};
// The robot crosses the sky over the rooftops, 436 along and 11 lower.
constexpr Vec3 kRobotMade = {kEnd.x - 200.0f, kEnd.y + 180.0f, kEnd.z + 40.0f};
constexpr Vec3 kRobotFrom = {kRobotMade.x + 6.0f, kRobotMade.y, kRobotMade.z};
constexpr Vec3 kRobotTo = {kRobotFrom.x + 436.0f, kRobotFrom.y - 11.0f, kRobotFrom.z};
constexpr Vec3 kSkyPoint = {kEnd.x, kEnd.y + 160.0f, kEnd.z + 60.0f};

// His event records P, Q (15 frames each), F (60), K (8) and L (15).
enum ZibexMotion : int32_t { kZF = 60, kZK = 64, kZL = 65, kZP = 69, kZQ = 70 };
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr int32_t kMusic = 35, kNormalAngle = 12561;

// One pack and the null entry that closes the table. BindEv0015 fills it later, while Ev0015Header
// already holds its address.
TexPackTableEntry Packs[2];

// Zibex is looked up at each call and not kept, so calls made after EV_CreatePlayer get the player
// as he then is.
Task* Zibex() { return EV_GetPlayer(0); }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
void Zib(int32_t motion, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexEvMotion(motion), ZibexList(), speed, mode, blend);
}
void Speak(int32_t line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0015Lines.Line(static_cast<std::size_t>(line)));
}
void Face(const char* letters) {
    EV_ClearFaceAnim(Zibex());
    if (letters) EV_SetFaceAnim(Zibex(), letters);
}
void Place(Vec3 at, int32_t rotationY) {
    EV_SetPosition(Zibex(), at.x, at.y, at.z);
    EV_SetAngle(Zibex(), 0, rotationY, 0);
}
Task* Robot() { return Ev0015.robot; }

// Beats 1 to 7: he looks about for her and calls; her cry from above.
void HeCallsHer() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    EV_CreatePlayer(0, ZibexMain, kFirst.x, kFirst.y, kFirst.z, 0, 0x8000, 0);
    EV_Wait(1);
    Place(kFirst, 0x8000);
    EV_CreateObjectFunc(Ev0015.robot.Into(), EV_CreateRynRobot, kRobotMade.x, kRobotMade.y, kRobotMade.z, 0, 0, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Robot(), 0);
    EV_SetRynRobotParam(0.8f);
    const Vec3 head = {kLooksAbout.x, kLooksAbout.y + 7.0f, kLooksAbout.z};
    EventShotAt(EventCurve::Cosine, 0, head, {10.0f, -4.0f, -30.0f});
    Place(kLooksAbout, 0x8000);
    Zib(kZP, 0.6f, kLoop, 8);
    EventShotAt(EventCurve::Linear, 90, head, {16.0f, -2.0f, -26.0f});
    Face("DDDEDDAAEDDECAA0");
    Speak(0, 516);
    EV_Wait(60);
    // The aim rises 10 while the offset's height goes from -2 to -6, so the camera itself climbs
    // from 2 below the head point to 4 above it.
    EventShotAt(EventCurve::Linear, 75, {head.x, head.y + 10.0f, head.z}, {16.0f, -6.0f, -24.0f});
    EV_Wait(20);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(40);
    Speak(1, 517);
    Zib(kZQ, 2.7f, kOnce, 8);
    EV_WaitMotionQueueEnd(Zibex());
}

// Beats 8 to 16: the robot crosses the sky with her; he will cut them off.
void SheIsCarriedOff() {
    SetMusic(kMusic);
    EV_CameraMoveB(EventCurve::Linear, 25, 0x1800, 0x0800, 0);
    Zib(kZF, 0.9f, kOnce, 16);
    // A short pulse of the view: to 12197 over 8 frames and back to kNormalAngle over 10. The wait
    // between lets the first change finish before the second is given.
    EV_CameraPerspective(EventCurve::Linear, 8, 12197);
    EV_Wait(8);
    EV_CameraPerspective(EventCurve::Linear, 10, kNormalAngle);
    EV_Wait(30);
    EV_SetAngle(Zibex(), 0, 0x3200, 0);
    // Emptied first so that K does not queue up behind what is left of F. K plays once and L,
    // queued after it, loops to hold him until the end.
    EV_ClearMotionQueue(Zibex());
    Zib(kZK, 1.3f, kOnce, 16);
    Zib(kZL, 1.1f, kLoop, 8);
    EV_CameraPerspective(EventCurve::Cosine, 0, 10194);
    EV_LookAtPos(Zibex(), kSkyPoint.x, kSkyPoint.y, kSkyPoint.z);
    // The fixed waits from here to EV_ClearMoveObjAll come to 55 + 55 + 30 + 50 + 80 + 1 = 271,
    // under the 290 of this move, so the robot is still on its way when the scene ends. Lengthen
    // them by much and it would stop in the sky.
    EV_SetMoveObj(Robot(), kRobotFrom.x, kRobotFrom.y, kRobotFrom.z, kRobotTo.x, kRobotTo.y, kRobotTo.z, 290);
    const Vec3 z = {kLooksAbout.x, kLooksAbout.y + 4.0f, kLooksAbout.z};
    EventShotAt(EventCurve::Cosine, 0, z, {-6.0f, -2.0f, -14.0f});
    // The aim goes up 30 and the offset's height down by the same 30, from -2 to -32, so the
    // camera stays at its low height and tilts up after the robot.
    EventShotAt(EventCurve::Cosine, 50, {z.x, z.y + 30.0f, z.z}, {-8.0f, -32.0f, -18.0f});
    EV_Wait(55);
    EV_SetAngle(Zibex(), 0, 0x1000, 0);
    const Vec3 path = {(kRobotFrom.x + kRobotTo.x) * 0.5f, kRobotFrom.y, kRobotFrom.z};
    EV_CameraMoveA(EventCurve::Cosine, 0, path.x, path.y + 20.0f, path.z - 60.0f);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0xF000, 0, 0x0D00);
    EV_CameraMoveA(EventCurve::Cosine, 55, path.x + 30.0f, path.y + 16.0f, path.z - 70.0f);
    EV_Wait(55);
    Face("GGGGIIJJJ");
    Speak(2, 518);
    EV_Wait(30);
    EV_MsgClose();
    const Vec3 low = {kEnd.x - 10.0f, kEnd.y + 3.0f, kEnd.z - 24.0f};
    EV_CameraMoveA(EventCurve::Linear, 0, low.x, low.y, low.z);
    EV_CameraMoveB(EventCurve::Linear, 0, 0x1000, 0x8800, 0xFE00);
    EV_CameraPerspective(EventCurve::Cosine, 1, kNormalAngle);
    EV_ClearFaceAnim(Zibex());
    // He moves 2 in x and z from kLooksAbout to the end spot in the same step as the camera cut
    // above, so the shift does not show. CleanUp sets the same place and angle.
    Place(kEnd, kEv0015EndRotationY);
    EV_LookAtTaskPoint(Zibex(), Robot(), 0.0f, 8.0f, 0.0f);
    EV_CameraMoveA(EventCurve::Linear, 50, low.x - 4.0f, low.y + 2.0f, low.z - 6.0f);
    EV_CameraMoveB(EventCurve::Linear, 50, 0x1400, 0x8C00, 0xFE00);
    EV_Wait(50);
    EV_CameraMoveA(EventCurve::Linear, 70, low.x - 8.0f, low.y + 4.0f, low.z - 10.0f);
    EV_CameraMoveB(EventCurve::Linear, 70, 0x1800, 0x9000, 0xFC00);
    EV_Wait(80);
    EV_CameraPerspective(EventCurve::Cosine, 0, kNormalAngle);
    EV_Wait(1);
    EV_ClearFaceAnim(Zibex());
    EV_ClearMoveObjAll();
    EV_MsgClose();
}

// A skip kept the facing of its moment: the clean-up gives him the one the
// played scene ends with too.
void CleanUp() {
    EV_SetPosition(Zibex(), kEnd.x, kEnd.y, kEnd.z);
    EV_SetAngle(Zibex(), 0, kEv0015EndRotationY, 0);
    EV_StopPlayer(0);
    EV_LookOff(Zibex());
    FreeTaskRef(Ev0015.robot);
    StopMusic();
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0015Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0015);
        HeCallsHer();
        SheIsCarriedOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0015Header = {Ev0015Main, Packs};

void BindEv0015() {
    Packs[0] = {"RYN_GRAXROBO", ProgramTexlist("RYN_GRAXROBO")};
    Packs[1] = {nullptr, nullptr};
}

// Ryn is lifted away to Skarnhold.
#include "events/scripts/zibex/ev0016.h"

#include <array>
#include <cstddef>

#include "characters/frame/character_frame.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev000C.h"
#include "fields/field_control.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Runs a scene in four acts that share the robot, the beam and the screen fade through Ev0016, and
// the fortress through its model slot. The acts must run in order: HeCallsDown makes robot,
// fortress and beam, TheFortressAppears adds the fade and brings the fortress up, TheBeamTakesHer
// lifts the robot and frees it, and TheFortressLeaves sends the fortress off and walks Zibex to
// his end spot. Movers, camera and sound run on their own between waits, so the wait lengths are
// what keeps them in step. CleanUp takes down what the acts made and puts Zibex at the same end.
Ev0016Work Ev0016;

// The leading "\x07" is a literal of its own because a hex escape takes in all the hex digits that
// follow it: joined to "Argh" in the last line, it would swallow the A as well.
constexpr EventMessageTable<7> Ev0016Lines = EnglishInEverySlot<7>({
    "\x07" "Let me go,\nyou overgrown toaster!",       // 0 Ryn, voice 519
    "\x07" "Hey, you! Down there!",                    // 1 Zibex, voice 520
    "\x07" "Give Ryn back, or else!",                  // 2 Zibex, voice 520
    "\x07" "Huh? What's going on?",                    // 3 Zibex, voice 521
    "\x07" "Stop right there!",                        // 4 Zibex, voice 523
    "\x07" "Zibex! Help!",                             // 5 Ryn, voice 524
    "\x07" "Argh, I lost her again!",                  // 6 Zibex, voice 522
});
static_assert(Ev0016Lines.AllCentred());

namespace {

// He leaps off the ledge: the stick held one way, mostly hard, the jump
// pressed in steps 3-6 and 14-17.
constexpr std::array<PadInputRecord, 34> LeapSteps() {
    std::array<PadInputRecord, 34> r{};
    // The index counts from 0, so 2 to 5 are steps 3 to 6 and 13 to 16 are steps 14 to 17. The way
    // byte 0xA6 becomes -90 in the signed field. The stick is at 255 for the first 30 steps and
    // eases to 120 for the last 4.
    for (int i = 0; i < 34; ++i) {
        const bool jump = (i >= 2 && i <= 5) || (i >= 13 && i <= 16);
        r[static_cast<size_t>(i)] = {jump ? uint8_t{4} : uint8_t{0}, static_cast<int8_t>(0xA6),
                                     static_cast<uint8_t>(i < 30 ? 255 : 120)};
    }
    return r;
}
constexpr auto kLeapSteps = LeapSteps();

} // namespace

// Holds a pointer into kLeapSteps, not a copy. The array has static storage, so it is still there
// while the playback reads it over many frames.
const PadInputList Ev0016ZibexLeaps = {kLeapSteps.data(), static_cast<uint32_t>(kLeapSteps.size())};

namespace {

constexpr Vec3 kEnd = {kEv0016EndX, kEv0016EndY, kEv0016EndZ};
// The ledge over the robot's way, the way's end under the beam where
// Zibex lands, and the fortress's point in the sky.
constexpr Vec3 kLedge = {-350.0f, 95.0f, 850.0f};
constexpr Vec3 kRobotMade = {-250.0f, 70.0f, 800.0f};
constexpr Vec3 kBeamSpot = {-260.0f, 66.0f, 860.0f};
constexpr Vec3 kLanding = {-275.0f, 65.2f, 875.0f};
constexpr Vec3 kRobotLift = {-200.0f, 560.0f, 600.0f};
constexpr Vec3 kShipHigh = {-150.0f, 600.0f, 500.0f};
// The height where the fortress waits unseen. It is made here, 2200 below kShipHigh, raised when
// it is to appear, and sent back down between its two flights.
constexpr float kUnderGround = -1600.0f;
constexpr Vec3 kSkyPoint = {-200.0f, 300.0f, 650.0f};

// His action-table entries and his event record E (15 frames).
constexpr int32_t kZibexStandsTall = 123, kZibexStands = 1, kZibexRuns = 4, kZE = 54;
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr int32_t kSoundSet = 77, kFirstMusic = 35, kSkyMusic = 31, kHum = 1336, kBoom = 1341;
constexpr int32_t kWalkFrames = 400;

TexPackTableEntry Packs[4];

Task* Zibex() { return EV_GetPlayer(0); }
Task* Robot() { return Ev0016.robot; }
Task* Ship() { return EV_GetModelSlot(kEv0016FortressSlot); }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
// Gives the task's place at this moment, or the second argument when there is no task or it has no
// work. The result is a copy and does not follow the task afterwards.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
void Fresh(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(entry), ZibexList(), speed, mode, blend);
}
void Line(int32_t line) { EV_MsgShow(Ev0016Lines.Line(static_cast<std::size_t>(line))); }
void Cut(Vec3 target, Vec3 offset) { EventShotAt(EventCurve::Linear, 0, target, offset); }
void MoveTo(int32_t frames, Vec3 p) { EV_CameraMoveA(EventCurve::Linear, frames, p.x, p.y, p.z); }
void Projection(int32_t angle) { EV_CameraPerspective(EventCurve::Linear, 1, angle); }
// The voice language 0 sets a line's face before its voice, 1 after it.
void SpeakWithFace(int32_t line, int32_t voice, const char* japanese, const char* english) {
    EV_ClearFaceAnim(Zibex());
    if (SpeechLanguage == 0) EV_SetFaceAnim(Zibex(), japanese);
    EV_Wait(15);
    EV_PlayVoiceAfter(voice);
    if (SpeechLanguage == 1) EV_SetFaceAnim(Zibex(), english);
    Line(line);
    EV_Wait(5);
    // The faces are taken off at different times too: for language 0 before the text closes, for
    // language 1 ten frames after. With another language no face is set at all.
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_Wait(10);
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Zibex());
}

// Beats 1 to 8: Ryn shouts at the robot; Zibex calls down and leaps.
void HeCallsDown() {
    // Area 0's fog replaces the one chosen by the clip level setting for the length of the scene.
    // The last act puts the setting's fog back, and CleanUp does so again for a skip.
    SetOrlumbraFogForArea(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    EV_SetPosition(Zibex(), kLedge.x, kLedge.y, kLedge.z);
    EV_SetAngle(Zibex(), 0, 0xA603, 0);
    EV_CreateObjectFunc(Ev0016.robot.Into(), EV_CreateRynRobot, kRobotMade.x, kRobotMade.y, kRobotMade.z, 0, 0xCA00, 0);
    EV_CreateModelSlot(kShipHigh.x, kUnderGround, kShipHigh.z, 0, 0x8000, 0, 0.12f, 0.12f, 0.12f, FortressFromAfar(),
                       FortressFromAfarTexlist(), kEv0016FortressSlot);
    EV_SetModelSlotParam(kEv0016FortressSlot, FortressFromAfarMotion(), 0);
    Ev0016.beam = EV_CreateCaptureBeam(kBeamSpot.x, kBeamSpot.y, kBeamSpot.z, 0x0700, 0, 0xEB00);
    EV_Wait(1);
    SetMusic(kFirstMusic);
    Fresh(kZibexStandsTall, 1.0f, kLoop, 0);
    EV_LookAtTaskPoint(Zibex(), Robot(), 0.0f, 6.0f, 0.0f);
    EV_SetGroundFlags(Robot(), 0);
    EV_SetShadowScale(Robot(), 1.2f);
    EV_SetModelSlotMotion(kEv0016FortressSlot, 0, 1.0f, -1);
    EV_SetCaptureBeamParams(Ev0016.beam, 0.23f, 0.0f, 0.23f, 0.0f, 0.0f, 0);
    EV_SetCaptureBeamParams(Ev0016.beam, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0);
    EV_SetCaptureBeamParams(Ev0016.beam, 0.0f, 0.0f, 0.0f, 0.001f, 0.0f, 0);
    EV_SetCaptureBeamParams(Ev0016.beam, 0.0f, 0.0f, 0.0f, 0.0f, 0.001f, 0);
    EV_Wait(1);
    Projection(9102);
    Cut(At(Robot(), kRobotMade), {20.0f, 8.0f, 20.0f});
    EV_CameraFollowTask(Robot());
    Line(0);
    // The fixed waits from here to EV_ClearMoveObj come to 10 + 50 + 45 + 30 + 25 = 160, ten more
    // than the move's 150, so the robot has reached kBeamSpot before its move is cleared. Cut them
    // by more than ten and it would stop short of the beam.
    EV_SetMoveObj(Robot(), kRobotMade.x, kRobotMade.y, kRobotMade.z, kBeamSpot.x, kBeamSpot.y, kBeamSpot.z, 150);
    EV_Wait(10);
    EV_PlayVoiceAfter(519);
    EV_Wait(50);
    EV_MsgClose();
    // The robot is still moving here, so the follow has to end before the camera is set down at a
    // fixed point.
    EV_CameraFollowOff();
    MoveTo(0, {kBeamSpot.x - 30.0f, kBeamSpot.y + 2.0f, kBeamSpot.z + 20.0f});
    EV_CameraLookAtTask(EventCurve::Linear, 0, Robot(), 0.0f, 6.0f, 0.0f, 0);
    EV_CameraPerspective(EventCurve::Linear, 90, 11833);
    EV_Wait(45);
    EV_PlayVoiceAfter(520);
    EV_Wait(30);
    Line(1);
    EV_Wait(25);
    Line(2);
    EV_ClearMoveObj(Robot());
    EV_Wait(40);
    EV_CameraLookOff();
    EV_CameraFollowOff();
    EV_CameraLookAtTask(EventCurve::Linear, 15, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    EV_Wait(15);
    MoveTo(40, {kLedge.x - 30.0f, kLedge.y - 10.0f, kLedge.z - 20.0f});
    EV_Wait(40);
    EV_MsgClose();
    EV_SetAngle(Robot(), 0, 0xD800, 0);
    MoveTo(60, {kLedge.x - 34.0f, kLedge.y - 6.0f, kLedge.z - 26.0f});
    EV_Wait(40);
    MoveTo(30, {kLedge.x - 36.0f, kLedge.y - 4.0f, kLedge.z - 30.0f});
    EV_Wait(30);
    MoveTo(60, {kLedge.x - 40.0f, kLedge.y - 2.0f, kLedge.z - 34.0f});
    // The standing loop is dropped before the pad steps take over, so that his own controls choose
    // the motions of the leap.
    EV_ClearMotionQueue(Zibex());
    EV_StartInputPlayback(0, &Ev0016ZibexLeaps);
    EV_Wait(70);
}

// Beats 9 to 12: he lands; the picture dims; the fortress appears.
void TheFortressAppears() {
    EV_CameraLookOff();
    EV_CameraFollowOff();
    Projection(7282);
    Cut({kLanding.x, kLanding.y + 6.0f, kLanding.z}, {-24.0f, -2.0f, 30.0f});
    EventShotAt(EventCurve::Linear, 140, {kLanding.x, kLanding.y + 6.0f, kLanding.z}, {-30.0f, 0.0f, 22.0f});
    EV_Wait(30);
    Fresh(kZibexStandsTall, 1.0f, kLoop, 8);
    EV_Wait(100);
    Projection(9102);
    Cut({kLanding.x, kLanding.y + 7.0f, kLanding.z}, {-10.0f, 0.0f, 14.0f});
    MoveTo(200, {kLanding.x - 12.0f, kLanding.y + 7.0f, kLanding.z + 18.0f});
    EV_Wait(60);
    StopMusic();
    // The step is set to 0 after 6 frames to hold the picture half dark. If it is added once a
    // frame, the dimming stops at 6 x 0.1 = 0.6, and the later step of -0.01 needs 60 frames to
    // clear it, well within the 130 that are waited there.
    Ev0016.dim = EV_CreateScreenFade(0.1f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(6);
    if (Task* dim = Ev0016.dim) EV_SetScreenFadeStep(dim, 0.0f);
    EV_QueueAction(Zibex(), ZibexEvMotion(kZE), ZibexList(), 0.5f, kLoop, 8);
    EV_Wait(20);
    SpeakWithFace(3, 521, "F", "FE");
    EV_SetPosition(Ship(), kShipHigh.x, kShipHigh.y, kShipHigh.z);
    Cut(kShipHigh, {0.0f, -300.0f, 500.0f});
    MoveTo(60, {kShipHigh.x + 40.0f, kShipHigh.y - 300.0f, kShipHigh.z + 480.0f});
    EV_Wait(60);
    EventShotAt(EventCurve::Linear, 60, kShipHigh, {80.0f, -320.0f, 460.0f});
    SetMusic(kSkyMusic);
    EV_Wait(20);
    if (Task* dim = Ev0016.dim) EV_SetScreenFadeStep(dim, -0.01f);
    EV_Wait(40);
    EV_CameraPerspective(EventCurve::Linear, 240, 12561);
    EV_Wait(90);
}

// Beats 13 to 18: the beam draws the robot up; Ryn cries for help.
void TheBeamTakesHer() {
    EV_SetMoveObj(Ship(), kShipHigh.x, kShipHigh.y, kShipHigh.z, kShipHigh.x + 120.0f, kShipHigh.y, kShipHigh.z, 100);
    Fresh(kZibexStandsTall, 1.0f, kLoop, 8);
    Projection(9102);
    Cut({kBeamSpot.x, kBeamSpot.y + 10.0f, kBeamSpot.z}, {-30.0f, -6.0f, 40.0f});
    EventShotAt(EventCurve::Linear, 45, {kBeamSpot.x, kBeamSpot.y + 20.0f, kBeamSpot.z}, {-40.0f, -14.0f, 34.0f});
    EV_Wait(45);
    EV_SetCaptureBeamMode(Ev0016.beam, CaptureBeamMode::Widen);
    PlaySoundAt(kHum, nullptr, 1, 100, 300, kShipHigh.x, kShipHigh.y, kShipHigh.z);
    EV_CameraLookAtTask(EventCurve::Linear, 60, Robot(), 0.0f, 5.5f, 0.0f, 0);
    MoveTo(200, {kBeamSpot.x - 50.0f, kBeamSpot.y - 4.0f, kBeamSpot.z + 50.0f});
    EV_Wait(90);
    EV_PlayVoiceAfter(523);
    Line(4);
    const Vec3 r = At(Robot(), kBeamSpot);
    // The lift is given 300 frames but cleared after 30 + 120 + 30 = 180. At an even pace the
    // robot is then three fifths of the way up, at about y 362 of 560, when it is taken away.
    EV_SetMoveObj(Robot(), r.x, r.y, r.z, kRobotLift.x, kRobotLift.y, kRobotLift.z, 300);
    EV_Wait(30);
    EV_MsgClose();
    EV_Wait(120);
    EV_PlayVoiceAfter(524);
    Line(5);
    EV_Wait(30);
    EV_MsgClose();
    EV_SetCaptureBeamMode(Ev0016.beam, CaptureBeamMode::Narrow);
    // The move is ended before the robot is freed, so that no mover is left holding a task that is
    // gone. The camera's look at the robot is dropped below without a wait between, for the same
    // reason.
    EV_ClearMoveObj(Robot());
    FreeTaskRef(Ev0016.robot);
    EV_CameraLookOff();
    EV_Wait(15);
}

// Beats 19 to 26: he has lost her again; the fortress climbs away; he runs.
void TheFortressLeaves() {
    StopSoundById(kHum);
    // The leap was played through his controls, so where he came to rest depends on the movement
    // code. He is put on kLanding exactly, since the shots and the run that follow are measured
    // from there.
    EV_SetPosition(Zibex(), kLanding.x, kLanding.y, kLanding.z);
    EV_SetAngle(Zibex(), 0xFF5E, 0x23DB, 0xFFCE);
    EV_Wait(1);
    Fresh(kZibexStands, 1.0f, kLoop, 0);
    EV_Wait(1);
    EV_LookOff(Zibex());
    EV_LookAtPos(Zibex(), kSkyPoint.x, kSkyPoint.y, kSkyPoint.z);
    EV_Wait(30);
    EV_CameraPerspective(EventCurve::Cosine, 1, 10923);
    EventShotAt(EventCurve::Cosine, 0, {kLanding.x, kLanding.y + 7.0f, kLanding.z}, {8.0f, 1.0f, -14.0f});
    EV_CameraMoveA(EventCurve::Cosine, 200, kLanding.x + 10.0f, kLanding.y + 8.0f, kLanding.z - 18.0f);
    SpeakWithFace(6, 522, "CDE", "EBC");
    EV_Wait(10);
    // The drift begun in the act before has had its 100 frames by now, so the fortress should
    // stand at x -30, not at kShipHigh's -150. Reading its real place lets the climb start without
    // a jump.
    const Vec3 ship = At(Ship(), kShipHigh);
    MoveTo(0, {kLanding.x - 60.0f, kLanding.y + 20.0f, kLanding.z + 90.0f});
    EV_CameraLookAtTask(EventCurve::Linear, 0, Ship(), 0.0f, 0.0f, 0.0f, 0);
    PlaySoundAtPos(kBoom, nullptr, 0, 120, kLanding.x, kLanding.y, kLanding.z);
    // The far fog while the fortress climbs away; the setting stays as it is.
    SetOrlumbraFogForArea(0);
    EV_SetMoveObjRot(Ship(), ship.x, ship.y, ship.z, ship.x + 300.0f, ship.y + 900.0f, ship.z - 600.0f, 0, 0x8000, 0,
                     0, 0x4500, 0xE000, 250);
    EV_Wait(150);
    EV_CameraLookOff();
    Cut({kLanding.x, kLanding.y + 80.0f, kLanding.z}, {0.0f, -60.0f, 40.0f});
    MoveTo(120, {kLanding.x, kLedge.y, kLanding.z + 40.0f});
    // The climb has run 150 of its 250 frames. It must be cleared before the fortress is put under
    // the ground, or the mover would set its place again.
    EV_ClearMoveObj(Ship());
    EV_SetPosition(Ship(), kShipHigh.x, kUnderGround, kShipHigh.z);
    PlaySoundAtPos(kBoom, nullptr, 0, 120, kLanding.x, kLanding.y, kLanding.z);
    EV_Wait(15);
    // The second flight crosses the sky level, from x -1500 to 1200 at y 1500: 2700 in 150 frames,
    // or 18 a frame. The waits before its move is cleared come to 160 even without the walk, so it
    // gets all the way over.
    const Vec3 across = {kShipHigh.x - 1350.0f, kShipHigh.y + 900.0f, kShipHigh.z - 400.0f};
    EV_SetMoveObjRot(Ship(), across.x, across.y, across.z, across.x + 2700.0f, across.y, across.z, 0, 0x4500, 0, 0,
                     0x4500, 0, 150);
    EV_Wait(100);
    EV_CameraMoveB(EventCurve::Linear, 60, 0x1000, 0x8000, 0);
    EV_Wait(20);
    EV_LookOff(Zibex());
    Fresh(kZibexRuns, 2.5f, kLoop, 0);
    EV_MoveToPointEx(Zibex(), kEnd.x, kEnd.y, kEnd.z, 1.75f, 0.06f);
    EV_Wait(40);
    MoveTo(200, {kEnd.x + 30.0f, kEnd.y + 20.0f, kEnd.z + 40.0f});
    // The run's end is waited for with kWalkFrames as the limit instead of a fixed wait, as the
    // camera and the fortress go on by themselves meanwhile.
    WaitMoveEndWithin(Zibex(), kWalkFrames);
    EV_ClearMotionQueue(Zibex());
    EV_ClearMoveObj(Ship());
    SetOrlumbraFogForArea(GetClipLevelSetting());
    EV_Wait(60);
}

void CleanUp() {
    StopAllSounds();
    EV_StopPlayer(0);
    EV_SetPosition(Zibex(), kEnd.x, kEnd.y, kEnd.z);
    EV_SetAngle(Zibex(), kEv0016EndRotation[0], kEv0016EndRotation[1], kEv0016EndRotation[2]);
    // The moves are cleared before the robot and the fortress go, as a skip can come while either
    // is under way.
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev0016.robot);
    EV_DeleteModelSlot(kEv0016FortressSlot);
    FreeTaskRef(Ev0016.dim);
    FreeTaskRef(Ev0016.beam);
    EV_CameraOff();
    EV_EnableControl();
    SetOrlumbraFogForArea(GetClipLevelSetting());
}

} // namespace

void Ev0016Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0016);
        HeCallsDown();
        TheFortressAppears();
        TheBeamTakesHer();
        TheFortressLeaves();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0016Header = {Ev0016Main, Packs};

void BindEv0016() {
    Packs[0] = {"CAPTUREBEAM", ProgramTexlist("CAPTUREBEAM")};
    Packs[1] = {"RYN_GRAXROBO", ProgramTexlist("RYN_GRAXROBO")};
    Packs[2] = {"SK_LIGHT", FortressFromAfarTexlist()};
    Packs[3] = {nullptr, nullptr};
    // The model returned is dropped here; HeCallsDown asks for it again when it makes the
    // fortress.
    FortressFromAfar();
}

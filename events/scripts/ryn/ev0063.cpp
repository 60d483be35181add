// Ryn pulls Zibex along in Vellgrove's act 3 and rides the elevator up.
#include "events/scripts/ryn/ev0063.h"

#include <array>

#include "bosses/robots/companion/companion.h"
#include "characters/frame/character_frame.h"
#include "core/bind/program_data.h"
#include "characters/zibex/zibex.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "fields/vellgrove/lifts.h"
#include "objects/common/hints.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs a long scene in one pass: Ev0063Main in play mode clears the work, and six functions then
// set up the figures and play the beats in order, waiting between steps while motions, moves and
// the camera go on. Besides the bird, the work holds the fade layer and a saved hint flag, and the
// scene also takes over the elevator through an event flag. CleanUp therefore has to hand back
// both flags as well as the figures, sounds, camera and control, however far the play got.
Ev0063Work Ev0063;

// The lead byte stands in a literal of its own because a hex escape in C++ takes in every hex
// digit after it: written as one literal, the E's of "Eeeek!" would become part of the number. Say
// takes the lines by index.
constexpr EventMessageTable<11> Ev0063Lines = EnglishInEverySlot<11>({
    "\x07" "Hey, wait!\nYou keep running ahead!",     // 0 Ryn, voice 868
    "\x07" "I can't keep up with you...",             // 1 Ryn, voice 869
    "\x07" "Zibex! It's that robot again!",           // 2 Ryn, voice 870
    "\x07" "Relax. I'll take care of it.",            // 3 Zibex, voice 871
    "\x07" "Eeeek!",                                  // 4 Ryn, voice 872
    "\x07" "What is it now?",                         // 5 Zibex, voice 873
    "\x07" "Huh?",                                    // 6 Zibex, voice 874
    "\x07" "Look! Couples get into\nthe park free!",        // 7 Ryn, voice 875
    "\x07" "Come on, hurry up!",                      // 8 Ryn, voice 876
    "\x07" "H-hey! Wait a...",                        // 9 Zibex, voice 877
    "\x07" "Forget it. What a weird girl.",           // 10 Zibex, voice 878
});
static_assert(Ev0063Lines.AllCentred());

namespace {

using namespace ryn_scene;

// Zibex's event records A to I (15, 15, 15, 8, 15, 15, 15, 15, 15 frames)
// and Ryn's A (30) and B (32); entries of the two action tables.
enum ZibexRecord : int32_t { kZA = 71, kZB, kZC, kZD, kZE, kZF, kZG, kZH, kZI };
// kRynA serves several beats at different speeds, while kRynB belongs to the arrival at the top.
constexpr int32_t kRynA = 26, kRynB = 27;
constexpr int32_t kZibexStands = 1, kZibexTurns = 2, kZibexRuns = 4;
constexpr int32_t kRynRuns = 44, kRynWaves = 56, kRynStands = 69;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

// Slots count from 0, so kRideSlot must stay below kSlots. The 1800 frames are an upper bound that
// outlasts the shot: UpSheGoes stops the sound after waits of 90.
constexpr int32_t kSoundSet = 95, kSlots = 2, kRideSlot = 1, kRideSound = 1333, kRideFrames = 1800;
constexpr int32_t kRobotMusic = 35, kOfferMusic = 89;
constexpr int32_t kWideAngle = 0x3111;
// His 15-frame turn at 0.6 is waited for at most this long.
constexpr int32_t kTurnWait = 60;

// Two packs and a null entry to end the list, filled by BindEv0063.
TexPackTableEntry Packs[3];
TexList* BirdTexlist = nullptr;

Task* Ryn() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv0063ZibexSlot); }
Task* Robot() { return EV_GetPlayer(kEv0063RobotSlot); }
Task* Bird() { return Ev0063.bird; }

// Falls back on the scene's end point when Ryn's task or work is missing, so callers need no check
// of their own.
Vec3 RynAt() {
    Task* r = Ryn();
    return r && r->work ? r->work->position : Vec3{kEv0063EndX, kEv0063EndY, kEv0063EndZ};
}
Vec3 Plus(Vec3 p, Vec3 d) { return {p.x + d.x, p.y + d.y, p.z + d.z}; }

// The bird beside Ryn at `offset` from her, turned as she is plus `term`.
void BirdBeside(Vec3 offset, int32_t term) {
    // The offset runs along the world's axes and is not turned with her; her heading affects only
    // the bird's own angle below. In SetUp, Ryn at (333.5, 0, 1545.8) with offset (0, 8, 1.5) puts
    // the bird at (333.5, 8, 1547.3). Nothing is kept up afterwards, so each new placing of Ryn
    // needs a new call.
    const Vec3 p = Plus(RynAt(), offset);
    EV_SetPosition(Bird(), p.x, p.y, p.z);
    TurnAsRyn(Bird(), term);
}

// Sets the other two angles to zero along with the heading.
void Turn(Task* t, int32_t heading) { EV_SetAngle(t, 0, heading, 0); }
// Takes one of his event records, while ZibAction takes an entry of the action table. Both are
// plain int32_t, so the compiler will not notice a number given to the wrong one. Neither clears
// the queue.
void Zib(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexEvMotion(record), ZibexTexlist(), speed, mode, blend);
}
void ZibAction(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexLibraryAction(entry), ZibexTexlist(), speed, mode, blend);
}
void RynMotion(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynEvMotion(record), RynTexlist(), speed, mode, blend);
}
void RynAction(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynLibraryAction(entry), RynTexlist(), speed, mode, blend);
}
// A spoken line: the speaker's mouth (none: it is left as it is), the
// voice and the text.
void Say(Task* speaker, const char* face, int line, int32_t voice) {
    // A null face skips the mouth, and the speaker is then not used at all.
    if (face) Face(speaker, face);
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0063Lines.Line(static_cast<std::size_t>(line)));
}
// Moves both halves of the camera in 0 frames, which makes a cut; it is for cuts whose position
// and angles need different curves, since Cut takes a single one.
void CutEach(Vec3 a, uint8_t curveA, int32_t bx, int32_t by, int32_t bz, uint8_t curveB) {
    EV_CameraMoveA(curveA, 0, a.x, a.y, a.z);
    EV_CameraMoveB(curveB, 0, bx, by, bz);
}
// Mode 1's opening and setup: the hint boxes run, Zibex, the bird, the
// robot far off, the car held at its lower stop, a clear black layer.
void SetUp() {
    // Saved before it is overwritten and before the first wait, so that a play broken off at any
    // later point can still be undone. The mark beside it tells CleanUp that the saved byte is
    // real and not the zero left by ClearEventWork.
    Ev0063.savedHintByte = EventFlags[kHintBoxEventFlag];
    Ev0063.hintByteSaved = 1;
    EventFlags[kHintBoxEventFlag] = 1;
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    EV_StopPlayer(kEv0063ZibexSlot);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EV_CreatePlayer(kEv0063ZibexSlot, ZibexMain, 323.0f, 0.0f, 1639.0f, 0, 0x7400, 0);
    EV_Wait(1);
    // Replaces the position from the creation call, one wait later, with his mark for the first
    // shot; the robot below is handled the same way.
    Place(Zibex(), {329.4f, 0.0f, 1617.0f}, 0x3A00);
    Place(Ryn(), {333.5f, 0.0f, 1545.8f}, 0);
    Zib(kZA, 0.45f, kLoop, 0);
    Ev0063.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev0063.bird, SceneMade::Named, nullptr, "bird");
    BirdBeside({0.0f, 2.5f, 1.5f}, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Bird(), 0);
    EV_QueueAction(Bird(), RynSceneFigureSlots.birdFollows, BirdTexlist, 1.0f, kLoop, 0);
    BirdBeside({0.0f, 8.0f, 1.5f}, 0);
    CreateEventGraxrob(kEv0063RobotSlot, 395.1f, 12.0f, 1201.0f, 0xC000);
    EV_Wait(1);
    Place(Robot(), {395.1f, 12.0f, 1200.0f}, 0xC000);
    // Holds the car below through all the talk, until UpSheGoes sends it off.
    EventFlags[kElevatorCommandFlag] = kCommandBottom;
    // Made now, practically clear, and left alone until UpSheGoes gives it a step.
    Ev0063.fade = EV_CreateScreenFade(1.0e-32f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_CameraPerspective(EventCurve::Cosine, 1, kWideAngle);
    EV_Wait(1);
}

// Beats 1 to 4: she runs after him and cannot keep up; the robot is sighted.
void SheCatchesUp() {
    Cut({326.5f, 14.8f, 1540.4f}, 0xF33A, 0x84B9, 0xFF00, EventCurve::Cosine);
    Glide(80, {326.5f, 9.2f, 1540.4f}, 0xF73A, 0x84B9, 0xFF00, EventCurve::Cosine);
    EV_ClearMotionQueue(Ryn());
    RynAction(kRynRuns, 1.5f, kLoop, 0);
    Task* z = Zibex();
    // The goals below are worked out from where Zibex stands, with his mark from SetUp as the
    // fallback. From that mark Ryn runs to (339.4, 0, 1613) and the bird flies to (332.6, 8.3,
    // 1608).
    const Vec3 zp = z && z->work ? z->work->position : Vec3{329.4f, 0.0f, 1617.0f};
    const Vec3 to = Plus(zp, {10.0f, 0.0f, -4.0f});
    EV_MoveToPointEx(Ryn(), to.x, to.y, to.z, 0.6f, 0.4f);
    const Vec3 birdTo = Plus(zp, {3.2f, 8.3f, -9.0f});
    // The bird does not follow her here: it takes its own 125-frame path from a fixed start.
    EV_SetMoveObj(Bird(), 330.7f, 2.7f, 1545.0f, birdTo.x, birdTo.y, birdTo.z, 125);
    EV_Wait(1);
    Say(Ryn(), nullptr, 0, 868);
    EV_Wait(40);
    Zib(kZB, 0.75f, kLoop, 16);
    Cut({351.9f, 2.8f, 1610.5f}, 0x06B5, 0x0EC7, 0, EventCurve::Cosine);
    EV_CameraMoveB(EventCurve::Cosine, 65, 0x06B5, 0x40C7, 0);
    Turn(Zibex(), 0x3400);
    Face(Ryn(), "SSTSSS");
    Say(Ryn(), nullptr, 1, 869);
    EV_ClearFaceAnim(Ryn());
    // Waits for the run to end before she is turned and waves; the turn would otherwise come while
    // she is still on her way.
    MoveEnds(Ryn);
    Turn(Ryn(), 0xEA00);
    Glide(90, {346.5f, 2.8f, 1621.5f}, 0x06B5, 0x27DB, 0, EventCurve::Cosine);
    EV_ClearMotionQueue(Ryn());
    RynAction(kRynWaves, 0.8f, kOnce, 8);
    // The wave was queued to play once, so it has an end to wait for; the looped stand is queued
    // after it.
    MotionsEnd(Ryn);
    EV_ClearMotionQueue(Ryn());
    RynAction(kRynStands, 1.0f, kLoop, 8);
    EV_Wait(20);
    EV_Wait(40);
    EV_MsgClose();
    Turn(Zibex(), 0x3000);
    Turn(Ryn(), 0xD000);
    BirdBeside({6.0f, 4.0f, 1.0f}, 0x9000);
    CutEach({337.4f, 2.3f, 1594.0f}, EventCurve::Cosine, 0xFEB5, 0x7BC7, 0, EventCurve::Linear);
    Glide(60, {336.4f, 4.5f, 1593.0f}, 0xFEB5, 0x7CC7, 0);
    EV_Wait(30);
    Zib(kZC, 0.8f, kLoop, 8);
    EV_Wait(35);
    EV_LookAtTaskPoint(Ryn(), Robot(), -20.0f, 10.0f, 0.0f);
    Face(Ryn(), "IIII");
    EV_Wait(30);
    Say(Ryn(), nullptr, 2, 870);
    EV_Wait(10);
    EV_ClearFaceAnim(Ryn());
}

// Beats 5 to 7: the robot walks up; Zibex's promise; her scream.
void TheRobotComes() {
    // The robot jumps from z 1200 to 1336.2 with the change of shot, so that its walk starts much
    // nearer.
    Place(Robot(), {331.8f, 12.0f, 1336.2f}, 0);
    BirdBeside({7.0f, 3.0f, 0.8f}, 0xA000);
    // Nothing here waits for this walk: the robot covers its 211 units behind the talk, and
    // SheRunsOff later sets it back.
    EV_MoveToPointEx(Robot(), 326.8f, 12.0f, 1547.54f, 0.5f, 0.1f);
    Cut({334.8f, 4.1f, 1626.6f}, 0x0D90, 0x002D, 0);
    EV_CameraMoveA(EventCurve::Linear, 80, 334.8f, 1.27f, 1625.6f);
    SetMusic(kRobotMusic);
    Turn(Zibex(), 0x7D00);
    Turn(Ryn(), 0x9200);
    Face(Ryn(), "IGGAG");
    EV_Wait(60);
    EV_ClearFaceAnim(Ryn());
    EV_ClearMotionQueue(Zibex());
    BirdBeside({6.0f, 3.0f, 2.2f}, 0x4000);
    CutEach({344.1f, 4.3f, 1596.9f}, EventCurve::Cosine, 0xF9B5, 0x52C7, 0, EventCurve::Linear);
    EV_CameraMoveA(EventCurve::Cosine, 100, 346.1f, 6.7f, 1616.5f);
    EV_CameraMoveB(EventCurve::Linear, 100, 0x01B5, 0x3EC7, 0);
    Place(Ryn(), {338.9f, 0.0f, 1617.2f}, 0x4500);
    // Only the position changes, so he keeps the heading that Turn gave him above.
    EV_SetPosition(Zibex(), 329.4f, 0.0f, 1608.2f);
    EV_LookOff(Ryn());
    EV_LookAlong(Ryn(), 363.1f, 22.8f, 1612.2f);
    EV_LookOff(Zibex());
    Say(Zibex(), "DDDD", 3, 871);
    // Three motions played once and then a loop, queued in one go. Taking speed as frames per pass
    // and leaving out the blends, they last 8 / 0.5 + 15 / 0.425 + 8 / 0.25, about 83 passes, so
    // the wait of 90 reaches into the loop.
    Zib(kZD, 0.5f, kOnce, 8);
    Zib(kZE, 0.425f, kOnce, 8);
    Zib(kZD, 0.25f, kOnce, 8);
    Zib(kZF, 0.5f, kLoop, 8);
    EV_Wait(90);
    EV_ClearFaceAnim(Zibex());
    Say(Ryn(), "IIII", 4, 872);
    ZibAction(kZibexStands, 1.0f, kLoop, 8);
    EV_Wait(30);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(10);
    EV_LookOff(Zibex());
    EV_LookAtTaskPoint(Zibex(), Ryn(), 0.0f, 5.0f, 0.0f);
    RynMotion(kRynA, 1.5f, kLoop, 8);
    Say(Zibex(), "GE", 5, 873);
    EV_Wait(30);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
}

// Beats 8 to 10: the park's music; the offer for couples.
void TheOffer() {
    // The robot's music is stopped before the park's is set.
    StopMusic();
    SetMusic(kOfferMusic);
    Cut({352.5f, 44.78f, 1607.4f}, 0x00B5, 0xC0C7, 0, EventCurve::Cosine);
    EV_CameraMoveA(EventCurve::Linear, 120, 313.11f, 15.53f, 1605.4f);
    EV_CameraMoveB(EventCurve::Linear, 100, 0x0CB5, 0xBF2C, 0x0100);
    Place(Ryn(), {366.98f, 0.0f, 1575.95f}, 0x454C);
    EV_LookAlong(Ryn(), 360.0f, 9.5f, 1587.0f);
    Turn(Zibex(), 0x5000);
    EV_LookOff(Zibex());
    Zib(kZG, 0.6f, kOnce, 8);
    ZibAction(kZibexStands, 1.2f, kLoop, 8);
    Say(Zibex(), "G", 6, 874);
    EV_Wait(120);
    EV_MsgClose();
    // The waits from here to the next EV_CameraMoveB are 15 + 15 + 15 + 55 = 100, the length of
    // this glide; change one and the camera's next turn cuts into it or comes late.
    Glide(100, {311.0f, 5.8f, 1603.2f}, 0x0EB5, 0xB9C7, 0);
    EV_Wait(15);
    BirdBeside({4.0f, 3.0f, 2.0f}, 0x4000);
    EV_Wait(15);
    RynMotion(kRynA, 1.1f, kLoop, 16);
    EV_Wait(15);
    RynAction(kRynStands, 1.1f, kLoop, 16);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(55);
    EV_CameraMoveB(EventCurve::Linear, 50, 0x08B5, 0xC3C7, 0);
    EV_Wait(55);
    Cut({361.09f, 6.15f, 1570.15f}, 0x1FB5, 0xABC7, 0x1300, EventCurve::Cosine);
    Glide(130, {356.1f, 0.53f, 1567.4f}, 0x1FB5, 0xABC7, 0x1600);
    Turn(Zibex(), 0x6500);
    Say(Ryn(), "IIGGAG", 7, 875);
    EV_Wait(170);
    EV_ClearFaceAnim(Ryn());
    EV_LookOff(Ryn());
    EV_LookOff(Zibex());
    Zib(kZA, 0.5f, kLoop, 8);
}

// Beat 11: she runs for the elevator under her recorded stick; he calls
// after her and gives up.
void SheRunsOff() {
    CutEach({357.1f, 10.2f, 1609.3f}, EventCurve::Cosine, 0xF2B5, 0x2CC7, 0x0200, EventCurve::Linear);
    Turn(Zibex(), 0x4000);
    Place(Ryn(), {345.4f, 0.0f, 1596.95f}, 0xDB00);
    BirdBeside({5.5f, 3.0f, 5.0f}, 0xC000);
    // From here the bird keeps beside her by itself for 200 frames, turned by 0x5000.
    EV_SetMoveObjFollowRot(Bird(), 4.5f, 3.0f, 5.0f, 0, 0x5000, 0, 200, Ryn());
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 5.0f, 0.0f);
    EV_LookAtTaskPoint(Zibex(), Ryn(), 0.0f, 5.0f, 0.0f);
    // Undoes the robot's walk by setting it back to z 1330.54, now at height 0.
    EV_SetPosition(Robot(), 326.8f, 0.0f, 1330.54f);
    RynMotion(kRynA, 1.5f, kLoop, 8);
    Say(Ryn(), "PPPG", 8, 876);
    EV_Wait(50);
    Glide(80, {359.4f, 4.3f, 1611.9f}, 0xFEB5, 0x26C7, 0x0200, EventCurve::Cosine);
    EV_LookOff(Ryn());
    EV_ClearMotionQueue(Ryn());
    RynAction(kRynRuns, 1.1f, kLoop, 8);
    BirdBeside({4.5f, 3.0f, 5.0f}, 0x8000);
    // Her run comes from the recorded stick and not from a goal point. The script goes straight on
    // with Zibex's lines, so his talk and her 168 passes overlap.
    EV_StartThread(0, &Ev0063RynRuns);
    EV_ClearFaceAnim(Ryn());
    BirdBeside({4.5f, 3.0f, 5.0f}, 0x8000);
    Say(Zibex(), "GCCC", 9, 877);
    EV_ClearMotionQueue(Zibex());
    Zib(kZH, 0.6f, kOnce, 8);
    // At 0.6 the 15 frames need about 25 passes; the limit of 60 keeps the scene from hanging if
    // the end is never seen.
    MotionsEnd(Zibex, kTurnWait);
    ZibAction(kZibexTurns, 1.2f, kLoop, 0);
    EV_Wait(45);
    Zib(kZI, 0.5f, kOnce, 0);
    ZibAction(kZibexTurns, 1.5f, kLoop, 0);
    Say(Zibex(), "TCCC", 10, 878);
    EV_Wait(40);
    // The line's length decides this pause, after at least 40 frames, so he does not run off while
    // still speaking.
    EV_WaitVoiceEnd();
    ZibAction(kZibexRuns, 1.2f, kLoop, 8);
    EV_Wait(25);
    // Read once, at this moment: he heads for a point 5 units short of her in x and z, and does
    // not track her if she moves on. UpSheGoes waits for this run to end.
    const Vec3 to = Plus(RynAt(), {-5.0f, 0.0f, -5.0f});
    EV_MoveToPointEx(Zibex(), to.x, to.y, to.z, 0.7f, 0.06f);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    RynMotion(kRynA, 1.5f, kLoop, 8);
    EV_Wait(60);
}

// Beats 12 and 13: the car departs and carries her up; black.
void UpSheGoes() {
    CutEach({341.5f, 0.99f, 1587.6f}, EventCurve::Cosine, 0x0FFE, 0xAFB9, 0xFF00, EventCurve::Linear);
    TurnAsRyn(Zibex(), 0);
    EV_CameraMoveA(EventCurve::Cosine, 120, 318.7f, 59.0f, 1579.8f);
    EV_Wait(30);
    ZibAction(kZibexStands, 1.0f, kOnce, 8);
    StartEventSound(kRideSlot, kRideSound, kRideFrames);
    SetEventSoundParamA(kRideSlot, 110, 1);
    SetEventSoundParamB(kRideSlot, -20, 1);
    // Replaces the hold from SetUp and lets the car depart; the flag stays set until CleanUp.
    EventFlags[kElevatorCommandFlag] = kCommandShuttle;
    EV_Wait(60);
    // Changes the first sound parameter over 30 frames, the same 30 that are waited before the
    // shot changes and the sound is stopped.
    SetEventSoundParamA(kRideSlot, -50, 30);
    EV_Wait(30);
    EV_CameraMoveA(EventCurve::Linear, 0, 411.28f, 63.2f, 1671.4f);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Ryn(), 0.0f, 5.0f, 0.0f, 0);
    StopEventSound(kRideSlot);
    // The script does not wait for the car to arrive: 90 frames after its departure she is put at
    // height 50, together with the cut to the upper floor.
    Place(Ryn(), {399.8f, 50.0f, 1650.54f}, 0);
    BirdBeside({8.5f, 3.0f, -4.0f}, 0x1400);
    EV_SetMoveObjFollow(Bird(), 5.5f, 3.0f, -4.0f, 200, Ryn());
    RynMotion(kRynB, 1.2f, kLoop, 16);
    EV_CameraMoveA(EventCurve::Linear, 60, 409.28f, 70.2f, 1667.4f);
    EV_ClearMotionQueue(Ryn());
    RynAction(kRynRuns, 1.1f, kLoop, 16);
    EV_Wait(5);
    EV_MoveToPointEx(Ryn(), 401.3f, 50.0f, 1742.8f, 0.8f, 0.6f);
    EV_Wait(60);
    EV_CameraMoveA(EventCurve::Linear, 80, 409.5f, 56.4f, 1655.0f);
    EV_MsgClose();
    // Starts the darkening only now. If the step is added once a pass and 1.0 is full black, 0.02
    // needs 50 passes, which fits in the wait of 60.
    if (Task* fade = Ev0063.fade) EV_SetScreenFadeStep(fade, 0.02f);
    EV_Wait(60);
    // Zibex's run from SheRunsOff has to be over before his queue and the remaining moves are
    // cleared.
    MoveEnds(Zibex);
    EV_ClearMotionQueue(Zibex());
    EV_CameraLookOff();
    EV_ClearMoveObjAll();
}

void CleanUp() {
    // Restores the hint flag only if SetUp saved it, and drops the mark so that a second call
    // cannot write the old byte again.
    if (Ev0063.hintByteSaved) {
        EventFlags[kHintBoxEventFlag] = Ev0063.savedHintByte;
        Ev0063.hintByteSaved = 0;
    }
    EV_StopPlayer(0);
    EV_StopPlayer(kEv0063ZibexSlot);
    EV_StopPlayer(kEv0063RobotSlot);
    EV_StopVoice();
    FreeEventSoundSlots();
    // The bird's own move is ended before the bird is freed further down, so no move is left
    // pointing at it.
    EV_ClearMoveObj(Bird());
    EV_ClearMoveObjAll();
    EV_RemovePlayer(kEv0063ZibexSlot);
    EV_RemovePlayer(kEv0063RobotSlot);
    FreeTaskRef(Ev0063.bird);
    FreeTaskRef(Ev0063.fade);
    // Left at "depart" (or "wait below", skipped early) the car would stay
    // under the scene's command after it: play gives it back to its riders.
    EventFlags[kElevatorCommandFlag] = kCommandNone;
    // Comes after the players are stopped and the moves cleared, so that neither her recorded run
    // nor a leftover goal takes her off the spot.
    PlaceRynToStay({kEv0063EndX, kEv0063EndY, kEv0063EndZ}, kEv0063EndHeading);
    EV_CameraOff();
    EV_EnableControl();
}

// Ryn's run, as runs of equal passes: nearly full stick for 85 passes, an
// about-turn in a few, back for 15 and the stick at rest for 65.
struct RecordedRun {
    int count;
    uint8_t direction, strength;
};
// The counts add up to 168, the size of the array in RunPasses. The first eight runs make the 85
// passes forward, and the final rest begins at pass 103.
constexpr RecordedRun kRynRunRuns[] = {
    {1, 0x07, 0x7C}, {1, 0x07, 0xD3}, {51, 0x06, 0xF6}, {7, 0x08, 0xF5}, {1, 0x06, 0xF6}, {4, 0x06, 0xFA},
    {19, 0x04, 0xF8}, {1, 0x04, 0xFC}, {1, 0xFC, 0x26}, {1, 0x00, 0x00}, {1, 0x7C, 0x0C}, {1, 0x84, 0xEB},
    {1, 0x85, 0xF4}, {1, 0x87, 0xF3}, {1, 0x86, 0xF2}, {1, 0x84, 0xF8}, {2, 0x84, 0xF7}, {6, 0x83, 0xF7},
    {1, 0x83, 0xF6}, {1, 0x7B, 0x63}, {65, 0x00, 0x00},
};
constexpr std::array<PadInputRecord, 168> RunPasses() {
    std::array<PadInputRecord, 168> passes{};
    size_t i = 0;
    for (const RecordedRun& run : kRynRunRuns) {
        // The index i carries on from run to run: runs one and two fill passes 0 and 1, the third
        // fills 2 to 52. The size check stops a table that is too long, and one that is too short
        // would leave zeros, a stick at rest.
        for (int k = 0; k < run.count && i < passes.size(); ++k, ++i) {
            passes[i].buttons = 0;
            // Keeps the byte's bits in a signed field: 0x84 becomes -124 and 0xFC becomes -4, a
            // little to the other side of 0.
            passes[i].direction = static_cast<int8_t>(run.direction);
            passes[i].strength = run.strength;
        }
    }
    return passes;
}
constexpr auto kRynRunPasses = RunPasses();

} // namespace

// Points into the constant array, which lives as long as the program, so the list stays valid
// while it is being played back.
const PadInputList Ev0063RynRuns = {kRynRunPasses.data(), static_cast<uint32_t>(kRynRunPasses.size())};

void Ev0063Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the work first, so that neither the saved-hint mark nor a task from an earlier
        // play is taken for this one's.
        ClearEventWork(Ev0063);
        SetUp();
        SheCatchesUp();
        TheRobotComes();
        TheOffer();
        SheRunsOff();
        UpSheGoes();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0063Header = {Ev0063Main, Packs};

void BindEv0063() {
    // Static, since the pack table and the bird's motions go on using its address after binding.
    static TexList bird;
    BirdTexlist = &bird;
    Packs[0] = {"ZIBEX", ProgramTexlist("ZIBEX")};
    Packs[1] = {"VER2_WING", BirdTexlist};
    Packs[2] = {nullptr, nullptr};
}

// Graxol's arrival in Orlumbra.
#include "events/scripts/zibex/ev0007.h"

#include <array>

#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/seam_join.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Stages a stand-off in seven acts that Ev0007Main runs in order: two heroes wait, a hover pod
// sinks in front of them and leaves after an exchange of lines, and a racing pod then charges
// them. Nearly all places are given by At as distances ahead, up and aside of the spot where Zibex
// ends, so the whole staging moves with that one point. The look target in the shared Ev0007
// record is an actor that heads and camera follow, so moving it steers them. CleanUp frees what
// the acts made and sets the end pose, and BindEv0007 must run before the scene.
Ev0007Work Ev0007;

namespace {

constexpr std::array<const char*, 12> kLines = {
    "\x07" "Ho ho ho! Well met, Zibex!",            // 0 Graxol, voice 431
    "\x07" "Nice hat. Did you lose a bet?",          // 1 Zibex, voice 432
    "\x07" "Silence, you pest!",                    // 2 Graxol, voice 433
    "\x07" "I am Graxol, the finest mind",        // 3 Graxol, voice 434
    "\x07" "this world has ever known!",            // 4 Graxol, voice 434
    "\x07" "Never heard of you.",                   // 5 Zibex, voice 435
    "\x07" "You will!\nMy plans begin today!",       // 6 Graxol, voice 436
    "\x07" "What are you\nafter this time?",         // 7 Torvy, voice 437
    "\x07" "The gems!\nEvery last one of them!",     // 8 Graxol, voice 438
    "\x07" "Stay out of my way,\nboth of you.",      // 9 Graxol, voice 439
    "\x07" "Come and make us, then!",               // 10 Zibex, voice 440
    "\x07" "Then I'll take them by force!",         // 11 Graxol, voice 441
};
// The first slot's sentence of lines 3 and 4 in one line.
constexpr std::array<const char*, 12> kFirstSlotLines = {
    kLines[0], kLines[1], kLines[2], "\x07" "I am Graxol, the finest mind\nthis world has ever known!", nullptr,
    kLines[5], kLines[6], kLines[7], kLines[8], kLines[9], kLines[10], kLines[11]};

} // namespace

constexpr EventMessageTable<12> Ev0007Lines = {{kFirstSlotLines, kLines, kLines, kLines, kLines}};
static_assert(EnglishInEverySlot<12>(kLines).AllCentred());

namespace {

// The square Zibex ends on; the pod comes down ahead of him, along the
// heading he faces (0x3000), and Graxol's racing pod waits far off and low
// along the same way.
constexpr Vec3 kEnd = {kEv0007EndX, kEv0007EndY, kEv0007EndZ};
// 0x3000 of 0x10000 is 67.5 degrees, and the direction is (sin, 0, cos) = (0.9239, 0, 0.3827). It
// has length 1 and is square to kAside, so the distances given to At are world units. A new end
// facing needs both vectors worked out again.
constexpr Vec3 kAhead = {0.9239f, 0.0f, 0.3827f};  // heading 0x3000
constexpr Vec3 kAside = {-0.3827f, 0.0f, 0.9239f}; // a quarter turn to his left
// The pod starts 52 up and sinks to 12, a drop of 40, while staying 50 ahead.
constexpr float kPodAhead = 50.0f, kPodHigh = 52.0f, kPodSunk = 12.0f;

// Negative ahead is behind Zibex and negative aside is to his right. At(0, 0, 8), for example, is
// kEnd plus (-3.06, 0, 7.39).
Vec3 At(float ahead, float up, float aside = 0.0f) {
    return {kEnd.x + kAhead.x * ahead + kAside.x * aside, kEnd.y + up, kEnd.z + kAhead.z * ahead + kAside.z * aside};
}

// Of the four slots the acts use 1 for the hover pod's hum, 2 for the racer's hum and 3 for its
// roar.
constexpr int32_t kSoundSet = 75, kSoundSlots = 4, kMusic = 33;
constexpr int32_t kPodHum = 1333, kRacerHum = 1334, kRacerRoar = 1335, kCharge = 1336, kSoundFrames = 1800;
constexpr int32_t kFirstVoice = 431;
constexpr int32_t kTorvyPoints = 48;
constexpr int32_t kZibexRecord = 15, kTorvyRecord = 14; // 15 and 30 frames
constexpr int kPodMotion = 2;                           // the pod's 32-frame motion

TexPackTableEntry Packs[7];
Action* TorvyPoints = nullptr;
TexList* PodTexlist = nullptr;

Task* Zibex() { return EV_GetPlayer(0); }
Task* Torvy() { return EV_GetPlayer(kEv0007TorvySlot); }
TexList* ZibexTexlist() { return CharacterMainTable[Character::Zibex].texlist; }
// An actor that is given no action here and serves as a point to look at; it has to be made before
// the heads or the camera are tied to it.
Task* Target() { return Ev0007.lookTarget; }
constexpr auto Shot = EventShotAt;

void Place(Task* t, Vec3 at, int32_t rotationY) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, rotationY, 0);
}
void Line(int32_t line) { EV_MsgShow(Ev0007Lines.Line(static_cast<std::size_t>(line))); }
void Voice(int32_t line) { EV_PlayVoiceAfter(kFirstVoice + line - (line > 4 ? 1 : 0)); }
// The acts often call this twice, first over 1 frame to set a starting level and then over a
// longer time to slide away from it.
void Volume(int32_t slot, int32_t volume, int32_t frames) { SetEventSoundParamA(slot, volume, frames); }
void StartSlot(int32_t slot, int32_t sound) { StartEventSound(slot, sound, kSoundFrames); }

void TheHeroesWait() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    EV_StopPlayer(0);
    const Vec3 look = At(30.0f, 10.0f);
    EV_CreateActorAt(Ev0007.lookTarget.Into(), look.x, look.y, look.z, 0, 0, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Target(), 0);
    // The target is put back once its ground flags are 0, so it hangs 10 above Zibex's ground
    // whatever the frame in between did to its height.
    Place(Target(), look, 0);
    // beat 2
    Place(Zibex(), kEnd, 0x3000);
    EV_LookAtTaskPoint(Zibex(), Target(), 0.0f, 8.0f, 0.0f);
    const Vec3 torvy = At(-2.0f, 0.0f, 9.0f);
    EV_CreatePlayer(kEv0007TorvySlot, TorvyMain, torvy.x, torvy.y, torvy.z, 0, 0x4000 - 0x2D00, 0);
    EV_Wait(1);
    EV_LookAtTaskPoint(Torvy(), Target(), 0.0f, 8.0f, 0.0f);
    // The pose Torvy was made with lasts a frame; this one, 3 behind Zibex and 12 to his left, is
    // the one he waits in.
    Place(Torvy(), At(-3.0f, 0.0f, 12.0f), 0x3000);
    // beat 3
    const Vec3 pod = At(kPodAhead, kPodHigh);
    EV_CreateHoverPod(pod.x, pod.y, pod.z, 0, 0xD600, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(EV_GetHoverPod());
    // Without the bound actor models there is no motion table, and the pod is then left with an
    // empty queue.
    if (const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions)
        EV_QueueAction(EV_GetHoverPod(), motions[kPodMotion].action, PodTexlist, 1.0f, kControlMotionLoop, 0);
    // beat 4
    const Vec3 wait = At(400.0f, -60.0f);
    // The racing pod is made now but waits 400 ahead and 60 below, and stays out of the action
    // until GraxolCharges poses it.
    EV_CreateGraxolPod(wait.x, wait.y, wait.z, 0, 0x9700, 0);
    EV_Wait(1);
    EV_SetGraxolPodParam(0.8f);
}

void ThePodComesDown() {
    Shot(EventCurve::Cosine, 0, At(0.0f, 8.0f, 6.0f), {-30.0f, 10.0f, 20.0f});
    Shot(EventCurve::Cosine, 60, At(0.0f, 8.0f, 6.0f), {-22.0f, 8.0f, 14.0f});
    Voice(0);
    Line(0);
    // beat 6
    EV_QueueAction(Zibex(), ZibexEvMotion(kZibexRecord), ZibexTexlist(), 0.5f, kControlMotionLoop, 0);
    EV_QueueAction(Torvy(), TorvyEvMotion(kTorvyRecord), TorvyTexlist(), 1.0f, kControlMotionLoop, 8);
    EV_Wait(20);
    // beat 7: the heads swing after the target
    const Vec3 from = At(30.0f, 10.0f), to = At(25.0f, 40.0f, -20.0f);
    // In 5 frames the target goes from 10 to 40 up and 20 to the right, and both heads follow
    // because they are tied to it.
    EV_SetMoveObj(Target(), from.x, from.y, from.z, to.x, to.y, to.z, 5);
    EV_Wait(33);
    // beat 8
    Place(Target(), At(0.0f, -300.0f), 0);
    EV_LookOff(Zibex());
    EV_LookOff(Torvy());
    const Vec3 under = At(kPodAhead, kPodSunk - 4.0f);
    EV_LookAtPos(Zibex(), under.x, under.y, under.z);
    EV_LookAtPos(Torvy(), under.x, under.y, under.z);
    SetMusic(kMusic);
    StartSlot(1, kPodHum);
    Volume(1, -60, 1);
    EV_Wait(1);
    Volume(1, -50, 80);
    EV_Wait(30);
    // beat 9
    Place(Zibex(), kEnd, 0x2000);
    Place(Torvy(), At(-3.0f, 0.0f, 12.0f), 0x1000);
    const Vec3 sunk = At(kPodAhead, kPodSunk);
    EV_MoveHoverPod(sunk.x, sunk.y, sunk.z, 100);
    Shot(EventCurve::Cosine, 0, At(kPodAhead, kPodHigh), {-kAhead.x * 80.0f, -30.0f, -kAhead.z * 80.0f});
    Shot(EventCurve::Cosine, 100, At(kPodAhead, kPodSunk + 6.0f), {-kAhead.x * 70.0f, -6.0f, -kAhead.z * 70.0f});
    EV_Wait(30);
}

void GraxolNamesHimself() {
    EV_SetFaceAnim(Zibex(), "EECECCDCC0");
    Voice(1);
    EV_MsgShowTimed(60, Ev0007Lines.Line(1));
    EV_ClearFaceAnim(Zibex());
    // beat 11
    const Vec3 pod = At(kPodAhead, kPodSunk + 6.0f);
    Shot(EventCurve::Linear, 0, pod, {-kAhead.x * 30.0f, -10.0f, -kAhead.z * 30.0f});
    Shot(EventCurve::Linear, 50, pod, {-kAhead.x * 26.0f, -8.0f, -kAhead.z * 26.0f});
    Volume(1, -40, 40);
    Voice(2);
    EV_MsgShowTimed(50, Ev0007Lines.Line(2));
    // beat 12: the pod holds still
    EV_SetHoverPodMode(5);
    Shot(EventCurve::Linear, 0, pod, {-kAhead.x * 16.0f, 0.0f, -kAhead.z * 16.0f});
    Shot(EventCurve::Linear, 25, {pod.x, pod.y + 4.0f, pod.z}, {-kAhead.x * 16.0f, -2.0f, -kAhead.z * 16.0f});
    Voice(3);
    Line(3);
    EV_Wait(25);
    // beat 13
    Shot(EventCurve::Linear, 75, pod, {-kAhead.x * 14.0f + 6.0f, 2.0f, -kAhead.z * 14.0f});
    EV_Wait(5);
    Line(4);
    EV_Wait(70);
    // beat 14
    Shot(EventCurve::Linear, 45, pod, {-kAhead.x * 18.0f + 10.0f, 4.0f, -kAhead.z * 18.0f});
    EV_Wait(50);
    // beat 15
    EV_QueueAction(Torvy(), TorvyPoints, TorvyTexlist(), 1.1f, kControlMotionLoop, 8);
    const Vec3 head = At(0.0f, 7.0f);
    Shot(EventCurve::Linear, 0, head, {kAhead.x * 14.0f, 1.0f, kAhead.z * 14.0f});
    // Unlike Shot this takes a place in the world: the camera closes from 14 to 12 in front of
    // Zibex's head and rises from 1 to 2 above it.
    EV_CameraMoveA(EventCurve::Linear, 90, head.x + kAhead.x * 12.0f, head.y + 2.0f, head.z + kAhead.z * 12.0f);
    EV_WaitVoiceEnd();
    // beat 16
    EV_SetFaceAnim(Zibex(), "CCCCCCCC0");
    Voice(5);
    EV_MsgShowTimed(70, Ev0007Lines.Line(5));
    EV_ClearFaceAnim(Zibex());
}

// The speaker's face before the voice with Japanese voices, after its
// request with English ones.
void FaceAndVoice(Task* speaker, const char* japanese, const char* english, int32_t line) {
    // With any other language value no face is set. The line is shown without a time, so the
    // caller counts the frames and clears the face.
    if (SpeechLanguage == 0) EV_SetFaceAnim(speaker, japanese);
    Voice(line);
    if (SpeechLanguage == 1) EV_SetFaceAnim(speaker, english);
    Line(line);
}

void TheyTalkBack() {
    Shot(EventCurve::Linear, 180, At(0.0f, 8.0f, 6.0f), {kAhead.x * 30.0f, 6.0f, kAhead.z * 30.0f});
    Voice(6);
    EV_MsgShowTimed(90, Ev0007Lines.Line(6));
    // beat 18
    const Vec3 beside = At(0.0f, 0.0f, 8.0f);
    // Torvy steps from 3 behind and 12 aside to level with Zibex and 8 aside, the same spot
    // TheCharge places him on.
    EV_MoveToPointEx(Torvy(), beside.x, beside.y, beside.z, 0.9f, 1.0f);
    EV_QueueAction(Torvy(), TorvyEvMotion(kTorvyRecord), TorvyTexlist(), 1.0f, kControlMotionLoop, 8);
    EV_Wait(20);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    // beat 19
    FaceAndVoice(Torvy(), "EDEDDC0", "DEDDC0", 7);
    EV_Wait(80);
    EV_ClearFaceAnim(Torvy());
    // beat 20
    const Vec3 pod = At(kPodAhead, kPodSunk + 6.0f);
    Shot(EventCurve::Cosine, 0, pod, {-kAhead.x * 75.0f, 4.0f, -kAhead.z * 75.0f});
    Shot(EventCurve::Cosine, 160, {pod.x, pod.y + 14.0f, pod.z}, {-kAhead.x * 90.0f, 0.0f, -kAhead.z * 90.0f});
    Volume(1, -20, 60);
    const Vec3 back = At(kPodAhead + 30.0f, kPodSunk + 24.0f);
    EV_MoveHoverPod(back.x, back.y, back.z, 150);
    Voice(8);
    EV_MsgShowTimed(60, Ev0007Lines.Line(8));
    Volume(1, -30, 120);
    Voice(9);
    EV_MsgShowTimed(120, Ev0007Lines.Line(9));
}

void ThePodFliesOff() {
    Shot(EventCurve::Linear, 0, At(0.0f, 8.0f, 6.0f), {-kAhead.x * 24.0f, 4.0f, -kAhead.z * 24.0f});
    EV_CameraPerspective(EventCurve::Cosine, 60, 10923);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    // beat 22
    FaceAndVoice(Zibex(), "CDECDCC0", "CD", 10);
    EV_Wait(48);
    // The line stands for 48 + 12 frames. An English face ends at 48, the others only once the
    // window has closed.
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Zibex());
    EV_Wait(12);
    EV_MsgClose();
    if (SpeechLanguage != 1) EV_ClearFaceAnim(Zibex());
    // beat 23
    EV_CameraPerspective(EventCurve::Cosine, 1, 12561);
    EV_Wait(1);
    // beat 24
    const Vec3 back = At(kPodAhead + 30.0f, kPodSunk + 24.0f);
    Shot(EventCurve::Cosine, 0, back, {-kAhead.x * 120.0f, -10.0f, -kAhead.z * 120.0f});
    Shot(EventCurve::Cosine, 160, {back.x, back.y - 10.0f, back.z}, {-kAhead.x * 120.0f, 0.0f, -kAhead.z * 120.0f});
    EV_Wait(5);
    Voice(11);
    Line(11);
    Volume(1, 0, 20);
    // 0x8000 is half a turn, made in the 20 frames waited below, so the pod has come round before
    // its jet is lit and it leaves.
    EV_TurnHoverPod(0, 0x8000, 0, 20, 0);
    EV_Wait(20);
    // beat 25
    Volume(1, -20, 30);
    EV_SetHoverPodJet(1);
    const Vec3 away = At(400.0f, 40.0f);
    EV_MoveTurnHoverPod(away.x, away.y, away.z, 0, 0, 0, 60, 0);
    EV_Wait(63);
    // beat 26
    Volume(1, -90, 100);
    EV_SetHoverPodJet(0);
    const Vec3 further = At(520.0f, -20.0f);
    EV_MoveTurnHoverPod(further.x, further.y, further.z, 0, 0x5E00, 0, 60, 0);
    EV_Wait(30);
    // beat 27
    Shot(EventCurve::Cosine, 140, further, {-kAhead.x * 300.0f, 20.0f, -kAhead.z * 300.0f});
    EV_Wait(25);
    EV_FreeHoverPod();
    EV_Wait(4);
    EV_MsgClose();
    // The hum is on a sound slot of its own, so freeing the pod is followed by stopping the slot.
    StopEventSound(1);
}

void GraxolCharges() {
    const Vec3 beyond = At(450.0f, -80.0f), hover = At(150.0f, 40.0f);
    EV_SetGraxolPodPose(beyond.x, beyond.y, beyond.z, 0, 0x8800, 0);
    EV_Wait(2);
    EV_MoveGraxolPod(hover.x, hover.y, hover.z);
    StartSlot(2, kRacerHum);
    Volume(2, 45, 1);
    EV_Wait(1);
    // From 45 to 60 over the same 94 frames as the wait, so the hum swells as the racer comes up
    // from 80 below to 40 above.
    Volume(2, 60, 94);
    EV_Wait(94);
    // beat 29
    EV_SetGraxolPodPose(hover.x, hover.y, hover.z, 0, 0x9E00, 0);
    Volume(2, 80, 1);
    Shot(EventCurve::Linear, 0, hover, {kAside.x * 30.0f, 4.0f, kAside.z * 30.0f});
    Shot(EventCurve::Linear, 60, hover, {kAside.x * 24.0f - 10.0f, 6.0f, kAside.z * 24.0f});
    EV_Wait(60);
    Shot(EventCurve::Linear, 60, hover, {kAside.x * 20.0f - 16.0f, 8.0f, kAside.z * 20.0f});
    EV_Wait(0);
    EV_Wait(61);
    // beat 30
    Place(Target(), hover, 0);
    const Vec3 low = At(20.0f, -20.0f);
    EV_CameraMoveA(EventCurve::Cosine, 0, low.x, low.y, low.z);
    EV_CameraMoveA(EventCurve::Cosine, 65, low.x, low.y + 10.0f, low.z);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Target(), 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(70);
    // beat 31
    EV_CameraLookOff();
    StartSlot(3, kRacerRoar);
    Volume(2, 90, 1);
    Shot(EventCurve::Linear, 0, hover, {kAhead.x * 30.0f, 6.0f, kAhead.z * 30.0f});
    Shot(EventCurve::Linear, 30, hover, {kAhead.x * 22.0f, 5.0f, kAhead.z * 22.0f});
    StopEventSound(1);
    EV_Wait(1);
    Volume(2, 100, 10);
    EV_GraxolPodJet0();
    EV_Wait(10);
    Volume(2, 80, 1);
    EV_GraxolPodJet2();
    Volume(2, 90, 10);
    EV_Wait(10);
    Volume(2, 70, 110);
    EV_GraxolPodJet0();
    EV_Wait(10);
    // This rise is meant for 160 frames but runs for 75, the 10 here and 20 + 45 in TheCharge,
    // before the volume is pulled down to 10.
    Volume(2, 110, 160);
    // Raised from the 0.8 set in TheHeroesWait, and before TheCharge orders the racer's last move.
    EV_SetGraxolPodParam(6.0f);
    EV_GraxolPodJet3();
    EV_Wait(10);
}

void TheCharge() {
    const Vec3 low = At(20.0f, -20.0f), hover = At(150.0f, 40.0f), heads = At(5.0f, 14.0f);
    EV_CameraMoveA(EventCurve::Cosine, 0, low.x, low.y, low.z);
    EV_CameraMoveA(EventCurve::Cosine, 50, low.x, low.y + 10.0f, low.z);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Target(), 0.0f, 0.0f, 0.0f, 0);
    // The target runs the racer's own line, from the hover point to 14 above the ground just ahead
    // of Zibex, in 60 of the 65 frames waited. The camera looks at the target, so it sweeps down
    // with the charge.
    EV_SetMoveObj(Target(), hover.x, hover.y, hover.z, heads.x, heads.y, heads.z, 60);
    EV_MoveGraxolPod(heads.x, heads.y, heads.z);
    EV_Wait(20);
    EV_GraxolPodJet2();
    EV_Wait(45);
    // beat 33
    EV_SetAngle(Zibex(), 0, 0x0A00, 0);
    Place(Torvy(), At(0.0f, 0.0f, 8.0f), 0xFB00);
    EV_GraxolPodJet1();
    Volume(2, 10, 30);
    PlayEventSoundOneShot(kCharge, 110, 0, 0);
    const Vec3 by = At(-6.0f, 6.0f, -14.0f);
    EV_CameraMoveA(EventCurve::Cosine, 0, by.x, by.y, by.z);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0, 0, 0xFE00);
    // The camera drifts for 140 of the 180 frames waited, which leaves 40 at rest before the sound
    // is stopped.
    EV_CameraMoveA(EventCurve::Cosine, 140, by.x - 4.0f, by.y + 2.0f, by.z - 4.0f);
    EV_CameraMoveB(EventCurve::Cosine, 140, 0, 0, 0);
    EV_Wait(180);
    // beat 34
    StopEventSound(2);
    EV_MsgClose();
}

void CleanUp() {
    // A skip can fall in the middle of a line, so the voice is stopped here and not left to run
    // out.
    EV_StopVoice();
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    // Running object moves are dropped before the look target is freed, since two acts set such
    // moves on it.
    EV_ClearMoveObjAll();
    EV_SetPosition(Zibex(), kEv0007EndX, kEv0007EndY, kEv0007EndZ);
    EV_SetAngle(Zibex(), 0, kEv0007EndRotationY, 0);
    EV_RemovePlayer(kEv0007TorvySlot);
    FreeTaskRef(Ev0007.lookTarget);
    // A full play has already freed the hover pod in ThePodFliesOff; this call is for a scene
    // skipped before that.
    EV_FreeHoverPod();
    EV_FreeGraxolPod();
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0007Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0007);
        TheHeroesWait();
        ThePodComesDown();
        GraxolNamesHimself();
        TheyTalkBack();
        ThePodFliesOff();
        GraxolCharges();
        TheCharge();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0007Header = {Ev0007Main, Packs};

void BindEv0007() {
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    // Six names fill entries 0 to 5 and n ends at 6, where the null pair closes the list. That
    // uses up the seven entries of Packs, so one more name needs a larger array.
    int n = 0;
    for (const char* name : {"EV_GRAXMOBLE0", "gxm1jet", "gxm1jetb", "EV_GRAXMOBLE1", "EV_GRAXOL_BODY", "FENNO"})
        Packs[n++] = {name, ProgramTexlist(name)};
    Packs[n] = {nullptr, nullptr};
    // Without the character library the pointing action is null, while the packs above are set
    // either way.
    TorvyPoints = AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___FENNO_ACTIONS", kTorvyPoints)
                                         : nullptr;
}

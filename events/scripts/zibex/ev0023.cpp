// Zibex comes to and sees the hover pod leave.
#include "events/scripts/zibex/ev0023.h"

#include <cstdint>

#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/actors/hover_pod.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/sound/music.h"

// Plays Zibex's coming to, his run after the departing pod and his resolve to catch Graxol.
// Ev0023Main clears the work, then runs HeComesTo, HeRunsAfterIt and HeResolves in turn; the first
// sets up the sound, the white and the pod that the others go on using. The pod's flight and his
// walks run on across the shots while the scene waits. He gets from spot to spot partly on foot
// and partly by being set down, and CleanUp puts him on his end spot.
Ev0023Work Ev0023;

constexpr EventMessageTable<6> Ev0023Lines = EnglishInEverySlot<6>({
    "\x07" "Ugh... What just happened?",         // 0 Zibex, voice 595
    "\x07" "That was no dream.\nI'm sure of it.", // 1 Zibex, voice 596
    "\x07" "Huh?!",                              // 2 Zibex, voice 597
    "\x07" "Graxol!",                            // 3 Zibex, voice 598
    "\x07" "What's he up to around here?",       // 4 Zibex, voice 599
    "\x07" "Whatever.\nThis time I'll get him!",  // 5 Zibex, voice 600
});
static_assert(Ev0023Lines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 75, kSlots = 3, kMusic = 37, kSoundParameter = 1800;
constexpr int32_t kHum = 760, kPodLeaves = 1335, kPodRoars = 1336;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// His event records of 16, 15, 15, 30 and 31 frames, and his run.
constexpr int32_t kComesTo = 22, kGetsUp = 23, kStance = 42, kShrugs = 24, kClenches = 25;
constexpr int32_t kZibexRuns = 4;
constexpr int32_t kDegrees70 = 12743;
constexpr float kWalkSpeed = 1.3f;

// His first spot, where he is put back to watch, the ends of his run and
// walk on, and his end spot.
constexpr Vec3 kFirstSpot = {-724.0f, 14.44f, -560.0f};
constexpr Vec3 kWatching = {-724.0f, 14.44f, -630.0f};
constexpr Vec3 kRunEnd = {-724.0f, 14.44f, -755.0f};
constexpr Vec3 kWalkOn = {-744.0f, 14.44f, -870.0f};
// The last walk ends here, and CleanUp then sets him on kEnd, some 0.16 further along in z. Keep
// the two close, or he will be seen to jump as the scene ends.
constexpr Vec3 kEndSpot = {-724.0f, 14.443f, -885.378f};
constexpr Vec3 kEnd = {kEv0023EndX, kEv0023EndY, kEv0023EndZ};
// The pod: where it rests, where it flies first and where it turns away.
constexpr Vec3 kPodAt = {-850.0f, 128.44f, -780.0f};
constexpr Vec3 kPodGoal = {-900.0f, 160.0f, -1318.0f};
constexpr Vec3 kPodAway = {-1050.0f, 180.0f, -1515.0f};

TexPackTableEntry Packs[2] = {{nullptr, nullptr}, {nullptr, nullptr}};

Task* Zibex() { return ZibexInScene(); }
constexpr auto Zib = ZibexPlaysRecord;
void Line(int line) { EV_MsgShow(Ev0023Lines.Line(static_cast<std::size_t>(line))); }
void Cut(Vec3 at, Vec3 offset) { EventShotAt(EventCurve::Linear, 0, at, offset); }
void Move(int32_t frames, Vec3 at, Vec3 offset) { EventShotAt(EventCurve::Linear, frames, at, offset); }
void WalkTo(Vec3 to, float a, float b) { EV_MoveToPointEx(Zibex(), to.x, to.y, to.z, a, b); }
// A line of his: the voice, the mouth, the line, then the voice's end.
void Says(int32_t voice, int line, const char* japanese, const char* english) {
    EV_PlayVoiceAfter(voice);
    SetFaceFor(Zibex(), japanese, english);
    Line(line);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
}

// Beats 1 to 9: out of the white he comes to and the pod lifts off.
void HeComesTo() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    EV_CameraPerspective(EventCurve::Cosine, 1, kDegrees70);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    // The white is up from the start and held for the first 30 frames, while he and the pod are
    // put in place behind it.
    Ev0023.white = EV_CreateScreenFade(1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    StartEventSound(2, kHum, kSoundParameter);
    SetEventSoundParamA(2, -120, 120);
    EV_SetPosition(Zibex(), kFirstSpot.x, kFirstSpot.y, kFirstSpot.z);
    EV_SetAngle(Zibex(), 0, 0, 0);
    Zib(kComesTo, 0.35f, kLoop, 0);
    EventShotAt(EventCurve::Cosine, 0, {kFirstSpot.x, kFirstSpot.y + 3.0f, kFirstSpot.z}, {-12.0f, 1.0f, 14.0f});
    EV_CreateHoverPod(kPodAt.x, kPodAt.y, kPodAt.z, 0, 0xC800, 0);
    EV_SetFaceAnim(Zibex(), "VVVVVVVVVVVVVVVVVVVV");
    EV_Wait(30);
    if (Ev0023.white) EV_SetScreenFadeStep(Ev0023.white, -1.0f / 60.0f);
    EV_Wait(35);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    NewFace(Zibex(), "WXBABAB");
    Move(110, {kFirstSpot.x, kFirstSpot.y + 3.0f, kFirstSpot.z}, {12.0f, 2.0f, 14.0f});
    EV_Wait(110);
    StopEventSound(2);
    // Written out here and not through Says, because a camera move has to start ten frames into
    // the line.
    EV_PlayVoiceAfter(595);
    SetFaceFor(Zibex(), "DAE", "DD");
    Line(0);
    EV_Wait(10);
    Move(185, {kFirstSpot.x, kFirstSpot.y + 6.0f, kFirstSpot.z}, {30.0f, 8.0f, 30.0f});
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_Wait(10);
    Zib(kGetsUp, 0.4f, kLoop, 24);
    EV_Wait(5);
    Says(596, 1, "EAD", "EAD");
    EV_MsgClose();
    // The flight outlasts this beat: 45 of its 190 frames are waited here and the rest runs on
    // under HeRunsAfterIt.
    EV_MoveHoverPod(kPodGoal.x, kPodGoal.y, kPodGoal.z, 190);
    EV_Wait(10);
    StartEventSound(0, kPodLeaves, kSoundParameter);
    PlayEventSoundOneShot(kPodRoars, 0, 0, 0);
    Cut(kPodAt, {60.0f, 40.0f, 60.0f});
    EV_Wait(20);
    SetMusic(kMusic);
    Zib(kStance, 0.6f, kLoop, 0);
    EV_Wait(15);
}

// Beats 10 to 17: he runs after the pod and names Graxol.
void HeRunsAfterIt() {
    EV_SetAngle(Zibex(), 0x0100, 0xA400, 0);
    EV_PlayVoiceAfter(597);
    Line(2);
    EV_Wait(5);
    SetEventSoundParamA(0, -30, 80);
    SetEventSoundParamB(0, -60, 80);
    // He is set down 70 further along, from z -560 to -630, just before the camera cuts from the
    // pod to him.
    EV_SetPosition(Zibex(), kWatching.x, kWatching.y, kWatching.z);
    Cut(kWatching, {10.0f, 8.0f, 18.0f});
    Move(80, kWatching, {-14.0f, 10.0f, 22.0f});
    EV_MsgClose();
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexRuns), ZibexSceneTexlist(), 1.9f, kLoop, 0);
    EV_Wait(10);
    WalkTo(kRunEnd, 2.0f, 1.0f);
    // Nothing checks that this run has ended: he has these 40 frames and 48 more under the pod's
    // shot to cover the 125 to kRunEnd before the camera cuts there.
    EV_Wait(40);
    SetEventSoundParamA(0, 0, 50);
    SetEventSoundParamB(0, 0, 1);
    EventShotAt(EventCurve::Linear, 0, kPodGoal, {80.0f, 30.0f, 120.0f});
    EV_CameraMoveB(EventCurve::Linear, 50, 0, 0x9000, 0);
    // His look is held on a point 40 above the pod's goal until EV_LookOff in HeResolves.
    EV_LookAtPos(Zibex(), kPodGoal.x, kPodGoal.y + 40.0f, kPodGoal.z);
    EV_Wait(48);
    StopEventSound(0);
    Cut(kRunEnd, {0.0f, 12.0f, 40.0f});
    EV_CameraFollowTask(Zibex());
    EV_Wait(1);
    WalkTo(kWalkOn, kWalkSpeed, 2.0f);
    EV_Wait(20);
    Says(598, 3, "F", "F");
    EV_MsgClose();
    EV_CameraFollowOff();
    Cut(kWalkOn, {40.0f, 15.0f, 40.0f});
    // An angle of -8192 is an eighth of the 65536 turn, or 45 degrees, taken negative.
    EV_MoveTurnHoverPod(kPodAway.x, kPodAway.y, kPodAway.z, 0, -8192, 0, 110, 1);
    Move(30, kWalkOn, {30.0f, 12.0f, 45.0f});
    // The wait is capped at 300 frames, so that a walk kept from its goal cannot hold the scene
    // for good.
    WaitMoveEndWithin(Zibex(), 300);
    Move(30, kWalkOn, {20.0f, 10.0f, 50.0f});
}

// Beats 18 to 21: on his end spot he resolves to get Graxol this time.
void HeResolves() {
    WalkTo(kEndSpot, kWalkSpeed, 2.5f);
    WaitMoveEndWithin(Zibex(), 300);
    EV_LookOff(Zibex());
    Zib(kStance, 0.5f, kLoop, 8);
    EV_Wait(70);
    Cut(kEndSpot, {-6.0f, 4.0f, 24.0f});
    Move(100, kEndSpot, {-10.0f, 6.0f, 34.0f});
    EV_Wait(10);
    Says(599, 4, "EDC", "EDC");
    // The shrug is set to play once and the clench to loop, with no wait between the calls, so his
    // last line is spoken over them.
    Zib(kShrugs, 1.0f, kOnce, 4);
    Zib(kClenches, 1.0f, kLoop, 4);
    Says(600, 5, "F", "FFF");
    EV_MsgClose();
}

// The pod has no ref in Ev0023 and is freed by its own call; the work holds just the white.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_SetPosition(Zibex(), kEnd.x, kEnd.y, kEnd.z);
    EV_SetAngle(Zibex(), kEv0023EndAngles[0], kEv0023EndAngles[1], kEv0023EndAngles[2]);
    EV_StopPlayer(0);
    FreeTaskRef(Ev0023.white);
    EV_FreeHoverPod();
    FreeEventSoundSlots();
}

} // namespace

void Ev0023Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0023);
        HeComesTo();
        HeRunsAfterIt();
        HeResolves();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0023Header = {Ev0023Main, Packs};

// Fills the first entry alone, which keeps the null one after it as the end of the list.
void BindEv0023() { Packs[0] = {"EV_GRAXMOBLE0", ProgramTexlist("EV_GRAXMOBLE0")}; }

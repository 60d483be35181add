// The missile that came down on the city without going off.
#include "events/scripts/torvy/ev004D.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "characters/ryn/ryn.h"
#include "core/bind/program_data.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_trace.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/movers.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/ryn_rides.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev0012.h"
#include "fields/field_control.h"
#include "fields/vellgrove/traffic.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays one scripted scene from start to end, with BindEv004D laying the landing path and the pack
// table that the scene later uses. Ev004DMain in Play mode clears this shared work, lets Setting
// make the actors, then runs the beats one after another; each beat gives orders to camera, actors
// and sound and then waits a counted number of frames or for a voice to end. The bird, the missile
// and the follower are held here so that a later beat, or CleanUp, can reach and free them. Timing
// rests on the waits, so changing one length shifts whatever runs beside it.
Ev004DWork Ev004D;

namespace {

// The index of a line is the number passed to Say. The leading byte stands in a literal of its own
// because a hex escape takes in every hex digit after it: joined to "Fire!", it would swallow the
// F.
constexpr std::array<const char*, 11> kEnglish = {
    "\x07" "That's Graxol!\nWhere did Zibex get to?",     // 0 Torvy, voice 792
    "\x07" "I'm finished...",                            // 1 Graxol, voice 793
    "\x07" "Murko beaten, and Skarnhold\na wreck!",      // 2 Graxol, voice 793
    "\x07" "No matter! Vellgrove\nwill fall all the same!", // 3 Graxol, voice 794
    "\x07" "If that missile goes up,\nthe city's done for!", // 4 Torvy, voice 797
    "\x07" "Fire!",                                      // 5 Graxol, voice 798
    "\x07" "It's a dud!",                                // 6 Graxol, voice 799
    "\x07" "I don't believe it!",                        // 7 Graxol, voice 800
    "\x07" "I'll see to it myself!",                     // 8 Graxol, voice 801
    "\x07" "Oh no...",                                   // 9 Torvy, voice 802
    "\x07" "I have to reach the missile\nbefore he sets it off!", // 10 Torvy, voice 803
};
// Slot 0 says lines 1 and 2 as one; its line 2 shows nothing.
constexpr std::array<const char*, 11> kSlotZero = {
    kEnglish[0], "\x07" "I'm finished... Murko beaten,\nSkarnhold a wreck!", nullptr, kEnglish[3], kEnglish[4],
    kEnglish[5], kEnglish[6], kEnglish[7], kEnglish[8], kEnglish[9], kEnglish[10],
};

// All zero until BindEv004D fills it. Ev004DLanding keeps the address of this storage, so binding
// has to come before the beat that walks the path.
std::array<ActorPathPoint, kEv004DLandingPoints> LandingPoints{};

} // namespace

// The first row is the joined wording and the other four share one array, so a change to kEnglish
// shows in all four, and also in the first row wherever that borrows an entry.
constexpr EventMessageTable<11> Ev004DLines = {{kSlotZero, kEnglish, kEnglish, kEnglish, kEnglish}};
const ActorPath Ev004DLanding = {kEv004DLandingPoints, LandingPoints.data()};

namespace {

constexpr int32_t kSoundSet = 91, kSoundSlots = 4, kMusic = 76, kLaunchMusic = 37, kLeavingMusic = 51;
constexpr int32_t kCrash = 25, kThud = 16, kClank = 1335, kEngine = 745, kFall = 1339, kJets = 1336;
constexpr int32_t kSoundFrames = 1800;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Event records: Torvy's glide, stance, step back, held, shrug, shrug held,
// fright and held fright; Ryn's glide and wave.
constexpr int32_t kTorvyGlides = 64, kTorvyStands = 37, kTorvyBacks = 38, kTorvyHeld = 39;
constexpr int32_t kTorvyShrugs = 43, kTorvyShrugHeld = 44, kTorvyStartled = 33, kTorvyStartledHeld = 34;
constexpr int32_t kRynGlides = 89, kRynWaves = 12;
// Library entries: Ryn's stance, Torvy's run.
constexpr int32_t kRynStands = 69, kTorvyRuns = 47;
// The pod's motions by number.
constexpr int kPodRests = 1, kPodOpens = 2, kPodTalks = 3, kPodShakes = 19;
constexpr int32_t kLensMissile = 0x2FA5;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
// The bird's turns from Ryn's, as she stands on the square.
constexpr int32_t kPlaneTurns[4][3] = {{-768, -28672, 0}, {0, 10496, 0}, {0, 10240, 0}, {0, 12288, 0}};

TexPackTableEntry Packs[5];
TexList* PodTexlist = nullptr;

Task* Torvy() { return EV_GetPlayer(0); }
Task* Ryn() { return EV_GetPlayer(kEv004DRynSlot); }
Task* Pod() { return EV_GetHoverPod(); }
// Gives the origin when the task or its work is missing, so callers need no null check of their
// own. PlaneBy would then place the bird at its bare offset.
Vec3 At(Task* t) { return t && t->work ? t->work->position : Vec3{}; }

// Motions are numbered from 1 and the table from 0, so kPodOpens, 2, reads motions[1]. Without a
// motion table a null action is queued. Calls add to the pod's queue, which is why beats that want
// a motion at once clear the queue first.
void PodPlays(int n, float speed, uint8_t mode, uint8_t blend) {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    EV_QueueAction(Pod(), motions ? motions[n - 1].action : nullptr, PodTexlist, speed, mode, blend);
}
void RynPlays(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), a, ryn_scene::RynTexlist(), speed, mode, blend);
}
void PlaneFlaps() { EV_QueueAction(Ev004D.plane, Ev0012BirdAction(1), Ev0012BirdTexlist(1), 1.0f, kLoop, 0); }
void Place(Task* t, Vec3 at, int32_t heading) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, heading, 0);
}
// A voice of 0 changes the text and leaves the voice already playing alone. Nothing here waits, so
// the caller decides how long the line stays and when it is closed.
void Say(int32_t voice, int line) {
    if (voice) EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev004DLines.Line(static_cast<std::size_t>(line)));
}
// Holds the scene until the voice ends, for shots whose length should follow the speech. The
// message is left up afterwards; the caller closes it or shows the next one.
void SayThrough(int32_t voice, int line) {
    Say(voice, line);
    EV_Wait(1);
    EV_WaitVoiceEnd();
}
// The bird given its turn `turn` from Ryn's angles.
void PlaneTurns(int turn) {
    // Ryn's angles are read at the moment of the call, so she must be turned first and the bird
    // after. If she is gone, the bird keeps the angles it has. `turn` indexes kPlaneTurns
    // unchecked and must be 0 to 3.
    Task* ryn = Ryn();
    if (ryn == nullptr || ryn->work == nullptr) return;
    const TaskWork& w = *ryn->work;
    // Ryn's yaw is a player yaw, while the bird takes a heading, so it is converted before the
    // offset is added. Turn 1, for example, adds 10496 to that heading and leaves pitch and roll
    // as hers.
    const int32_t hers = Heading::FromPlayerYaw(PlayerYaw(w.rotation.y)).Units();
    EV_SetAngle(Ev004D.plane, w.rotation.x + kPlaneTurns[turn][0], hers + kPlaneTurns[turn][1],
                w.rotation.z + kPlaneTurns[turn][2]);
}
// The bird placed off Ryn by `offset` and turned.
void PlaneBy(Vec3 offset, int turn) {
    const Vec3 r = At(Ryn());
    EV_SetPosition(Ev004D.plane, r.x + offset.x, r.y + offset.y, r.z + offset.z);
    PlaneTurns(turn);
}
// The camera's height jumping through `heights` at (x, z), each jump over
// `frames` and followed by a wait of as many.
void ShakeHeights(float x, float z, std::initializer_list<float> heights, int32_t frames) {
    // Takes as many frames as there are heights times `frames`: five heights at 1 frame last 5
    // frames. The camera is left at the last height, so callers finish with a move to the height
    // they want to rest at.
    for (float y : heights) {
        EV_CameraMoveA(Lin, frames, x, y, z);
        EV_Wait(frames);
    }
}
// The missile at x 701.5, z 3300.2, turned (0xFFFF, 0x2000, 0), from height
// a to b over two frames.
void MissileBob(float a, float b, int32_t wait) {
    // The move always lasts two frames, whatever `wait` is. With a wait of 1 the next order comes
    // while this one is half done, which makes the shaking rougher than with a wait of 2.
    EV_SetMoveObjRot(Ev004D.missile, 701.5f, a, 3300.2f, 701.5f, b, 3300.2f, 0xFFFF, 0x2000, 0, 0xFFFF, 0x2000, 0, 2);
    EV_Wait(wait);
}

void Setting() {
    // Changed before anything is made, so the whole scene has this scale. SetVellgroveSkyScale is
    // called both at the end of Play and in CleanUp, which covers a scene that stops early.
    for (int i = 0; i < 3; ++i) StageColourScale[i] = (&kEv004DSkyScale.x)[i];
    StartTorvyScene(kSoundSet, kSoundSlots);
    EventFlags[kTrafficRunningFlag] = 0;
    Place(Torvy(), {340.0f, 0.0f, 1650.3f}, 0x4300);
    EV_SetGroundFlags(Torvy(), 0);
    EV_CreatePlayer(kEv004DRynSlot, RynMain, 340.0f, 0.0f, 1630.3f, 0, 0x7800, 0);
    EV_Wait(1);
    Place(Ryn(), {340.0f, 0.0f, 1630.3f}, 0x7800);
    Ev004D.plane = EV_CreateJoinedActorA();
    TraceSceneMade(Ev004D.plane, SceneMade::Named, nullptr, "bird");
    const Vec3 r = At(Ryn());
    EV_SetPosition(Ev004D.plane, r.x, r.y, r.z);
    if (Ryn() && Ryn()->work) {
        const TaskWork& w = *Ryn()->work;
        EV_SetAngle(Ev004D.plane, w.rotation.x, Heading::FromPlayerYaw(PlayerYaw(w.rotation.y)).Units(), w.rotation.z);
    }
    // Made far below the ground, at height -1300.3, and left there through the first beats;
    // TheOrder gives it its first move. It has to exist before the scale and flags that later
    // beats set on it.
    EV_CreateObjectFunc(Ev004D.missile.Into(), EV_CreateMissile, 701.5f, -1300.3f, 3900.2f, 0xFFF0, 0, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Ev004D.plane, 0);
    PlaneFlaps();
    EV_SetTaskScale(Ev004D.missile, 0.25f);
    EV_CreateHoverPod(233.3f, 82.8f, 1545.0f, 0, 0xD000, 0);
    EV_Wait(2);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(2);
    EV_ClearMotionQueue(Pod());
    EV_SetCollisionEntryBits(Ryn());
    EV_Wait(1);
}

// Beats 1-4: down out of the sky onto the square.
void DownOverTheCity() {
    SetMusic(kMusic);
    // A shot over 0 frames is a cut, and the one after it glides away from there; this pairing
    // recurs in every beat. Here the glide lasts 280 frames, which the waits of 20, 40 and 220
    // below add up to.
    EventShot(Lin, 0, 136.0f, 30.2f, 1507.8f, 0x1400, 0x2C00, 0);
    EventShot(Ease, 280, 76.8f, 35.2f, 1586.6f, 0x139A, 0x6177, 0);
    StartRynFollowTorvy(Ev004D.follow);
    EV_Wait(20);
    EV_SetGroundFlags(Torvy(), 0);
    EV_SetGroundFlags(Ryn(), 0);
    TorvyPlays(TorvyEvMotion(kTorvyGlides), 1.0f, kLoop, 0);
    RynPlays(RynEvMotion(kRynGlides), 1.0f, kLoop, 0);
    EV_MoveAlongPath(Torvy(), &Ev004DLanding, 0.2f, 0);
    EV_Wait(40);
    // The bird takes the same path at the same speed 40 frames after Torvy, and so trails him.
    // Nothing waits for either to arrive: the cut comes 460 frames after Torvy set off and 420
    // after the bird did.
    EV_MoveAlongPath(Ev004D.plane, &Ev004DLanding, 0.2f, 0);
    EV_Wait(220);
    EventShot(Ease, 200, -0.3f, 3.4f, 1510.0f, 0x0C9A, 0x6377, 0);
    EV_Wait(200);
    EV_CameraLookOff();
    EventShot(Lin, 0, -67.4f, 40.0f, 1497.0f, 0x0347, 0x4ED7, 0);
    EventShot(Ease, 170, -69.3f, 4.4f, 1496.3f, 0x0247, 0x3207, 0);
    // The paths and the follower are dropped before anyone is placed by hand, since a walker still
    // running could carry Torvy, Ryn or the bird off the new marks. Ground flags go from 0, used
    // in the air, to 3 for standing.
    EV_ClearPathQueue(Torvy());
    FreeTaskRef(Ev004D.follow);
    EV_ClearPathQueue(Ev004D.plane);
    EV_SetGroundFlags(Ryn(), 3);
    Place(Ryn(), {-91.7f, 0.0f, 1479.1f}, 0);
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 0);
    EV_SetGroundFlags(Torvy(), 3);
    Place(Torvy(), {-82.2f, 0.0f, 1493.3f}, 0x8000);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kTorvyStands), 1.0f, kLoop, 0);
    EV_Wait(10);
}

// Beats 5-11: the bird settles by Ryn and the pod crashes by the square.
void ThePodCrashes() {
    EV_SetPosition(Ev004D.plane, -90.0f, 55.0f, 1520.5f);
    PlaneTurns(0);
    EV_SetGroundFlags(Ev004D.plane, 0);
    PlaneFlaps();
    const Vec3 r = At(Ryn());
    // The glide lasts 200 frames but the waits of 85, 75 and 38 come to 198, so it is cleared just
    // short of its end. PlaneBy then sets the perch outright, at a slightly different offset: 4.5
    // above Ryn instead of 6.5.
    EV_SetMoveObj(Ev004D.plane, -90.0f, 54.0f, 1512.5f, r.x - 0.5f, r.y + 6.5f, r.z + 6.0f, 200);
    EV_Wait(85);
    RynPlays(RynEvMotion(kRynWaves), 1.2f, kLoop, 16);
    EV_Wait(75);
    // The step back plays once and the held pose queued behind it loops, so Torvy stays back until
    // the queue is cleared. The same pair of calls serves his fright in TheOrder.
    TorvyPlays(TorvyEvMotion(kTorvyBacks), 1.4f, kOnce, 0);
    TorvyPlays(TorvyEvMotion(kTorvyHeld), 1.4f, kLoop, 8);
    EV_Wait(38);
    EV_MoveTurnHoverPod(180.9f, 8.5f, 1303.0f, 57344, 54784, 57344, 120, 0);
    EV_SetAngle(Ryn(), 0, 0, 0);
    EV_SetAngle(Torvy(), 0, 0x5900, 0);
    EV_ClearMoveObj(Ev004D.plane);
    PlaneBy({-0.5f, 4.5f, 5.4f}, 1);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kTorvyStands), 1.0f, kLoop, 0);
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 0);
    EventShot(Lin, 0, -90.6f, 5.4f, 1498.1f, 0x0C47, 0xC1D7, 0);
    EV_CameraMoveB(Ease, 140, 0x0A47, 0xCFD7, 0);
    EV_Wait(140);
    EV_SetHoverPodMode(HoverPodMode::Still);
    PlayEventSoundOneShot(kCrash, 60, 0, 0);
    constexpr float kX = -90.6f, kZ = 1498.1f;
    // The jolts run for 5, 1, 4 and 3 frames, 13 in all, around the resting height of 5.4 that the
    // camera has on both sides of them. The sounds between them weaken from 60 to 40 to 30.
    ShakeHeights(kX, kZ, {6.0f, 5.7f, 5.8f, 5.6f, 5.9f}, 1);
    PlayEventSoundOneShot(kCrash, 40, 0, 0);
    StartRumbleTimed(0, 1);
    ShakeHeights(kX, kZ, {5.7f}, 1);
    PlayEventSoundOneShot(kThud, 30, 0, 0);
    StartRumbleTimed(0, 1);
    ShakeHeights(kX, kZ, {5.9f, 5.4f, 5.6f, 5.4f}, 1);
    StartRumbleTimed(0, 1);
    ShakeHeights(kX, kZ, {5.5f, 5.4f, 5.5f}, 1);
    EV_CameraMoveA(Lin, 1, kX, 5.4f, kZ);
    EV_Wait(40);
    StopMusic();
    EV_LookOff(Torvy());
    EV_SetAngle(Torvy(), 0, 0x3000, 0);
    EV_SetAngle(Ryn(), 0, 0x1000, 0);
    PlaneBy({-2.0f, 5.0f, 4.5f}, 2);
    EV_Wait(1);
    EventShot(Lin, 0, -73.7f, 6.0f, 1498.6f, 0x0147, 0x2807, 0);
    EventShot(Ease, 120, -75.3f, 6.0f, 1497.5f, 0x0147, 0x28D7, 0);
    EV_Wait(130);
}

// Beats 12-19: Torvy runs to the pod and Graxol speaks from it.
void GraxolInThePod() {
    NewFace(Torvy(), "BAABAAAAAABABAAAAABAA");
    EV_Wait(60);
    EV_ClearFaceAnim(Torvy());
    PlaneBy({-5.0f, 4.5f, 6.5f}, 3);
    EventShot(Lin, 0, -102.8f, 14.7f, 1508.2f, 0xFB47, 0xDBD7, 0);
    EventShot(Lin, 50, -100.2f, 8.7f, 1512.2f, 0xFB47, 0xE8D7, 0);
    EV_LookAtTaskPoint(Ryn(), Torvy(), 6.0f, 5.0f, 0.0f);
    TorvyPlays(TorvyEvMotion(kTorvyShrugs), 0.8f, kOnce, 0);
    // This held pose plays once instead of looping, because EV_WaitMotionQueue below needs the
    // queue to run out before Torvy starts to run.
    TorvyPlays(TorvyEvMotion(kTorvyShrugHeld), 1.0f, kOnce, 0);
    EV_Wait(50);
    EV_CameraLookAtTask(Ease, 40, Torvy(), 0.0f, 5.0f, 0.0f, 0);
    EV_WaitMotionQueue(Torvy());
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyLibraryAction(kTorvyRuns), 1.0f, kLoop, 0);
    EV_MoveToPointEx(Torvy(), 11.2f, 0.0f, 1523.0f, 0.7f, 0.03f);
    EV_Wait(70);
    // Ryn and the bird leave here, and no later beat uses them. CleanUp removes them again for a
    // scene that ended before this point.
    EV_RemovePlayer(kEv004DRynSlot);
    FreeTaskRef(Ev004D.plane);
    EV_MoveOff(Torvy());
    EV_MoveToPointEx(Torvy(), 118.2f, 0.0f, 1465.0f, 0.3f, 0.03f);
    Place(Torvy(), {21.0f, 0.0f, 1523.3f}, 0x5646);
    EV_CameraMoveA(Lin, 0, 37.8f, 6.5f, 1518.5f);
    EV_CameraFollowTask(Torvy());
    EV_Wait(30);
    SetFaceFor(Torvy(), "DABAADCCC", "DBED");
    Say(792, 0);
    EV_Wait(90);
    EV_CameraFollowOff();
    EV_MsgClose();
    EV_CameraLookOff();
    EV_ClearFaceAnim(Torvy());
    EventShot(Lin, 0, 120.9f, 4.6f, 1445.8f, 0x0EAD, 0xF490, 0x0400);
    EventShot(Lin, 100, 149.7f, 7.5f, 1455.4f, 0x07AD, 0xF790, 0x0400);
    EV_Wait(100);
    EventShot(Lin, 120, 155.2f, 9.2f, 1430.9f, 0x05AD, 0xF790, 0x0400);
    EV_Wait(120);
    EventShot(Lin, 0, 185.4f, 13.7f, 1289.7f, 0x08AD, 0x8A00, 0x0100);
    EV_CameraMoveA(Lin, 130, 185.9f, 14.0f, 1291.6f);
    Say(793, 1);
    EV_Wait(30);
    // Voice 793 covers two messages: after 30 frames the text changes while the voice runs on, and
    // the wait below is for that one voice. In the first row of the table the earlier message
    // already holds both sentences, so this one is null.
    Say(0, 2);
    EV_WaitVoiceEnd();
    EV_CameraMoveB(Ease, 120, 0x11AD, 0x8F00, 0x0100);
    Say(794, 3);
    Place(Torvy(), {136.2f, 0.0f, 1460.9f}, 0x7600);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kTorvyStands), 1.0f, kLoop, 0);
    EV_Wait(77);
    EV_CameraMoveA(Lin, 9, 186.2f, 14.4f, 1292.4f);
    PlayEventSoundOneShot(kClank, 110, 0, 0);
    EV_Wait(7);
    SetMusic(kLaunchMusic);
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

// Beats 20-28: the pod lifts off and lands again before the missile's pad;
// Graxol gives the order.
void TheOrder() {
    EV_ClearMotionQueue(Pod());
    PodPlays(kPodOpens, 1.2f, kLoop, 0);
    EventShot(Lin, 0, 180.1f, 14.2f, 1281.2f, 0xFDAD, 0x8800, 0);
    EV_CameraMoveA(Lin, 80, 193.8f, 18.3f, 1278.5f);
    EV_Wait(20);
    PodPlays(kPodTalks, 1.4f, kOnce, 4);
    PodPlays(kPodRests, 1.4f, kLoop, 8);
    EV_Wait(70);
    EventShot(Lin, 120, 193.1f, 45.8f, 1275.7f, 0x03AD, 0x8800, 0);
    EV_Wait(130);
    EventShot(Lin, 0, 167.1f, 29.8f, 1574.2f, 0x02AD, 0x9C00, 0x0600);
    EV_CameraMoveA(Lin, 120, 113.1f, 40.0f, 1618.2f);
    EV_MoveTurnHoverPod(236.7f, 40.5f, 1404.0f, -57344, -22016, -57344, 120, 0);
    EV_Wait(120);
    // Brings the missile up from -180.3 to 86.3 in 200 frames. The waits left in this beat pass
    // 400 frames, so it is at rest when MissileBob takes over at 86.25; the two heights must stay
    // close or the missile will jump.
    EV_SetMoveObjRot(Ev004D.missile, 701.5f, -180.3f, 3300.2f, 701.5f, 86.3f, 3300.2f, 0xFFE0, 0, 0, 0xFFF0, 0x2000, 0,
                     200);
    EV_Wait(3);
    Place(Torvy(), {118.2f, 0.0f, 1465.0f}, 0x1000);
    EventShot(Lin, 0, 117.6f, 18.4f, 1455.2f, 0x00AD, 0x958D, 0);
    EV_CameraMoveA(Ease, 40, 106.0f, 4.1f, 1437.0f);
    TorvyPlays(TorvyEvMotion(kTorvyStartled), 1.0f, kOnce, 0);
    TorvyPlays(TorvyEvMotion(kTorvyStartledHeld), 1.0f, kLoop, 0);
    EV_Wait(60);
    EventShot(Lin, 70, 96.3f, 1.9f, 1442.1f, 0x0EAD, 0x9C8D, 0x0500);
    PodPlays(kPodTalks, 1.0f, kLoop, 8);
    // The pod keeps this x and z, 297.7 and 1665, in every order until it flies off in
    // GraxolLeaves; in between, just its height and turn change. A new landing place has to be
    // changed in all of those orders.
    EV_MoveHoverPod(297.7f, 8.5f, 1665.0f, 140);
    EV_Wait(70);
    EV_CameraMoveA(Lin, 80, 89.6f, 1.1f, 1449.2f);
    EV_Wait(80);
    EventShot(Lin, 0, 281.6f, 14.4f, 1640.5f, 0x0EAD, 0x998D, 0xFA27);
    EventShot(Lin, 110, 277.6f, 16.1f, 1645.0f, 0x07C1, 0x9B7D, 0xFA27);
    EV_MoveTurnHoverPod(297.7f, 9.5f, 1665.0f, 0, 0x8000, 0, 120, 0);
    EV_Wait(110);
    EventShot(Lin, 90, 274.2f, 15.2f, 1648.0f, 0x07C1, 0x8F57, 0xFA27);
    EV_Wait(110);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kTorvyStands), 0.8f, kLoop, 0);
    EventShot(Lin, 0, 115.2f, 3.4f, 1476.6f, 0x09AD, 0xF68D, 0x0100);
    EV_CameraMoveA(Ease, 110, 116.0f, 4.6f, 1471.8f);
    EV_MoveTurnHoverPod(297.7f, 9.0f, 1665.0f, 0, -32768, 0, 40, 0);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_ClearFaceAnim(Torvy());
    // Speech language 0 starts the face 20 frames ahead of the voice, while language 1 starts its
    // own face once the line has been given. Other values get no face for this line.
    if (SpeechLanguage == 0) EV_SetFaceAnim(Torvy(), "NOO");
    EV_Wait(20);
    Say(797, 4);
    if (SpeechLanguage == 1) NewFace(Torvy(), "FO");
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EventShot(Lin, 0, 293.8f, 17.0f, 1660.9f, 0x18AD, 0xA48D, 0xFE00);
    EV_CameraMoveA(Lin, 8, 295.1f, 18.2f, 1661.9f);
    SayThrough(798, 5);
    EV_MsgClose();
}

// Beats 29-37: the launch, the shaking, the climb and the fall far off.
void TheLaunch() {
    EventShot(Lin, 0, 192.6f, 19.8f, 1430.8f, 0x07AD, 0x838D, 0x0800);
    EventShot(Lin, 160, 111.5f, 0.4f, 1457.2f, 0x07AD, 0x8B8D, 0x0800);
    StartRumbleTimed(0, 10);
    EV_SetTaskByte3(Ev004D.missile, MissileFlag::Glow | MissileFlag::Smoke | MissileFlag::FlameScroll);
    StartEventSound(2, kEngine, kSoundFrames);
    SetEventSoundParamA(2, 10, 1);
    EV_Wait(1);
    SetEventSoundParamA(2, 100, 80);
    MissileBob(86.25f, 86.25f, 2);
    for (auto [a, b] : {std::pair{86.25f, 84.25f}, {84.25f, 86.25f}, {86.25f, 84.25f}}) MissileBob(a, b, 2);
    // Eighteen bobs of one frame each follow four of two frames, 26 frames in all. The swing grows
    // from 2 units to 3 and then to as much as 6, between 80.25 and 86.25.
    constexpr std::pair<float, float> kShakes[] = {
        {84.25f, 86.25f}, {86.25f, 84.25f}, {84.25f, 86.25f}, {86.25f, 84.25f}, {84.25f, 87.25f}, {87.25f, 84.25f},
        {84.25f, 87.25f}, {87.25f, 84.25f}, {84.25f, 87.25f}, {87.25f, 85.25f}, {85.25f, 84.25f}, {80.25f, 86.25f},
        {86.25f, 85.25f}, {85.25f, 80.25f}, {80.25f, 80.25f}, {80.25f, 85.25f}, {85.25f, 85.25f}, {85.25f, 80.25f}};
    for (auto [a, b] : kShakes) MissileBob(a, b, 1);
    EV_SetMoveObjRot(Ev004D.missile, 701.5f, 85.25f, 3300.2f, 701.5f, 1100.25f, 3300.2f, 0xFFFF, 0x2000, 0, 0xF000,
                     0x4000, 0, 200);
    EV_Wait(80);
    NewFace(Torvy(), "NO");
    EV_Wait(20);
    // The climb was ordered for 200 frames but is dropped after 100, at the cut to Torvy. The
    // engine sound is started afresh for the new shot with its parameter at 50; the next shots use
    // 70 and 80.
    EV_ClearMoveObjAll();
    StopEventSound(2);
    StartEventSound(2, kEngine, kSoundFrames);
    SetEventSoundParamA(2, 50, 1);
    EventShot(Lin, 0, 119.8f, 5.8f, 1471.5f, 0x03AD, 0x088D, 0xFF00);
    EV_Wait(15);
    // For this shot the missile is moved to a nearer track and enlarged from 0.25 to 0.6, so it
    // doesn't continue the climb before it. The waits add up to 95 of the track's 100 frames, and
    // then scale and movement are reset for the fall.
    EV_SetTaskScale(Ev004D.missile, 0.6f);
    EV_SetMoveObjRot(Ev004D.missile, 351.5f, 320.25f, 2300.2f, 471.5f, 1030.25f, 1800.2f, 0xD800, 0x2000, 0, 0xD800,
                     0x6000, 0, 100);
    EV_Wait(15);
    EV_ClearFaceAnim(Torvy());
    SetEventSoundParamA(2, 70, 1);
    EventShot(Lin, 0, 120.2f, 0.9f, 1458.3f, 0x0CFB, 0x828D, 0x0300);
    EventShot(Ease, 75, 118.2f, 0.6f, 1457.2f, 0x18FB, 0x8C8D, 0x0C00);
    EV_CameraPerspective(Ease, 80, kLensMissile);
    StopEventSound(2);
    StartEventSound(2, kEngine, kSoundFrames);
    SetEventSoundParamA(2, 80, 1);
    EV_Wait(10);
    EV_MoveTurnHoverPod(297.7f, 9.0f, 1665.0f, 0, -13312, 0, 30, 0);
    EV_Wait(5);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(65);
    // Torvy's last placing in the scene; the beats after this turn the camera on him and change
    // his face but do not move him.
    EV_SetPosition(Torvy(), kEv004DTorvyLast.x, kEv004DTorvyLast.y, kEv004DTorvyLast.z);
    EV_SetAngle(Torvy(), 0x07AD, 0x3E90, 0);
    EV_SetTaskScale(Ev004D.missile, 0.25f);
    EV_ClearMoveObjAll();
    EventShot(Lin, 0, -15.7f, 270.95f, 1730.9f, 0x0247, 0xD2D5, 0xFA00);
    EV_CameraMoveA(Ease, 170, -12.1f, 31.3f, 1689.4f);
    EV_SetMoveObjRot(Ev004D.missile, 1600.5f, 1300.25f, 1602.2f, 1612.5f, 100.25f, 1000.2f, 0x8B00, 0, 0x1C00, 0x8B00,
                     0x4000, 0, 160);
    // The fall ends with this wait, while the camera's own 170-frame descent has 10 frames to go.
    // The shaking takes over from there, close to the descent's final height of 31.3.
    EV_Wait(160);
    StopEventSound(2);
    StopMusic();
    PlayEventSoundOneShot(kFall, 110, 0, 0);
    StartRumbleTimed(0, 2);
    constexpr float kX = -12.1f, kZ = 1689.4f;
    ShakeHeights(kX, kZ, {31.32f, 32.32f, 31.0f, 33.32f, 32.32f, 34.32f, 31.0f, 33.32f, 30.0f, 31.32f}, 2);
    StartRumbleTimed(0, 2);
    // With the ten heights before, this makes 35 jumps of two frames, or 70 frames. The last few
    // narrow toward 30.7, where the camera is then set, so the shaking dies away instead of
    // stopping short.
    ShakeHeights(kX, kZ, {32.32f, 31.0f, 33.32f, 32.32f, 34.32f, 31.0f, 33.32f, 30.0f, 31.32f, 32.32f, 31.0f, 33.32f,
                          32.32f, 34.32f, 31.0f, 33.32f, 30.0f, 31.32f, 32.0f, 31.0f, 30.32f, 31.0f, 30.5f, 30.8f, 30.6f},
                 2);
    EV_CameraMoveA(Lin, 2, kX, 30.7f, kZ);
    EV_Wait(10);
    EventShot(Ease, 130, -26.4f, 29.0f, 1696.4f, 0x0247, 0xD2D5, 0xFB00);
    EV_Wait(130);
    FreeTaskRef(Ev004D.missile);
}

// Beats 38-45: Graxol flies off to see to it himself; Torvy resolves.
void GraxolLeaves() {
    EventShot(Lin, 0, 101.3f, 4.7f, 1538.6f, 0x0347, 0x57D5, 0xFF00);
    EV_CameraMoveA(Ease, 90, 99.7f, 4.6f, 1536.1f);
    NewFace(Torvy(), "BAABAAAAABABAAABAAABBBAA");
    EV_Wait(100);
    EV_ClearFaceAnim(Torvy());
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(2);
    EventShot(Lin, 0, 302.7f, 23.2f, 1660.5f, 0xF047, 0x5FD5, 0xFB00);
    EventShot(Lin, 30, 298.1f, 19.2f, 1658.8f, 0x1147, 0x78D5, 0xFB00);
    SayThrough(799, 6);
    EventShot(Lin, 30, 292.9f, 16.0f, 1657.0f, 0x1300, 0x96D5, 0xFB00);
    PodPlays(kPodShakes, 1.0f, kLoop, 8);
    SayThrough(800, 7);
    EventShot(Lin, 0, 280.0f, 6.4f, 1698.5f, 0x0247, 0xF4D5, 0x0600);
    EV_CameraMoveA(Ease, 80, 245.9f, 10.4f, 1698.5f);
    Say(801, 8);
    // The pod rises for 60 frames within the wait of 65, then flies off for 100 frames within the
    // waits of 70 and 50. Each order is thus finished before the next is given.
    EV_MoveTurnHoverPod(297.7f, 13.0f, 1665.0f, 0, -4096, 0, 60, 1);
    SetMusic(kLeavingMusic);
    EV_ClearMotionQueue(Pod());
    EV_Wait(65);
    StartEventSound(1, kJets, kSoundFrames);
    SetEventSoundParamA(1, -60, 1);
    EV_Wait(1);
    SetEventSoundParamA(1, -50, 80);
    EV_MoveTurnHoverPod(309.7f, 19.0f, 1416.0f, 0, 0, 0, 100, 1);
    EV_Wait(70);
    EventShot(Lin, 0, 76.0f, 7.2f, 1552.5f, 0xFF47, 0xC6D5, 0x0600);
    EV_CameraMoveA(Lin, 55, 73.7f, 5.2f, 1538.8f);
    EV_Wait(50);
    SetEventSoundParamA(1, -80, 80);
    EventShot(Lin, 0, 104.0f, 0.8f, 1536.9f, 0x0D47, 0x4AD5, 0x0600);
    EV_CameraMoveA(Ease, 100, 96.5f, 3.7f, 1539.1f);
    NewFace(Torvy(), "OEE");
    SayThrough(802, 9);
    EV_ClearFaceAnim(Torvy());
    NewFace(Torvy(), "DECDDDEEE");
    Say(803, 10);
    EV_MoveTurnHoverPod(309.7f, 27.0f, 1416.0f, 0, -16384, 0, 125, 1);
    EV_Wait(40);
    EventShot(Lin, 0, 82.2f, 8.0f, 1549.4f, 0x1347, 0xD5D5, 0x0600);
    EventShot(Ease, 90, 83.9f, 2.3f, 1549.4f, 0x0A47, 0xD5D5, 0x0600);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_Wait(60);
    StopEventSound(1);
}

// Has to work wherever Play stopped, so it repeats releases that the beats may have made already.
// Moves, paths and the follower are ended before the actors they act on are removed. Torvy is
// stopped but not removed.
void CleanUp() {
    SetVellgroveSkyScale();
    EV_CameraOff();
    EV_EnableControl();
    StopEventSound(1);
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    EV_ClearPathQueue(Torvy());
    FreeTaskRef(Ev004D.follow);
    EV_ClearPathQueue(Ev004D.plane);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv004DRynSlot);
    FreeTaskRef(Ev004D.plane);
    EV_FreeHoverPod();
    FreeTaskRef(Ev004D.missile);
    EV_Wait(1);
}

} // namespace

void Ev004DMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // The work is cleared before Setting fills it, so no reference from an earlier run is
        // taken for an actor of this one. Modes other than Play and CleanUp do nothing.
        ClearEventWork(Ev004D);
        Setting();
        DownOverTheCity();
        ThePodCrashes();
        GraxolInThePod();
        TheOrder();
        TheLaunch();
        GraxolLeaves();
        SetVellgroveSkyScale();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev004DHeader = {Ev004DMain, Packs};

void BindEv004D() {
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    FillBirdScenePacks(Packs, {"RYN", "EV_GRAXMOBLE0", "VER2_WING", "GRAX_MISSILE"});
    // Nose down toward the square, turning left as the way bends to it.
    for (int i = 0; i < kEv004DLandingPoints; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kEv004DLandingPoints - 1);
        // Height falls fast at first and levels out at the ground, while x and z advance evenly.
        // Halfway, at t = 0.5, the drop is 0.75, so of the 208.5 units of height 52.1 are left.
        const float drop = t * (2.0f - t);
        const Vec3& a = kEv004DLandingFrom;
        const Vec3& b = kEv004DLandingTo;
        const bool last = i == kEv004DLandingPoints - 1;
        // The last point has angles of its own, so the ramps are divided by 100, not 101, and end
        // at point 100. Whole-number division keeps x at 127 and z at -126 up to point 99; each
        // then steps down by one.
        const auto x = static_cast<int8_t>(last ? 126 : 127 - (i * 1) / (kEv004DLandingPoints - 2));
        // Runs from -7 at point 0 through -29 at point 50 to -52 at point 100, then jumps to 63 at
        // the last. All three angles must fit a signed byte, and z already ends on its lower limit
        // of -128.
        const auto y = static_cast<int8_t>(last ? 63 : -7 - (45 * i) / (kEv004DLandingPoints - 2));
        const auto z = static_cast<int8_t>(last ? -128 : -126 - (i * 1) / (kEv004DLandingPoints - 2));
        LandingPoints[static_cast<std::size_t>(i)] = {x, y, z, 0, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * drop,
                                                     a.z + (b.z - a.z) * t};
    }
}

// News at the shrine.
#include "events/scripts/final/ev00F5.h"

#include <array>
#include <cstddef>

#include "characters/brakklod/brakklod.h"
#include "characters/scene/scene.h"
#include "characters/torvy/torvy.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/screen_effects.h"
#include "events/objects/effects/slots.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the scene through six beat functions that Ev00F5Main calls in order, each taking over the
// camera, the motions and sometimes an open line of text from the one before. The path that the
// light follows in the last beat is worked out at compile time. The light and the two fades are
// kept in Ev00F5 so that they can be freed, and a node link that one beat swaps is kept in
// Ev00F5Nodes. BindEv00F5 has to fill the packs and nodes first; CleanUp restores the link and
// Zibex's place after a full play or a skip.
Ev00F5Work Ev00F5;
// Kept apart from Ev00F5 because that is cleared at the start of a play, while these pointers come
// from BindEv00F5 and must survive it.
Ev00F5ZibexNodes Ev00F5Nodes;

// The \x07 is a literal of its own because a hex escape takes in all the hex digits that follow
// it: joined to "And" it would be read as \x7A, the letter z, followed by "nd".
constexpr EventMessageTable<14> Ev00F5Lines = EnglishInEverySlot<14>({
    "\x07" "Zibex... I'm sorry.",                             // 0 Brakklod, voice 1415
    "\x07" "Brakklod? Graxol? What happened here?",           // 1 Zibex, voice 1416
    "\x07" "My gems... someone stole them all.",              // 2 Brakklod, voice 1417
    "\x07" "And Murko... Murko still lives.",                 // 3 Brakklod, voice 1418
    "\x07" "What?! No way!",                                  // 4 Zibex, voice 1419
    "\x07" "Whoever the thief is, he won't get away with it!", // 5 Graxol, voice 1420
    "\x07" "Hey, wait!",                                      // 6 Zibex, voice 1421
    "\x07" "Murko is a fearsome beast.",                      // 7 Brakklod, voice 1422
    "\x07" "If it gets the last gem, we're finished.",        // 8 Brakklod, voice 1423
    "\x07" "Say no more. We'll take care of it.",             // 9 Zibex, voice 1424
    "\x07" "Torvy!",                                          // 10 Zibex, voice 1425
    "\x07" "Right behind you!",                               // 11 Torvy, voice 1426
    "\x07" "Whoa!",                                           // 12 Zibex, voice 1427
    "\x07" "Wh-what's happening?!",                           // 13 Zibex, voice 464
});
static_assert(Ev00F5Lines.AllCentred());

namespace {

// The light drifts down from over the shrine to its lowest point before
// Zibex (point 55), then rises a little toward him, turning as it goes.
constexpr Vec3 kLightFrom = {-41.694f, -247.3f, 2621.178f};
constexpr Vec3 kLightLow = {-45.686f, -260.297f, 2630.197f};
constexpr Vec3 kLightTo = {-46.843f, -257.3f, 2630.551f};
constexpr int kLightLowPoint = 55;
constexpr int8_t kLightTurnFrom = -34, kLightTurnTo = 54;

// Gives exactly a at f = 0. At f = 1 it gives a + (b - a), which float rounding can leave slightly
// off b.
constexpr float Mix(float a, float b, float f) { return a + (b - a) * f; }

// Evaluated at compile time, so the path is a constant table. It needs at least 56 points, since a
// check below reads point 55.
constexpr std::array<ActorPathPoint, kEv00F5LightPoints> MakeLightPath() {
    std::array<ActorPathPoint, kEv00F5LightPoints> points{};
    constexpr int kLast = kEv00F5LightPoints - 1;
    for (int k = 0; k <= kLast; ++k) {
        Vec3 at{};
        if (k <= kLightLowPoint) {
            // Slowing as it sinks, swaying a little to the side.
            const float t = static_cast<float>(k) / kLightLowPoint;
            // Halfway through, the light has already sunk 1 - 0.5 * 0.5 = 0.75 of the way, and the
            // fall slows to nothing at the low point.
            const float sink = 1.0f - (1.0f - t) * (1.0f - t);
            // The sway 6t(1 - t) is 0 at both ends and at most 1.5 units, at t = 0.5, so it leaves
            // the start and the low point where they are.
            at = {Mix(kLightFrom.x, kLightLow.x, t) + 6.0f * t * (1.0f - t), Mix(kLightFrom.y, kLightLow.y, sink),
                  Mix(kLightFrom.z, kLightLow.z, t)};
        } else {
            const float t = static_cast<float>(k - kLightLowPoint) / (kLast - kLightLowPoint);
            // With t * t the rise begins from rest, matching the fall that has just slowed to
            // nothing: halfway along it has gained a quarter of its 2.997 units, about 0.75.
            at = {Mix(kLightLow.x, kLightTo.x, t), Mix(kLightLow.y, kLightTo.y, t * t), Mix(kLightLow.z, kLightTo.z, t)};
        }
        // The turn is spread evenly over all the points, across both legs, and does not start
        // afresh at the low point.
        const float turn = Mix(kLightTurnFrom, kLightTurnTo, static_cast<float>(k) / kLast);
        // Rounds to the nearest whole step, since the cast alone drops the fraction toward zero:
        // -33.6 less 0.5 is -34.1 and becomes -34, where a bare cast would give -33.
        const int8_t angleY = static_cast<int8_t>(turn < 0.0f ? turn - 0.5f : turn + 0.5f);
        points[static_cast<std::size_t>(k)] = {0, angleY, 0, 0, at.x, at.y, at.z};
    }
    return points;
}
constexpr std::array<ActorPathPoint, kEv00F5LightPoints> LightPoints = MakeLightPath();
static_assert(LightPoints[0].x == kLightFrom.x && LightPoints[0].angleY == kLightTurnFrom);
// An exact float comparison. It holds while from + (low - from) rounds back to low, so new heights
// can stop the build over a rounding difference alone.
static_assert(LightPoints[kLightLowPoint].y == kLightLow.y);
static_assert(LightPoints[kEv00F5LightPoints - 1].angleY == kLightTurnTo);

} // namespace

// Holds a pointer into LightPoints, which lives as long as the program, so the light can follow
// the path over many frames.
const ActorPath Ev00F5LightPath = {kEv00F5LightPoints, LightPoints.data()};

namespace {

constexpr int32_t kSoundSet = 77, kSoundSlots = 2, kMusic = 40;
constexpr int32_t kPodSound = 1337, kLightSound = 760, kSoundFrames = 1800;
constexpr int32_t kFirstVoice = 1415, kDismayVoice = 464;
constexpr int32_t kZibexRuns = 6, kZibexStops = 7, kZibexStands = 1, kZibexAtEase = 123;
constexpr int32_t kTorvyRuns = 48, kTorvyStops = 67, kTorvyStands = 79;
// What the shots of our own frame: Zibex and Torvy at the shrine, and
// Brakklod's and Graxol's heads.
constexpr Vec3 kTheTwo = {-55.0f, -257.0f, 2627.0f};
// Brakklod's place from ToTheShrine raised by 6.47, from -262.47 to -256. Placing him elsewhere
// there means changing this too; the same goes for Graxol's below.
constexpr Vec3 kBrakklodsHead = {-45.57f, -256.0f, 2642.33f};
constexpr Vec3 kGraxolsHead = {-33.747f, -257.0f, 2623.17f};
// The light's glow shrinks from its size at creation as it comes down.
constexpr float kLightGlow = 3.5f;
constexpr uint8_t kPathFromItsPoints = 0, kPodJetUnchanged = 1;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr uint8_t Lin = EventCurve::Linear, Ease = EventCurve::Cosine;
constexpr auto Shot = GubShot;

TexPackTableEntry Packs[5];
TexList* GraxolTexlist = nullptr;
// Brakklod's own motions of the scene, on his body: a 30-frame hold and a
// 65-frame telling.
SceneMotionRecord BrakklodHolds, BrakklodTells;

Task* Zibex() { return ZibexInScene(); }
Task* Torvy() { return EV_GetPlayer(kEv00F5TorvySlot); }
Task* Graxol() { return EV_GetPlayer(kEv00F5GraxolSlot); }
Task* Brakklod() { return EV_GetPlayer(kEv00F5BrakklodSlot); }
TexList* BrakklodTexlist() { return Packs[1].list; }
TexList* FennoTexlist() { return Packs[3].list; }

void ZibTable(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexLibraryAction(entry), ZibexSceneTexlist(), speed, mode, blend);
}
void TorTable(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Torvy(), TorvyLibraryAction(entry), FennoTexlist(), speed, mode, blend);
}
void Brak(const SceneMotionRecord& r, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), r.get(), BrakklodTexlist(), speed, mode, blend);
}
// Graxol has one motion in this scene, the first of his slot. The mode alone tells his idle loop
// from the single pass he makes before he leaves.
void Grax(uint8_t mode) { EV_QueueAction(Graxol(), FirstActionInSlot(kEv00F5GraxolSlot), GraxolTexlist, 1.0f, mode, 0); }
// Has to follow the creation of Brakklod's slot, since the body is looked up there.
void BindBrakklodMotions() {
    ObjectNode* body = BodyInSlot(kEv00F5BrakklodSlot);
    BrakklodHolds.Bind(body, 30);
    BrakklodTells.Bind(body, 65);
}
void Line(int32_t line) { EV_MsgShow(Ev00F5Lines.Line(static_cast<std::size_t>(line))); }
// Voice, then line; lines 0-12 have the voices from 1415 on.
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    Line(line);
}
// A frame, the rest of the voice, and the speaker's mouth cleared.
void AfterVoice(Task* face) {
    EV_Wait(1);
    EV_WaitVoiceEnd();
    if (face != nullptr) EV_ClearFaceAnim(face);
}
// The camera's place only, `offset` from `target`.
void MoveNear(uint8_t curve, int32_t frames, Vec3 target, Vec3 offset) {
    EV_CameraMoveA(curve, frames, target.x + offset.x, target.y + offset.y, target.z + offset.z);
}
// The node 6 swap put back: node 5 follows it again.
void PutBackZibexNode() { Ev00F5Nodes.six.Point(Ev00F5Nodes.five); }

// Beats 1 and 2: the black, everyone placed, the picture fading in.
void ToTheShrine() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    // Black before anyone is placed, so that the placing and the one-frame wait below are not
    // seen.
    Ev00F5.black = EV_CreateScreenFade(1.0f, 0.1f, 0.0f, 0.0f, 0.0f);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    SetMusic(kMusic);
    EV_SetPosition(Zibex(), -244.944f, -247.1f, 2515.9f);
    EV_SetAngle(Zibex(), 0xF800, 0x2C00, 0);
    EV_StopPlayer(0);
    ZibTable(kZibexRuns, 2.5f, kLoop, 0);
    EV_CreatePlayer(kEv00F5TorvySlot, TorvyMain, -265.36f, -247.087f, 2518.8f, 0xF800, 0x2C00, 0);
    EV_StopPlayer(kEv00F5TorvySlot);
    EV_CreatePlayer(kEv00F5GraxolSlot, GraxolMain, -33.747f, -262.47f, 2623.17f, 0, 0x0B00, 0);
    EV_StopPlayer(kEv00F5GraxolSlot);
    EV_CreatePlayer(kEv00F5BrakklodSlot, BrakklodMain, -45.57f, -262.47f, 2642.33f, 0, 0x8000, 0);
    EV_StopPlayer(kEv00F5BrakklodSlot);
    BindBrakklodMotions();
    Ev00F5.light = EV_CreatePointTask(-2.56f, -145.623f, 2153.42f);
    EV_Wait(1);
    TorTable(kTorvyRuns, 1.9f, kLoop, 0);
    Grax(kLoop);
    Brak(BrakklodHolds, 0.9f, kLoop, 0);
    // Turns the fade round: at a thirtieth a frame, the black is gone in 30 frames.
    FadeStep(Ev00F5.black, -1.0f / 30.0f);
    EV_CreateHoverPod(-19.97f, -263.867f, 2682.67f, 256, 38576, 0);
}

// Beats 3 to 6: the run to the shrine, Brakklod's apology, Zibex's question.
void BrakklodIsSorry() {
    Shot(Lin, 0, -234.687f, -243.638f, 2518.94f, 1280, 14080, 768);
    EV_Wait(1);
    EV_CameraFollowTask(Zibex());
    EV_Wait(1);
    EV_MoveToPointEx(Torvy(), -63.69f, -263.9f, 2627.73f, 1.3f, 1.5f);
    EV_MoveToPointEx(Zibex(), kEv00F5EndX, kEv00F5EndY, kEv00F5EndZ, 1.4f, 1.4f);
    EV_LookAlong(Zibex(), -42.3f, -264.8f, 2642.0f);
    EV_LookAlong(Torvy(), -30.6658f, -261.8f, 2627.03f);
    EV_Wait(48);
    EV_CameraFollowOff();
    EventShotAt(Lin, 0, kTheTwo, {-30.0f, 12.0f, -40.0f});
    EventShotAt(Ease, 120, kTheTwo, {-22.0f, 8.0f, -32.0f});
    // Timed by hand: 125 frames (48 + 77) after the runs began, both go into their stops. Nothing
    // here waits for the moves to end, so other speeds or distances need other numbers.
    EV_Wait(77);
    ZibTable(kZibexStops, 1.0f, kOnce, 8);
    TorTable(kTorvyStops, 1.0f, kOnce, 8);
    // Waits out Zibex's stop before both get their standing loops; kSceneQueueWaitMost bounds the
    // wait.
    WaitQueueEndWithin(Zibex(), kSceneQueueWaitMost);
    ZibTable(kZibexStands, 1.0f, kLoop, 8);
    TorTable(kTorvyStands, 1.0f, kLoop, 8);
    // The two gaze points change hands. This one lies by Graxol's place and the other by
    // Brakklod's, so Zibex looks toward Graxol until Brakklod's line turns him back.
    EV_LookAlong(Zibex(), -30.6658f, -261.8f, 2627.03f);
    EV_LookAlong(Torvy(), -42.3f, -264.8f, 2642.0f);
    Brak(BrakklodHolds, 1.2f, kLoop, 8);

    Speak(0);
    NewFace(Brakklod(), "FFF");
    EV_LookAlong(Zibex(), -42.3f, -264.8f, 2642.0f);
    EV_WaitVoiceEnd();
    EV_LookOff(Zibex());
    // The same constants that CleanUp sets, so a full play and a skip leave him with the same
    // heading.
    EV_SetAngle(Zibex(), kEv00F5EndAngles[0], kEv00F5EndAngles[1], kEv00F5EndAngles[2]);
    EventShotAt(Lin, 0, kBrakklodsHead, {-14.0f, 4.0f, -24.0f});
    MoveNear(Lin, 150, kBrakklodsHead, {-12.0f, 4.0f, -21.0f});
    ZibexPlaysMotion(ZibexEventMotionA, 0.5f, kLoop, 8);

    EV_PlayVoiceAfter(kFirstVoice + 1);
    SetFaceFor(Zibex(), "DAAADAC", "DBDF");
    Line(1);
    EV_Wait(23);
    // Starts 23 frames into the line, and the wait below lets it end before the look at Graxol is
    // dropped.
    ZibexPlaysMotion(ZibexEventMotionB, 0.75f, kOnce, 8);
    EV_LookAtTaskPoint(Zibex(), Graxol(), 0.0f, 0.0f, 0.0f);
    WaitQueueEndWithin(Zibex(), kSceneQueueWaitMost);
    ZibexPlaysMotion(ZibexEventMotionA, 0.5f, kLoop, 8);
    EV_LookOff(Zibex());
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    NewFace(Brakklod(), "UU");
    EV_MsgClose();
}

// Beats 7 to 9: the stolen gems, the creature alive, Graxol storming off.
void TheGemsAreStolen() {
    EventShotAt(Lin, 0, kBrakklodsHead, {6.0f, 3.0f, -16.0f});
    Brak(BrakklodTells, 1.0f, kOnce, 16);
    // Queued together with the telling, so that he falls back into the hold by himself however
    // long the voices run.
    Brak(BrakklodHolds, 1.0f, kLoop, 0);
    Speak(2);
    NewFace(Brakklod(), "XDSE");
    AfterVoice(Brakklod());
    EV_Wait(25);
    Speak(3);
    NewFace(Brakklod(), "EAAAF");
    EV_Wait(1);
    // The light was made in ToTheShrine and gets its smaller size here, well before
    // TheLightTakesHim sets it moving. The test covers a light that was not created.
    if (Task* light = Ev00F5.light) {
        light->work->scale.z = kLightGlow;
        EV_SetGroundFlags(light, 0);
    }
    // Torvy is shifted while the shot is on Brakklod, ahead of the cut to the two of them below.
    EV_SetPosition(Torvy(), -59.447f, -262.275f, 2625.9f);
    EV_SetAngle(Torvy(), 0x0800, 0x1F00, 0);
    EV_LookAlong(Torvy(), -42.3f, -260.0f, 2642.0f);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_SetAngle(Torvy(), 0x0800, 0x1F00, 0);

    EventShotAt(Lin, 0, kTheTwo, {-10.0f, 5.0f, 24.0f});
    MoveNear(Ease, 35, kTheTwo, {-8.0f, 5.0f, 19.0f});
    ZibexPlaysMotion(ZibexEventMotionA, 1.5f, kOnce, 1);
    ZibexPlaysMotion(ZibexEventMotionA, 0.15f, kLoop, 8);
    EV_QueueAction(Torvy(), TorvyEventMotionA.get(), FennoTexlist(), 1.0f, kLoop, 8);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 4.0f, 0.0f);
    NewFace(Torvy(), "HNOOOO");
    EV_PlayVoiceAfter(kFirstVoice + 4);
    NewFace(Zibex(), "E");
    Line(4);
    AfterVoice(Zibex());
    EV_Wait(10);
    EV_MsgClose();

    EV_ClearMotionQueue(Zibex());
    EventShotAt(Lin, 0, kGraxolsHead, {-14.0f, 5.0f, -18.0f});
    // One pass and not a loop: the wait for his queue further down ends when this motion does,
    // where a loop would run on to the cap.
    Grax(kOnce);
    EventShotAt(Lin, 140, kGraxolsHead, {-18.0f, 8.0f, -10.0f});
    EV_Wait(40);
    Speak(5);
    EV_Wait(30);
    ZibexPlaysMotion(ZibexEventMotionA, 0.5f, kLoop, 8);
    EV_LookAtTaskPoint(Torvy(), Graxol(), 0.0f, 10.0f, 0.0f);
    WaitQueueEndWithin(Graxol(), kSceneQueueWaitMost);
    ZibTable(kZibexStands, 1.0f, kLoop, 40);
    EV_MoveToPointEx(Graxol(), -21.63f, -266.69f, 2659.7f, 1.5f, 2.3f);
    Brak(BrakklodHolds, 1.0f, kLoop, 0);
    EV_SetAngle(Brakklod(), 0, 0x5000, 0);
    EV_SetAngle(Torvy(), 0x0800, 0x0C00, 0);
    EV_Wait(10);
    EV_MsgClose();
    Speak(6);
    EV_Wait(30);
    // Comes 40 frames (10 + 30) after he set off, whether or not he has reached the point he was
    // sent to.
    EV_RemovePlayer(kEv00F5GraxolSlot);
    EV_ClearMotionQueue(Zibex());
    EV_LookOff(Zibex());
    ZibTable(kZibexAtEase, 1.0f, kLoop, 8);
}

// Beat 10: the pod turns, rises and is gone.
void ThePodLeaves() {
    Shot(Lin, 0, -62.36f, -256.835f, 2614.59f, 256, 38576, 0);
    Shot(Lin, 100, -59.63f, -260.5f, 2619.0f, 3840, 38576, 65280);
    StartEventSound(0, kPodSound, kSoundFrames);
    // A 60-frame move, yet the next one takes over after 44 (22 + 20 + 2), so the pod flies off
    // before this one has run its length.
    EV_MoveTurnHoverPod(-13.0f, -217.033f, 2676.63f, 4096, -16816, -4096, 60, kPodJetUnchanged);
    EV_Wait(22);
    EV_MsgClose();
    EV_Wait(20);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    EV_Wait(2);
    EV_MoveHoverPod(123.0f, -277.6f, 2903.85f, 50);
    // Spread over the same 50 frames as the pod's flight.
    SetEventSoundParamA(0, -70, 50);
    EV_Wait(30);
    ZibTable(kZibexStands, 1.0f, kLoop, 8);
    EV_LookOff(Zibex());
    EV_Wait(10);
    // Comes after 40 (30 + 10) of the flight's 50 frames, so the pod is gone before it reaches its
    // target.
    EV_FreeHoverPod();
    StopEventSound(0);
}

// Beats 11 to 13: what the creature is, and Zibex's answer.
void WellSeeToIt() {
    EV_SetAngle(Torvy(), 0x0884, 0x1600, 0x0044);
    EV_LookOff(Torvy());
    EV_LookAtTaskPoint(Torvy(), Brakklod(), 0.0f, 0.0f, 0.0f);
    EventShotAt(Lin, 0, kBrakklodsHead, {10.0f, 4.0f, -18.0f});
    EventShotAt(Lin, 100, kBrakklodsHead, {8.0f, 4.0f, -15.0f});
    Brak(BrakklodTells, 1.0f, kOnce, 16);
    Brak(BrakklodHolds, 1.0f, kLoop, 0);
    Speak(7);
    NewFace(Brakklod(), "EAAAF");
    EV_Wait(10);
    EventShotAt(Lin, 200, kTheTwo, {6.0f, 7.0f, -24.0f});
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 0.0f, 0.0f);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(20);

    Speak(8);
    NewFace(Brakklod(), "FFF");
    EV_Wait(20);
    EV_WaitVoiceEnd();
    EV_LookOff(Zibex());
    ZibexPlaysMotion(ZibexEventMotionA, 0.5f, kLoop, 16);
    // The link bound to node 6 is pointed at the figure's part while motion L plays, and
    // PutBackZibexNode undoes it once the voice ends. The two belong together, since the swap is
    // not undone by itself.
    Ev00F5Nodes.six.Point(RynSceneFigureSlots.zibexPart);
    Speak(9);
    NewFace(Zibex(), "DE");
    EV_Wait(11);
    ZibexPlaysMotion(ZibexEventMotionL, 0.45f, kOnce, 1);
    EV_WaitVoiceEnd();
    PutBackZibexNode();
    EV_ClearFaceAnim(Zibex());
    EV_Wait(5);

    Speak(10);
    NewFace(Zibex(), "F");
    AfterVoice(Zibex());
    EV_ClearMotionQueue(Zibex());
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 0.0f, 0.0f);
    TorTable(kTorvyStands, 1.0f, kLoop, 8);
    Speak(11);
    AfterVoice(nullptr);
}

// Beats 14 and 15: the light comes down to him, and the white.
void TheLightTakesHim() {
    Shot(Lin, 0, -42.2f, -257.68f, 2642.7f, 768, 11184, 64256);
    Shot(Lin, 90, -50.7f, -263.32f, 2635.73f, 4864, 61104, 64256);
    EV_MoveAlongPath(Ev00F5.light, &Ev00F5LightPath, 1.3f, kPathFromItsPoints);
    // Slot 1, as the pod's sound had slot 0; together they are the two that kSoundSlots opens.
    StartEventSound(1, kLightSound, kSoundFrames);
    EV_Wait(30);
    EV_LookAtTaskPoint(Zibex(), Ev00F5.light, 0.0f, 0.0f, 0.0f);
    Speak(12);
    EV_Wait(50);
    EV_LookOff(Zibex());
    ZibexPlaysMotion(ZibexEventMotionB, 1.0f, kOnce, 4);
    ZibexPlaysMotion(ZibexEventMotionA, 0.5f, kLoop, 3);
    EV_Wait(5);

    // At 0.025 a frame the white is full after 40 frames, which is what the two 20-frame waits
    // below add up to.
    Ev00F5.white = EV_CreateScreenFade(0.025f, 0.1f, 1.0f, 1.0f, 1.0f);
    EV_PlayVoiceAfter(kDismayVoice);
    Line(13);
    // Set to take 60 frames, but the sound is stopped after 40 of them.
    SetEventSoundParamA(1, -90, 60);
    EV_Wait(20);
    EV_MsgClose();
    EV_Wait(20);
    StopEventSound(1);
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    // The beats never wait for the last voice, so it may still be playing when the scene ends.
    EV_StopVoice();
    PutBackZibexNode();
    // The light is taken off its path while its task still exists; the task itself is freed
    // further down.
    EV_ClearPathQueue(Ev00F5.light);
    EV_StopPlayer(0);
    // A skip leaves Zibex where the played scene ends his run.
    EV_SetPosition(Zibex(), kEv00F5EndX, kEv00F5EndY, kEv00F5EndZ);
    EV_SetAngle(Zibex(), kEv00F5EndAngles[0], kEv00F5EndAngles[1], kEv00F5EndAngles[2]);
    EV_RemovePlayer(kEv00F5TorvySlot);
    EV_RemovePlayer(kEv00F5GraxolSlot);
    EV_RemovePlayer(kEv00F5BrakklodSlot);
    FreeTaskRef(Ev00F5.light);
    EV_FreeHoverPod();
    FreeTaskRef(Ev00F5.white);
    FreeTaskRef(Ev00F5.black);
    FreeEventSoundSlots();
}

} // namespace

void Ev00F5Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Must come before ToTheShrine, which stores the black and the light: cleared afterwards,
        // they could no longer be freed.
        ClearEventWork(Ev00F5);
        ToTheShrine();
        BrakklodIsSorry();
        TheGemsAreStolen();
        ThePodLeaves();
        WellSeeToIt();
        TheLightTakesHim();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00F5Header = {Ev00F5Main, Packs};

// Keeps the two nodes for different ends: six is the link that gets changed, five the target it is
// set back to. Both are null when BindEv00F5 runs without the data modules.
void BindEv00F5Nodes(ObjectNode* six, ObjectNode* five) {
    Ev00F5Nodes.six.Bind(six);
    Ev00F5Nodes.five = five;
}

// The order of the names matters: Packs[1] is read as Brakklod's textures and Packs[3] as Torvy's.
// Four names and the closing null entry fill the five places of the table.
void BindEv00F5() {
    int i = 0;
    for (const char* name : {"EV_GRAXMOBLE0", "BRAKKLOD", "GRAXOL", "FENNO"}) Packs[i++] = {name, ProgramTexlist(name)};
    Packs[i] = {nullptr, nullptr};
    GraxolTexlist = ProgramPackTexlist("GRAXOL");
    const bool bound = AreDataModulesLoaded();
    BindEv00F5Nodes(bound ? BoundExport<ObjectNode>(DataModule::Chr, "___ZIBEX_OBJECTS", 6) : nullptr,
                    bound ? BoundExport<ObjectNode>(DataModule::Chr, "___ZIBEX_OBJECTS", 5) : nullptr);
}

// Graxol announces the match with Q-701.
#include "events/scripts/q702/ev00B4.h"

#include <initializer_list>

#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/objects/effects/light_effects.h"
#include "events/objects/effects/movers.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Stages the announcement as a chain of steps that share two tasks through Ev00B4: Q-701, made in
// TheDescent, and a puff emitter, made in TheLanding and used again in TheTakeOff. Movers carry
// both tasks along while the script waits, so the frame counts of moves and waits have to be
// changed together. The emitter is treated as optional and the helpers pass over a missing one.
// CleanUp can follow a full run or a cut one, so it stops the movers, releases both tasks and sets
// Q-702's final place itself.
Ev00B4Work Ev00B4;

constexpr EventMessageTable<9> Ev00B4Lines = EnglishInEverySlot<9>({
    "\x07" "Now for your test, Lantern.",                 // 0 Graxol, voice 1186
    "\x07" "Pass it, and you may\nstay aboard.",            // 1 Graxol, voice 1187
    "\x07" "Pay attention!",                               // 2 Graxol, voice 1187
    "\x07" "My flying fortress, the Skarnhold,\nneeds a capable crew.", // 3 Graxol, voice 1188
    "\x07" "Come forth, Anvil!",                          // 4 Graxol, voice 1189
    "\x07" "Your elder brother, Q-701:\ncode name Anvil.",  // 5 Graxol, voice 1190
    "\x07" "The two of you will fight.",                   // 6 Graxol, voice 1191
    "\x07" "The victor joins my crew.",                    // 7 Graxol, voice 1191
    "\x07" "My money's on Anvil,\nbut show me what you've got.", // 8 Graxol, voice 1192
});
static_assert(Ev00B4Lines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kMusic = 91;
constexpr int32_t kStanding = 0, kNodding = 1; // ___Q702_ACTIONS entries
constexpr int32_t kThud = 830, kJets = 831;
constexpr Vec3 kGraxolMade = {-162.8f, 0.21f, 22.26f};
constexpr Vec3 kGraxolAside = {-36.97f, 0.5f, 0.66f};
constexpr Vec3 kJoltShot = {-49.37f, 8.32f, 21.56f};
constexpr Vec3 kDropFrom = {9.98f, 135.43f, -4.15f};
constexpr Vec3 kPuffsAt = {9.98f, 2.5f, -4.15f};
constexpr Vec3 kFlownTo = {77.61f, 14.5f, 14.89f};
constexpr Vec3 kPuffsTo = {77.61f, 2.5f, 14.89f};

TexPackTableEntry Packs[3];

// Voice `voice` with line `line`, shown for `frames` (0: no wait).
void Say(int32_t voice, int32_t line, int32_t frames = 0) {
    // Voice 0 leaves the recording already started to run on under new text. Say(1187, 1, 130)
    // followed by Say(0, 2, 90) shows two lines for 130 + 90 = 220 frames over the one voice,
    // which is why the voice cannot be worked out from the line number here.
    if (voice > 0) EV_PlayVoiceAfter(voice);
    EV_MsgShowTimed(frames, Ev00B4Lines.Line(static_cast<std::size_t>(line)));
}
Task* Robot() { return Ev00B4.robot; }
Task* Puffs() { return Ev00B4.puffs; }
void Q701Plays(SceneAction a, uint8_t mode, uint8_t blend, bool replace = false) {
    // Without this the new action would line up behind those already queued instead of taking
    // their place.
    if (replace) EV_ClearMotionQueue(Robot());
    EV_QueueAction(Robot(), Record(a), Q701Texlist(), 1.0f, mode, blend);
}
void MoveBetween(Task* t, Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(t, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
// The puffs' colour and how often they come (0: they stop); nothing
// without the emitter.
void PuffSetting(float a, float r, float g, float b, int32_t every) {
    if (!Puffs()) return;
    // Colour and period are set apart: with no description to write to, the colour stays as it was
    // but the period still changes.
    if (SpriteFxParams* d = SpinFxEmitterDesc(Puffs())) {
        d->a = a, d->r = r, d->g = g, d->b = b;
    }
    SetSpinFxEmitterPeriod(Puffs(), every);
}
// A missing emitter is moved by no mover.
void MovePuffs(Vec3 from, Vec3 to, int32_t frames) {
    if (Puffs()) MoveBetween(Puffs(), from, to, frames);
}
void MakePuffs() {
    // Called for both the landing and the take-off; the second call keeps the emitter from the
    // first, so CleanUp has just one to release.
    if (!Puffs()) Ev00B4.puffs = EV_CreateSpinFxEmitter();
}

void SetUp() {
    // TheTakeOff runs the jets in slot 0, so the slot has to exist before then; CleanUp gives it
    // back.
    InitEventSoundSlots(1);
    StartQ702Scene();
    Place(Q702(), kEv00B4First, kEv00B4FirstHeading);
    EV_Wait(1);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0, 1.0f, true);
    MakeGraxol(kGraxolMade, 0x5982);
    Place(Graxol(), kEv00B4GraxolAt, 0xC3F7);
    EV_StopPlayer(kGraxolSlot);
    SetMusic(kMusic);
    Cut({-52.58f, 15.46f, -0.99f}, 0xFAA5, 0xC150);
}

void TheTest() {
    Say(1186, 0);
    EV_Wait(31);
    GraxolPlays(GraxolRowAction(GraxolCharAction4), kLoop, 0, 1.0f, true);
    EV_MoveToPointEx(Graxol(), kGraxolAside.x, kGraxolAside.y, kGraxolAside.z, 0.15f, 0.06f);
    Say(1187, 1, 130);
    Say(0, 2, 90);
    EV_Wait(1);
    Q702Plays(Record(Q702EventAction5), kOnce, 16, 0.5f);
    EV_Wait(20);
    EV_WaitMotionQueueEmpty(Q702());
    Place(Q702(), kEv00B4First, 0xC8D1);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0, 1.0f, true);
    Cut({-2.17f, 20.44f, 2.19f}, 0xF1A5, 0x3D50);
    EV_Wait(30);
}

void TheFortress() {
    GraxolPlays(Record(GraxolEventAction4), kOnce, 0);
    EV_Wait(1);
    EV_WaitMotionQueueEmpty(Graxol());
    EV_ClearMotionQueue(Graxol());
    // The walk ordered in TheTest headed for this same point. Placing him here makes the spot
    // exact, however far he had got, before the camera cuts.
    Place(Graxol(), kGraxolAside, 0x4AB2);
    Cut({-48.04f, 15.28f, -3.11f}, 0xFEA5, 0xBD50);
    Say(1188, 3);
    EV_Wait(30);
    GraxolPlays(Record(GraxolEventAction6), kOnce, 16);
    EV_Wait(120);
    GraxolPlays(Record(GraxolEventAction11), kOnce, 0, 1.0f, true);
    Cut({-24.09f, 4.83f, -3.27f}, 0x15A5, 0x4B50);
    EV_Wait(10);
    Say(1189, 4);
    EV_Wait(10);
}

void TheDescent() {
    Cut({-38.53f, 10.35f, 12.96f}, 0x01A5, 0xDB50);
    MakeQ701(Ev00B4.robot, {-30.0f, -46.7f, -30.0f}, 0xC000);
    Place(Robot(), kDropFrom, 0x46D5);
    Q701Plays(Q701EventAction1, kLoop, 0, true);
    // The drop covers 135.43 - 14.5 = 120.93 in height over 50 frames, with x and z unchanged. The
    // waits below add up to 20 + 20 + 11 = 51, so TheLanding starts just after the mover is done;
    // a shorter wait would bring the puffs and thud while Q-701 is still in the air.
    MoveBetween(Robot(), kDropFrom, kEv00B4Landing, 50);
    EV_Wait(20);
    Glide(5, kJoltShot, 0x06A5, 0xDB50);
    EV_Wait(20);
    Q702Plays(Record(Q702EventAction6), kOnce, 0);
    EV_Wait(11);
}

// The landing: puffs every frame and the view jolting until they stop.
void TheLanding() {
    MakePuffs();
    PuffSetting(150.0f, 50.0f, 50.0f, 50.0f, 1);
    // Both ends are the same point, so this mover serves to put the emitter beneath the landing
    // spot, not to make it travel.
    MovePuffs(kPuffsAt, kPuffsAt, 1);
    PlayEventSoundOneShot(kThud, 0, 0, 0);
    StartRumbleTimed(0, 1);
    struct Jolt {
        int32_t x, wait;
        bool thud;
    };
    constexpr Jolt kJolts[] = {{0x07A5, 1, false}, {0x06A5, 1, false}, {0x07A5, 2, false}, {0x05A5, 1, true},
                               {0x06A5, 2, false}, {0x05A5, 1, false}, {0x07A5, 1, true},  {0x06A5, 0, false}};
    // The waits add up to 9 frames. The marked entries repeat the thud after 4 and 8 frames, and
    // the last returns the camera to 0x06A5, the angle TheDescent ended on; its wait of 0 goes
    // straight on to stopping the puffs.
    for (const Jolt& j : kJolts) {
        if (j.thud) PlayEventSoundOneShot(kThud, 0, 0, 0);
        Cut(kJoltShot, j.x, 0xDB50);
        if (j.wait > 0) EV_Wait(j.wait);
    }
    if (Puffs()) EV_ClearMoveObj(Puffs());
    PuffSetting(150.0f, 50.0f, 50.0f, 50.0f, 0);
    EV_Wait(33);
}

void TheBrother() {
    Cut({1.73f, 17.28f, -5.08f}, 0x09A5, 0xBB50);
    Q702Plays(Q702LibraryAction(kStanding), kLoop, 0);
    Say(1190, 5);
    EV_Wait(20);
    Cut({1.98f, 13.37f, -10.44f}, 0x05A5, 0xA450);
    EV_Wait(30);
    Cut({-3.88f, 1.86f, -1.41f}, 0x0BA5, 0xCD50);
    GlideA(140, {-6.55f, 11.46f, -0.5f});
    Q701Plays(Q701EventAction1, kOnce, 8);
    EV_Wait(8);
    Q701Plays(Q701EventAction2, kOnce, 8);
    EV_Wait(8);
    Q701Plays(Q701EventAction3, kLoop, 8);
    Place(Q702(), kEv00B4At, kEv00B4Heading);
}

void TheRules() {
    Say(1191, 6, 90);
    Say(0, 7);
    EV_WaitVoiceEnd();
    EV_Wait(1);
    Place(Graxol(), {-164.7f, 0.21f, -23.03f}, 0xBA38);
    Q702Plays(Q702LibraryAction(kNodding), kOnce, 8);
    Say(1192, 8);
    Glide(100, {-51.61f, 27.04f, -28.78f}, 0xF1A5, 0xB350);
    EV_Wait(60);
}

void TheTakeOff() {
    MoveBetween(Robot(), kEv00B4Landing, kFlownTo, 30);
    StartEventSound(0, kJets, 1800);
    SetEventSoundParamA(0, 200, 1);
    MakePuffs();
    PuffSetting(250.0f, 250.0f, 250.0f, 250.0f, 2);
    // The puffs run 12 units below Q-701 with the same shift in x and z and the same 30 frames,
    // which keeps them under it. They are halted after 20 frames, about two thirds of the way,
    // while the robot's mover runs on to its end.
    MovePuffs(kPuffsAt, kPuffsTo, 30);
    EV_Wait(20);
    StopEventSound(0);
    if (Puffs()) EV_ClearMoveObj(Puffs());
    PuffSetting(250.0f, 250.0f, 250.0f, 250.0f, 0);
    EV_Wait(60);
    EV_MsgClose();
    EV_ClearMoveObj(Robot());
}

// Skipped or played, the robot ends where the brothers' introduction put it.
void CleanUp() {
    EV_StopPlayer(kGraxolSlot);
    EV_StopPlayer(0);
    PlaceQ702ToStay(kEv00B4At, kEv00B4Heading);
    EV_RemovePlayer(kGraxolSlot);
    // A skip can come in the middle of a flight, so the movers are cleared before the tasks they
    // drive are released.
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev00B4.robot);
    FreeTaskRef(Ev00B4.puffs);
    FreeEventSoundSlots();
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00B4Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00B4);
        SetUp();
        TheTest();
        TheFortress();
        TheDescent();
        TheLanding();
        TheBrother();
        TheRules();
        TheTakeOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00B4Header = {Ev00B4Main, Packs};

void BindEv00B4() { BindQ701PackList(Packs); }

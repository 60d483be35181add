// Ryn heads for Lumifair.
#include "events/scripts/zibex/ev0013.h"

#include <array>
#include <cstddef>

#include "bosses/robots/companion/companion.h"
#include "characters/frame/character_frame.h"
#include "characters/ryn/ryn.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_trace.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev0012.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the walk, the talk and the run through the gate as one straight row of beats, each giving
// orders to the event calls and then waiting, mostly for a set number of frames. Ev0013Main calls
// the five beat functions in order in play mode and CleanUp in clean-up mode. The bird and the
// fade are kept in the shared Ev0013 work so that clean-up can free what a beat has made, while
// Zibex, Ryn and the robot are looked up by player slot. BindEv0013 has to run first, since it
// fills the pack table and Ryn's texture list.
Ev0013Work Ev0013;

constexpr EventMessageTable<9> Ev0013Lines = EnglishInEverySlot<9>({
    "\x07" "Look, Zibex!\nThat's Graxol's robot!",       // 0 Ryn, voice 870
    "\x07" "Pfft.\nJust a heap of cheap scrap.",          // 1 Zibex, voice 505
    "\x07" "Ooh! Wow!",                                   // 2 Ryn, voice 506
    "\x07" "What now?",                                   // 3 Zibex, voice 507
    "\x07" "Huh?",                                        // 4 Zibex, voice 508
    "\x07" "\"Couples get in free today!\"",             // 5 Ryn, voice 509
    "\x07" "Come on, let's go!",                          // 6 Ryn, voice 510
    "\x07" "Hey, Ryn! Wait up!",                          // 7 Zibex, voice 511
    "\x07" "Sheesh... she's such a pain.",                // 8 Zibex, voice 512
});
static_assert(Ev0013Lines.AllCentred());

namespace {

// He runs in: the stick held hard, turning slowly from a little left of
// straight on to a little right, no button pressed.
constexpr std::array<PadInputRecord, 176> RunsInSteps() {
    std::array<PadInputRecord, 176> r{};
    for (int i = 0; i < 176; ++i) {
        // Whole-number division spreads the turn over the list: i = 0 gives -12, i = 87 gives -12
        // + 11 = -1, i = 88 to 94 give 0 and i = 175 gives 12. The last value cycles through 240
        // to 247, which still fits its eight bits.
        r[static_cast<size_t>(i)] = {0, static_cast<int8_t>(-12 + (i * 24) / 175), static_cast<uint8_t>(240 + i % 8)};
    }
    return r;
}
constexpr auto kRunsInSteps = RunsInSteps();

} // namespace

const PadInputList Ev0013ZibexRunsIn = {kRunsInSteps.data(), static_cast<uint32_t>(kRunsInSteps.size())};

namespace {

// The square before the park: the gate ahead of the pair along +z, the
// robot coming up the street behind them.
constexpr Vec3 kZibexAt = {350.0f, 0.0f, 1560.0f};
constexpr Vec3 kRynAt = {357.0f, 0.0f, 1558.0f};
constexpr Vec3 kGate = {352.0f, 0.0f, 1660.0f};
constexpr Vec3 kRobotFar = {338.0f, 12.0f, 1420.0f};
constexpr Vec3 kRobotGround = {kRobotFar.x, 0.0f, kRobotFar.z};
constexpr Vec3 kRobotStops = {342.0f, 0.0f, 1520.0f};
constexpr Vec3 kBirdFirst = {5.0f, 12.5f, 5.5f};
constexpr Vec3 kBirdHeld = {2.5f, 5.0f, 2.0f};
constexpr Vec3 kSkyPoint = {420.0f, 80.0f, 1600.0f};
constexpr int32_t kBirdFollows = 900;
// The longest the scene waits for a walk to its point to end.
constexpr int32_t kRunFrames = 200;

// Zibex's event motions J (15 frames), K (8), L (15), F (60), M (15) and
// N (15); Ryn's S (32).
enum ZibexMotion : int32_t { kZF = 60, kZJ = 63, kZK = 64, kZL = 65, kZM = 66, kZN = 67 };
constexpr int32_t kRynS = 41;
// A character's event record: an action on the character's own body.
using EventActionRecord = Action;
const EventActionRecord* Z(ZibexMotion m) { return ZibexEvMotion(m); }
constexpr int32_t kZibexStands = 1, kZibexWalks = 3; // entries of his action table
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

constexpr int32_t kSoundSet = 78, kSoundSlots = 5, kStomp = 1342, kStartle = 1341;
constexpr int32_t kFirstMusic = 35, kParkMusic = 89;

// Three named packs and an empty entry that ends the table. The header below holds the table's
// address, so entries bound later are seen through it.
TexPackTableEntry Packs[4];
TexList* RynTexlist = nullptr;

Task* Zibex() { return EV_GetPlayer(0); }
Task* Ryn() { return EV_GetPlayer(kEv0013RynSlot); }
Task* Robot() { return EV_GetPlayer(kEv0013RobotSlot); }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
// Falls back to the given mark when the task or its work is gone, so a camera shot still has a
// point to aim at.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }

void Place(Task* t, Vec3 at, int32_t rotationY) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, rotationY, 0);
}
void Zib(const Action* action, float speed, uint8_t mode, int32_t blend) {
    EV_QueueAction(Zibex(), action, ZibexList(), speed, mode, blend);
}
void FreshZib(const Action* action, float speed, uint8_t mode, int32_t blend) {
    EV_ClearMotionQueue(Zibex());
    Zib(action, speed, mode, blend);
}
void Face(Task* t, const char* letters) {
    EV_ClearFaceAnim(t);
    if (letters) EV_SetFaceAnim(t, letters);
}
void Speak(int32_t line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0013Lines.Line(static_cast<std::size_t>(line)));
}
void Cut(Vec3 target, Vec3 offset) { EventShotAt(EventCurve::Cosine, 0, target, offset); }
// Sets the robot back at its far mark, at height 0 instead of the 12 it was made at, however far
// it has marched, so it does not close in on the pair while they talk.
void PutRobotBack() { Place(Robot(), kRobotGround, 0xF300); }

// The bird made again beside Ryn, facing as she does, flying its second model.
void BirdBesideRyn(Vec3 offset) {
    // Each call replaces the bird, so a follow order given to the old one has to be given again.
    // On the first call the reference is still empty from ClearEventWork.
    FreeTaskRef(Ev0013.bird);
    EV_Wait(1);
    Ev0013.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev0013.bird, SceneMade::Named, nullptr, "bird");
    if (Task* ryn = Ryn(); ryn && Ev0013.bird) {
        const TaskWork* r = ryn->work;
        // The offset is added along the world axes and does not turn with her: beside Ryn at (357,
        // 0, 1558), kBirdFirst gives (362, 12.5, 1563.5).
        EV_SetPosition(Ev0013.bird, r->position.x + offset.x, r->position.y + offset.y, r->position.z + offset.z);
        // Ryn's turn is a player yaw and the bird's a heading, so the angle is converted before it
        // is handed over.
        EV_SetAngle(Ev0013.bird, r->rotation.x, Heading::FromPlayerYaw(PlayerYaw(r->rotation.y)).Units(),
                    r->rotation.z);
    }
    EV_SetGroundFlags(Ev0013.bird, 0);
    EV_QueueAction(Ev0013.bird, Ev0012BirdAction(1), Ev0012BirdTexlist(1), 1.0f, kLoop, 1);
}
void BirdFollows() {
    EV_SetMoveObjFollow(Ev0013.bird, kBirdHeld.x, kBirdHeld.y, kBirdHeld.z, kBirdFollows, Ryn());
}

// Beats 1 to 7: the pair walk toward the park; the robot marches up.
void TheyWalk() {
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EventFlags[kEv0013DoorFlag] = kEv0013DoorHeldOpen;
    Place(Zibex(), kZibexAt, 0xF900);
    EV_CreatePlayer(kEv0013RynSlot, RynMain, kRynAt.x, kRynAt.y, kRynAt.z, 0, 0xFA00, 0);
    EV_Wait(1);
    Place(Ryn(), kRynAt, 0xFA00);
    EV_QueueAction(Ryn(), RynEvMotion(kRynS), RynTexlist, 1.0f, kLoop, 1);
    Zib(ZibexLibraryAction(kZibexWalks), 1.0f, kLoop, 1);
    EV_Wait(1);
    BirdBesideRyn(kBirdFirst);
    BirdFollows();
    EV_Wait(1);
    Cut({kZibexAt.x, 8.0f, kZibexAt.z + 10.0f}, {-30.0f, 60.0f, -50.0f});
    // Both get the same 20 along z and the same last two values, so they stay side by side: Zibex
    // goes from 1560 to 1580, Ryn from 1558 to 1578.
    EV_MoveToPointEx(Zibex(), kZibexAt.x, kZibexAt.y, kZibexAt.z + 20.0f, 0.2f, 0.2f);
    EV_MoveToPointEx(Ryn(), kRynAt.x, kRynAt.y, kRynAt.z + 20.0f, 0.2f, 0.2f);
    EV_CreatePlayer(kEv0013RobotSlot, GraxrobPlayerMain, kRobotFar.x, kRobotFar.y, kRobotFar.z, 0, 0xF300, 0);
    EV_Wait(1);
    EV_CameraMoveA(EventCurve::Cosine, 120, kZibexAt.x - 20.0f, 40.0f, kZibexAt.z - 30.0f);
    SetMusic(kFirstMusic);
    EV_Wait(30);
    EV_MoveToPointEx(Robot(), kRobotStops.x, kRobotStops.y, kRobotStops.z, 0.5f, 0.0f);
    Cut({kZibexAt.x, 8.0f, kZibexAt.z}, {4.0f, 6.0f, 40.0f});
    EV_CameraMoveA(EventCurve::Cosine, 120, kZibexAt.x + 4.0f, 20.0f, kZibexAt.z + 44.0f);
    EV_ClearMotionQueue(Zibex());
    EV_ClearMotionQueue(Ryn());
    EV_Wait(20);
    EV_LookAtTaskPoint(Zibex(), Ryn(), 0.0f, 5.0f, 0.0f);
    EV_Wait(60);
    const Vec3 pair = At(Zibex(), kZibexAt);
    // A move over 0 frames sets the starting point at once, and the 30-frame move below then
    // leaves from it. The wait of 40 lets that one finish with 10 frames to spare.
    EV_CameraMoveA(EventCurve::Cosine, 0, pair.x, 8.0f, pair.z);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0, 0, 0);
    EV_LookOff(Ryn());
    EV_CameraMoveA(EventCurve::Cosine, 30, pair.x, 8.0f, pair.z - 111.0f);
    EV_Wait(40);
}

// Beats 8 to 14: Ryn points the robot out; Zibex waves it off.
void TheRobot() {
    const Vec3 robot = At(Robot(), kRobotStops);
    EV_CameraMoveA(EventCurve::Cosine, 0, robot.x, 10.0f, robot.z + 20.0f);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0, 0, 0);
    Face(Ryn(), "MAM");
    Speak(0, 870);
    EV_Wait(30);
    EV_SetAngle(Ryn(), 0, 0x8000, 0);
    EV_SetAngle(Ev0013.bird, 0, 0x8000, 0);
    EV_Wait(1);
    const Vec3 pair = At(Zibex(), kZibexAt);
    Cut({pair.x, 8.0f, pair.z}, {0.0f, 10.0f, 40.0f});
    FreshZib(Z(kZJ), 0.2f, kOnce, 0);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_ClearMotionQueue(Zibex());
    Cut({pair.x, 7.0f, pair.z}, {-24.0f, 0.0f, 6.0f});
    EV_CameraMoveA(EventCurve::Cosine, 60, pair.x - 20.0f, 7.0f, pair.z + 12.0f);
    EV_SetAngle(Zibex(), 0, 0x8000, 0);
    Place(Ryn(), {kRynAt.x + 2.0f, kRynAt.y, kRynAt.z + 24.0f}, 0x5100);
    EV_LookOff(Ryn());
    EV_LookAtPos(Ryn(), kSkyPoint.x, kSkyPoint.y, kSkyPoint.z);
    EV_Wait(1);
    // The new bird starts right on Ryn's new place. The old follow orders are dropped and a frame
    // passes before BirdFollows ties the new bird to her.
    BirdBesideRyn({0.0f, 0.0f, 0.0f});
    EV_ClearMoveObjAll();
    EV_Wait(1);
    BirdFollows();
    EV_Wait(1);
    FreshZib(Z(kZK), 1.0f, kOnce, 8);
    Zib(Z(kZL), 0.5f, kLoop, 0);
    EV_ClearFaceAnim(Zibex());
    if (SpeechLanguage == 0) EV_SetFaceAnim(Zibex(), "DAEC");
    Speak(1, 505);
    if (SpeechLanguage == 1) EV_SetFaceAnim(Zibex(), "DAEC");
    EV_Wait(90);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    PutRobotBack();
    EV_Wait(29);
}

// Beats 15 to 21: the music changes; Ryn sees the park's sign.
void TheSign() {
    StopMusic();
    PlayEventSoundOneShot(kStomp, 0, 0, 0);
    EV_Wait(21);
    SetMusic(kParkMusic);
    EV_LookAtPos(Ryn(), kGate.x, 12.0f, kGate.z);
    Speak(2, 506);
    EV_Wait(30);
    Zib(Z(kZF), 0.25f, kOnce, 16);
    EV_Wait(20);
    Face(Zibex(), FaceFor("E", "F"));
    Speak(3, 507);
    EV_Wait(60);
    EV_MsgFadeOut();
    PutRobotBack();
    EV_Wait(1);
    const Vec3 z = At(Zibex(), kZibexAt);
    Cut({z.x, 7.0f, z.z}, {14.0f, 2.0f, 20.0f});
    // Point and angles get the same 160 frames so that they arrive together. The waits up to the
    // next camera order, in SheRunsIn, add up to 145, so by those alone the camera is still moving
    // when that order comes.
    EV_CameraMoveA(EventCurve::Linear, 160, z.x + 18.0f, 9.0f, z.z + 16.0f);
    EV_CameraMoveB(EventCurve::Cosine, 160, 0, 0x1800, 0);
    FreshZib(Z(kZM), 1.0f, kOnce, 8);
    EV_Wait(1);
    EV_ClearMotionQueue(Zibex());
    EV_SetAngle(Zibex(), 0, 0x3000, 0);
    EV_LookAtPos(Zibex(), kGate.x, 12.0f, kGate.z);
    Face(Zibex(), "E");
    PlayEventSoundOneShot(kStartle, 0, 0, 0);
    Speak(4, 508);
    EV_Wait(1);
    EV_MsgClose();
    EV_Wait(40);
}

// Beats 22 to 25: couples get in free; she runs in and he calls after her.
void SheRunsIn() {
    EV_ClearMoveObjAll();
    EV_Wait(2);
    BirdFollows();
    EV_Wait(1);
    Face(Ryn(), "MGAG");
    Speak(5, 509);
    EV_Wait(100);
    EV_ClearFaceAnim(Zibex());
    const Vec3 z = At(Zibex(), kZibexAt);
    EV_CameraMoveA(EventCurve::Cosine, 60, z.x + 22.0f, 10.0f, z.z + 8.0f);
    EV_CameraMoveB(EventCurve::Cosine, 60, 0, 0x2800, 0);
    EV_LookOff(Ryn());
    EV_Wait(1);
    EV_LookAtTaskPoint(Zibex(), Ryn(), 0.0f, 5.0f, 0.0f);
    PutRobotBack();
    EV_Wait(1);
    Face(Ryn(), "EAG");
    Speak(6, 510);
    EV_Wait(90);
    EV_LookOff(Ryn());
    // Her run is waited for only after his line, so she is on her way while he steps forward and
    // calls.
    EV_MoveToPointEx(Ryn(), kGate.x, kGate.y, kGate.z, 0.0f, 0.0f);
    EV_Wait(30);
    EV_LookOff(Zibex());
    Face(Zibex(), "FEFD");
    EV_MoveToPoint(Zibex(), z.x, z.y, z.z + 6.0f);
    WaitMoveEndWithin(Zibex(), kRunFrames);
    Zib(Z(kZM), 0.25f, kOnce, 16);
    // Played once, not looped, because the wait for the end of the queue below needs a queue that
    // runs out.
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kOnce, 16);
    Speak(7, 511);
    EV_Wait(60);
    EV_WaitMotionQueueEnd(Zibex());
    EV_Wait(1);
    EV_ClearMotionQueue(Zibex());
    WaitMoveEndWithin(Ryn(), kRunFrames);
    EV_Wait(20);
    // The bird's follow order names both the bird and Ryn, so it goes before the bird is freed
    // here and Ryn is removed in HeFollows.
    EV_ClearMoveObjAll();
    const Vec3 now = At(Zibex(), kZibexAt);
    Cut({now.x, 5.0f, now.z}, {-16.0f, 4.0f, 10.0f});
    EV_CameraLookAtTask(EventCurve::Cosine, 0, Zibex(), 0.0f, 5.0f, 0.0f, 0);
    EV_Wait(20);
    FreeTaskRef(Ev0013.bird);
    Face(Zibex(), FaceFor("CDC", "CBBCE"));
    Speak(8, 512);
    EV_Wait(10);
    Zib(Z(kZN), 0.25f, kOnce, 16);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_WaitMotionQueueEnd(Zibex());
    EV_ClearFaceAnim(Zibex());
}

// Beats 26 to 27: he runs in after her and the picture fades to black.
void HeFollows() {
    EV_RemovePlayer(kEv0013RynSlot);
    EV_MsgClose();
    EV_MoveToPointEx(Zibex(), kGate.x, kGate.y, kGate.z, 2.0f, 2.0f);
    WaitMoveEndWithin(Zibex(), kRunFrames);
    EV_CameraLookOff();
    EV_Wait(1);
    EV_Wait(60);
    // He is set down 50 above the gate point and 10 beyond it, at (352, 50, 1670), and from there
    // the recorded stick moves him instead of a move order.
    Place(Zibex(), {kGate.x, kGate.y + 50.0f, kGate.z + 10.0f}, 0);
    EV_Wait(1);
    EV_CameraMoveA(EventCurve::Cosine, 0, kGate.x, 90.0f, kGate.z + 40.0f);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0xDA00, 0x8000, 0);
    EV_ClearMotionQueue(Zibex());
    EV_StartInputPlayback(0, &Ev0013ZibexRunsIn);
    EV_Wait(100);
    Cut({kGate.x, 8.0f, kGate.z + 30.0f}, {40.0f, 6.0f, 0.0f});
    EV_CameraMoveA(EventCurve::Linear, 40, kGate.x + 40.0f, 14.0f, kGate.z + 50.0f);
    EV_Wait(70);
    // At 1/60 a frame the fade is full after 60 frames, so the wait of 90 leaves 30 in black
    // before the beat ends.
    Ev0013.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

// Undoes what the beats set up, wherever play stopped. After a full run Ryn's slot has already
// been emptied and the bird already freed, so those calls have to bear being made twice. Follow
// orders go first, before the tasks they name.
void CleanUp() {
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    FreeEventSoundSlots();
    EV_RemovePlayer(kEv0013RynSlot);
    EV_RemovePlayer(kEv0013RobotSlot);
    FreeTaskRef(Ev0013.bird);
    FreeTaskRef(Ev0013.fade);
    EventFlags[kEv0013DoorFlag] = 0;
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0013Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Cleared only for play: clean-up still needs the bird and fade references that play left
        // here.
        ClearEventWork(Ev0013);
        TheyWalk();
        TheRobot();
        TheSign();
        SheRunsIn();
        HeFollows();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0013Header = {Ev0013Main, Packs};

void BindEv0013() {
    RynTexlist = ProgramTexlist("RYN");
    Packs[0] = {"RYN", RynTexlist};
    Packs[1] = {"VER2_WING", Ev0012BirdTexlist(1)};
    Packs[2] = {"GRAXROB", &GraxrobTexlist};
    Packs[3] = {nullptr, nullptr};
}

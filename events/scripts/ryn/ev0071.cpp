// Ryn finds the bird's family on Skarnhold's deck and strikes the robot.
#include "events/scripts/ryn/ev0071.h"

#include "bosses/robots/companion/companion.h"
#include "characters/ryn/ryn.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/player_control.h"
#include "events/scripts/ryn/bird_family.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the longest of these scenes: the bird finds two of its kind, is shot down by the robot,
// and Ryn strikes back. Ev0071Main clears the shared references and runs six stages in a fixed
// order, each taking over positions, motions, camera state or an open message from the one before.
// Flights name their own start points, so neighbouring stages must agree on coordinates. Hits,
// flashes and crashes are placed by frame waits, not by testing for contact. CleanUp is a separate
// call that frees whatever Ev0071 still refers to.
Ev0071Work Ev0071;
// What SetGraxrobArmTarget returned in this run; it stays -1 until the robot is given its target,
// or if the bird was missing at that moment.
int32_t Ev0071TargetResult = -1;

constexpr EventMessageTable<5> Ev0071Lines = EnglishInEverySlot<5>({
    "\x07" "Look! Those birds...\nthey're your family!",   // 0 Ryn, voice 986
    "\x07" "Oh no!",                                        // 1 Ryn, voice 987
    "\x07" "Are you all right?\nSay something!",            // 2 Ryn, voice 988
    "\x07" "How could you do that\nto a little bird?!",     // 3 Ryn, voice 989
    "\x07" "You're going to pay\nfor this, you tin can!",   // 4 Ryn, voice 990
});
static_assert(Ev0071Lines.AllCentred());

namespace {

using namespace ryn_scene;

constexpr int32_t kSoundSet = 98, kSlots = 3;
constexpr int32_t kShotHits = 1333, kRobotSteps = 1334, kCrash = 1335, kBlow = 1336;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
// Her records R4 (30 frames, at her line), R5 (30, by the fallen bird), R6
// (30, scolding), R7 (80, the hammer drawn and the blow), R8 (30, after
// it), R9 (70, a gesture) and R10 (30, standing after it).
enum RynRecord : int32_t { kR4 = 67, kR5, kR6, kR7, kR8, kR9, kR10 };
constexpr int32_t kRynRuns = 44, kRynStands = 69;
// The view the scene opens with. TheShot narrows it to 0x2889 and TheBlow widens it part of the
// way back to 0x2CCD; each value holds until the next call changes it.
constexpr int32_t kWide = 0x3111;
// A flight's rotation when none is named: level, heading along +x.
struct Turn {
    int32_t x, y, z;
};
constexpr Turn kLevel = {0, 0x4000, 0};

TexPackTableEntry Packs[4];
BirdFamilyLists Lists;

Task* Ryn() { return EV_GetPlayer(0); }
Task* Robot() { return EV_GetPlayer(kEv0071RobotSlot); }
void RynRec(int32_t r, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynEvMotion(r), RynTexlist(), speed, mode, blend);
}
void RynTable(int32_t entry, uint8_t mode) {
    EV_QueueAction(Ryn(), RynLibraryAction(entry), RynTexlist(), 1.0f, mode, 0);
}
// Here w picks one of the bird's own motions: 0 for flying, then 1 and 2 in turn when it is hit.
// It is used as an index unchecked.
void Bird(int w, float speed, uint8_t mode) {
    EV_QueueAction(Ev0071.bird, RynSceneFigureSlots.familyDayBird[w], &Lists.bird, speed, mode, 0);
}
void Family(float speed) { FamilyFlies(Lists, Ev0071.pink, Ev0071.grey, speed, 0); }
void Set(Task* t, Vec3 at, int32_t ax, int32_t heading, int32_t az) { SetTurned(t, at, ax, heading, az); }
// The flight starts at the given point and rotation, not where the task happens to be, so a
// following flight has to repeat the last one's end values to look unbroken.
void Fly(Task* t, Vec3 from, Vec3 to, Turn r0, Turn r1, int32_t frames) {
    EV_SetMoveObjRot(t, from.x, from.y, from.z, to.x, to.y, to.z, r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, frames);
}
void Move(Task* t, Vec3 from, Vec3 to, int32_t frames) { MoveBetween(t, from, to, frames); }
// A null face leaves her face as it is. The text is neither timed nor closed here; the caller does
// both.
void Say(int line, int32_t voice, const char* face) {
    if (face != nullptr) Face(Ryn(), face);
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0071Lines.Line(static_cast<std::size_t>(line)));
}

void Opening() {
    OpenBirdFamilyScene(kSoundSet, kSlots);
    EV_CameraPerspective(Ease, 1, kWide);
    EV_Wait(1);
    Set(Ryn(), {-151.1f, 733.0f, 585.0f}, 0xF800, 0xF000, 0);
    Ev0071.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev0071.bird, SceneMade::Named, nullptr, "bird");
    // Puts the bird 100.5 units above Ryn, which is 833.5 with her at 733.0. If her task or its
    // work is missing, the bird stays where it was created.
    if (Ryn() && Ryn()->work) {
        const Vec3 r = Ryn()->work->position;
        EV_SetPosition(Ev0071.bird, r.x + 1.0f, r.y + 100.5f, r.z + 0.1f);
    }
    // Turned as she stands: its stored rotation is hers.
    TurnAsRyn(Ev0071.bird, 0);
    EV_CreatePlayer(kEv0071RobotSlot, GraxrobPlayerMain, 195.8f, 747.3f, 330.0f, 0, 0xF000, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Ev0071.bird, 0);

    Ev0071.pink = EV_CreateJoinedActorB();
    TraceSceneMade(Ev0071.pink, SceneMade::Named, nullptr, "pink");
    Set(Ev0071.pink, {3.6f, 759.7f, -444.2f}, 0, 0, 0);
    Ev0071.grey = EV_CreateJoinedActorC();
    TraceSceneMade(Ev0071.grey, SceneMade::Named, nullptr, "grey");
    Set(Ev0071.grey, {6.6f, 759.7f, -444.2f}, 0, 0, 0);
    EV_Wait(1);
    // The pair spend one frame further back, then come to their places side by side, 10 units
    // apart, where the bird will find them.
    Set(Ev0071.pink, {-5.0f, 750.0f, -393.0f}, 0, 0, 0);
    Set(Ev0071.grey, {5.0f, 750.0f, -393.0f}, 0, 0, 0);
    Family(3.0f);
    EV_SetGroundFlags(Ev0071.pink, 0);
    EV_SetGroundFlags(Ev0071.grey, 0);
    EV_SetShadowScale(Ev0071.bird, 0.6f);
    EV_SetShadowScale(Ev0071.pink, 0.5f);
    EV_SetShadowScale(Ev0071.grey, 0.5f);
}

// The bird spots two of its kind and flies to them; the three rise.
void TheFamilyFound() {
    SetMusic(40);
    Cut({-147.7f, 780.4f, -323.7f}, 0x05B3, 0x7733, 0x0200, Ease);
    Glide(140, {-150.0f, 747.4f, -319.7f}, 0x05B3, 0x9033, 0x0200, Ease);
    Set(Ryn(), {-140.8f, 743.5f, -289.9f}, 0, 0xFD7C, 0);
    EV_Wait(1);
    EV_SetAngle(Ryn(), 0, 0xFD7C, 0);
    EV_Wait(160);

    Cut({2.7f, 748.0f, -261.7f}, 0x1583, 0x08F6, 0, Ease);
    Glide(90, {6.5f, 746.2f, -263.0f}, 0x1583, 0x0BF6, 0, Ease);
    Set(Ryn(), {-24.8f, 743.5f, -273.1f}, 0, 0x440C, 0);
    EV_MoveToPointEx(Ryn(), 0.0f, 746.6f, -276.9f, 0.5f, 0.06f);
    // Holds the scene until she reaches the point; the bird's flight is started only after that.
    MoveEnds(Ryn);
    RynTable(kRynStands, kLoop);
    EV_Wait(1);
    // Needed for the turn, as Move carries points only. The height of 790.3 gives way at once to
    // the 800.3 the flight starts from.
    Set(Ev0071.bird, {-10.5f, 790.3f, -270.88f}, 0xFD00, 0x6B00, 0);
    Bird(0, 2.4f, kLoop);
    Move(Ev0071.bird, {-10.5f, 800.3f, -265.88f}, {-0.5f, 750.0f, -379.4f}, 107);
    EV_Wait(40);
    // She begins to follow the bird with her eyes 40 frames into its 107-frame flight and looks
    // away well after it has ended.
    EV_LookAtTaskPoint(Ryn(), Ev0071.bird, 0.0f, 0.0f, 0.0f);
    EV_Wait(100);
    EV_LookOff(Ryn());
    EV_Wait(1);

    // Exactly the point she walked to, now turned to 0x8000, so only her heading changes across
    // the cut.
    Set(Ryn(), {0.0f, 746.6f, -276.9f}, 0, 0x8000, 0);
    Cut({2.6f, 754.0f, -285.0f}, 0xFC83, 0x72F6, 0, Ease);
    Glide(30, {1.29f, 754.0f, -284.46f}, 0xFF83, 0x77F6, 0, Ease);
    EV_Wait(36);
    Glide(9, {0.07f, 753.3f, -281.5f}, 0xFA83, 0x7FF6, 0, Ease);
    EV_Wait(30);

    Cut({2.9f, 755.4f, -268.3f}, 0xF433, 0x06B6, 0, Ease);
    Glide(30, {4.2f, 749.8f, -263.2f}, 0x0A83, 0x06F6, 0, Lin);
    StopMusic();
    Bird(0, 1.8f, kLoop);
    Family(3.7f);
    Set(Ev0071.pink, {-5.0f, 770.0f, -393.0f}, 0, 0, 0);
    Set(Ev0071.grey, {5.0f, 770.0f, -393.0f}, 0, 0, 0);
    // The three rise together for 130 frames. This function waits 50 of them and TheShot another
    // 85, so the climb is over before TheShot sends them down again.
    Move(Ev0071.bird, {0.0f, 750.0f, -385.0f}, {0.0f, 803.0f, -340.0f}, 130);
    Move(Ev0071.pink, {-5.0f, 750.0f, -393.0f}, {-14.0f, 801.2f, -354.0f}, 130);
    Move(Ev0071.grey, {5.0f, 750.0f, -393.0f}, {14.0f, 801.2f, -354.0f}, 130);
    SetMusic(89);
    EV_Wait(50);
}

// She knows them; they come down; the robot comes up behind and shoots.
void TheShot() {
    EV_PlayVoiceAfter(986);
    Face(Ryn(), "ACCA0");
    EV_MsgShow(Ev0071Lines.Line(0));
    EV_ClearMotionQueue(Ryn());
    RynRec(kR4, 1.2f, kLoop, 16);
    Glide(80, {5.6f, 747.0f, -257.11f}, 0x1083, 0x06F6, 0x0100, Lin);
    EV_CameraPerspective(Ease, 80, 0x2889);
    EV_Wait(85);
    EV_ClearFaceAnim(Ryn());
    EV_ClearMotionQueue(Ryn());

    // Zero frames sets the camera at once; from this fixed point it keeps turning towards the
    // bird. EV_CameraLookOff further down lets go of it.
    EV_CameraMoveA(Ease, 0, 11.55f, 766.38f, -330.76f);
    EV_CameraLookAtTask(Ease, 0, Ev0071.bird, 0.0f, 0.0f, 0.0f, 0);
    Move(Ev0071.bird, {0.0f, 795.0f, -345.0f}, {0.0f, 765.8f, -313.3f}, 100);
    Move(Ev0071.pink, {-7.0f, 790.0f, -350.0f}, {-8.0f, 769.2f, -315.0f}, 110);
    Move(Ev0071.grey, {7.0f, 790.0f, -350.0f}, {8.0f, 769.2f, -315.0f}, 110);
    // One frame more than the bird's 100-frame descent; the other two take 110 and are still
    // settling when the shot changes.
    EV_Wait(101);

    Set(Robot(), {0.4f, 753.3f, -226.0f}, 0xFE00, 0x3930, 0);
    Cut({-10.4f, 747.7f, -264.7f}, 0x0B00, 0xEBA0, 0x0200, Ease);
    Glide(120, {-4.3f, 757.4f, -293.5f}, 0x0D00, 0xF7A0, 0x0200, Ease);
    Move(Ev0071.bird, {0.0f, 765.8f, -313.3f}, {0.0f, 765.8f, -303.3f}, 100);
    EV_Wait(40);
    // Aims at the place the bird has reached 40 frames into its slow drift. The position is read
    // once, so the value passed does not follow the bird afterwards. With no bird or no work, the
    // robot gets no target and the scene carries on.
    if (Task* bird = Ev0071.bird; bird && bird->work) {
        const Vec3 target = bird->work->position;
        Ev0071TargetResult = SetGraxrobArmTarget(&target);
    }
    EV_Wait(50);
    // Takes her far out of the shot; SheRunsToTheBird brings her back. The looping run queued here
    // is also what she runs with there, as that stage queues none before she arrives.
    Set(Ryn(), {78.0f, 901.3f, -1180.0f}, 0xFE00, 0x3930, 0);
    EV_ClearMotionQueue(Ryn());
    RynTable(kRynRuns, kLoop);
    EV_Wait(19);

    StopMusic();
    // Queued back to back: the hit plays once, then the second motion loops for the fall. The
    // moment is set by the waits, 69 frames after the target was given.
    Bird(1, 1.0f, kOnce);
    Bird(2, 1.0f, kLoop);
    PlayEventSoundOneShot(kShotHits, 120, 0, 0);
    EV_Wait(20);
    Fly(Ev0071.pink, {-8.0f, 769.2f, -315.0f}, {-12.0f, 779.2f, -325.0f}, kLevel, {0, 0x4000, 0x4000}, 30);
    Fly(Ev0071.grey, {8.0f, 769.2f, -315.0f}, {15.0f, 789.2f, -325.0f}, kLevel, {0x5000, 0x4000, 0}, 30);
    EV_CameraLookOff();
    Fly(Ev0071.bird, {0.0f, 775.8f, -309.3f}, {-2.0f, 748.1f, -292.3f}, kLevel, {0x4000, 0x4000, 0}, 30);
}

// She runs to the bird and turns on the robot as it walks up.
void SheRunsToTheBird() {
    Set(Ryn(), {0.0f, 746.6f, -244.9f}, 0, 0x8000, 0);
    EV_MoveToPointEx(Ryn(), -1.5f, 747.2f, -287.9f, 0.9f, 0.06f);
    Cut({7.4f, 746.2f, -262.7f}, 0x0F00, 0x08A0, 0x0200, Ease);
    Say(1, 987, nullptr);
    EV_Wait(20);
    Bird(0, 0.02f, kLoop);
    // Both flights begin with the end point and rotation of the ones in TheShot, and bring the
    // pair back down and level, turned to different headings.
    Fly(Ev0071.pink, {-12.0f, 779.2f, -325.0f}, {-15.0f, 759.2f, -315.0f}, {0, 0x4000, 0x4000}, {0, 0x2000, 0}, 30);
    Fly(Ev0071.grey, {15.0f, 789.2f, -325.0f}, {12.0f, 762.2f, -319.0f}, {0x5000, 0x4000, 0}, {0, 0x7000, 0}, 45);
    EV_Wait(30);
    EV_MsgClose();

    PlayEventSoundOneShot(kRobotSteps, 120, 120, 0);
    Set(Robot(), {0.4f, 753.3f, -229.0f}, 0xFE00, 0x8030, 0);
    // The robot's walk and her line by the fallen bird wait until she has got there.
    MoveEnds(Ryn);
    RynRec(kR5, 0.6f, kLoop, 8);
    SetMusic(35);
    PlayEventSoundOneShot(kRobotSteps, 90, -40, 0);
    EV_MoveToPointEx(Robot(), 0.4f, 753.3f, -263.0f, 0.05f, 0.006f);
    Cut({2.2f, 749.08f, -299.0f}, 0x0248, 0x8D50, 0, Lin);

    Say(2, 988, "ACCA0");
    Glide(90, {-6.45f, 749.47f, -296.5f}, 0x0248, 0x9456, 0, Lin);
    EV_Wait(90);
    Glide(160, {-8.48f, 749.15f, -298.92f}, 0x0648, 0x9256, 0, Lin);
    EV_Wait(90);

    RynRec(kR6, 0.6f, kLoop, 8);
    Say(3, 989, "ACCA0");
    // The voice sets the length of this part, not a frame count. The text stays up past this
    // function and is closed in TheBlow.
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ryn());
    EV_SetAngle(Ryn(), 0, 0x0873, 0);
}

// The blow and its white flash; the robot flung far off across the deck.
void TheBlow() {
    Cut({-10.45f, 754.5f, -284.5f}, 0xF048, 0xDC56, 0, Lin);
    Glide(50, {-7.9f, 755.79f, -280.8f}, 0xF448, 0xEB56, 0, Lin);
    // At speed 0.9 the 80-frame motion takes about 89 frames. The blow sounds after 50 + 30 = 80,
    // near frame 72 of the motion; a new speed would need new waits.
    RynRec(kR7, 0.9f, kOnce, 8);
    SetRynFloatParam(0, kEv0071BlowScale);
    EV_Wait(50);
    Glide(30, {-14.9f, 747.1f, -281.8f}, 0x0E48, 0xC856, 0x0900, Lin);
    EV_Wait(30);
    PlayEventSoundOneShot(kBlow, 128, 10, 0);
    Ev0071.fade = EV_CreateScreenFade(0.00011f, 0.8f, 1.0f, 0.99f, 0.99f);
    EV_Wait(3);
    // The flash gets a new step after 3 frames and is freed after 4 more. It is tested each time
    // because the create call may have given nothing.
    if (Ev0071.fade) EV_SetScreenFadeStep(Ev0071.fade, 0.2f);
    EV_Wait(4);
    if (Ev0071.fade) FreeTaskRef(Ev0071.fade);

    RynRec(kR8, 1.0f, kLoop, 8);
    EV_SetGroundFlags(Robot(), 0);
    EV_Wait(1);
    // The robot is taken straight to a point high over the deck and comes down from there in 130
    // frames, turning as it falls; it does not start from where it was struck.
    Fly(Robot(), {148.5f, 884.3f, -317.9f}, {152.5f, 752.0f, -309.56f}, {0x8000, 0x2000, 0x7000}, {0x7000, 0xD000, 0},
        130);
    EV_Wait(20);
    EV_MsgClose();
    EV_CameraPerspective(Lin, 80, 0x2CCD);
    EV_Wait(79);
    // Sounds 99 frames into the 130-frame fall.
    PlayEventSoundOneShot(kCrash, 70, 120, 0);
    EV_Wait(80);
}

// She warns the robot, her hammer out.
void TheWarning() {
    SetRynFloatParam(0, kEv0071WarningScale);
    Cut({7.35f, 752.0f, -276.5f}, 0x0548, 0x2D56, 0x0900, Ease);
    Glide(160, {12.7f, 749.8f, -288.2f}, 0x0648, 0x4456, 0x0800, Lin);
    EV_SetAngle(Ryn(), 0, 0x2800, 0);
    // R9 is 70 frames, so at speed 0.6 it takes about 117; after the 120-frame wait R10 is looping
    // and she starts to speak.
    RynRec(kR9, 0.6f, kOnce, 16);
    RynRec(kR10, 0.6f, kLoop, 16);
    EV_Wait(120);
    // Kept for the end of the stage, where the same test decides whether there is a face animation
    // to clear.
    const char* face = FaceFor("FBF0", "FF0");
    if (face != nullptr) Face(Ryn(), face);
    EV_PlayVoiceAfter(990);
    EV_MsgShow(Ev0071Lines.Line(4));
    EV_Wait(40);
    // Begins as the 160-frame glide ends, after waits of 120 and 40.
    Glide(100, {7.8f, 750.3f, -287.68f}, 0x0948, 0x4456, 0x0800, Lin);
    EV_Wait(110);
    if (face != nullptr) EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
}

void CleanUp() {
    // Undoes the scale set in TheBlow and TheWarning, which would otherwise outlast the scene.
    SetRynFloatParam(0, 0.0f);
    FreeEventSoundSlots();
    // Drops all moves in one call, since a skip can find birds and robot in flight, and does so
    // before their tasks go.
    EV_ClearMoveObjAll();
    EV_ClearActorControl(Ryn());
    EV_RemovePlayer(kEv0071RobotSlot);
    FreeTaskRef(Ev0071.bird);
    FreeTaskRef(Ev0071.pink);
    FreeTaskRef(Ev0071.grey);
    // Matters when the skip falls within the flash; otherwise TheBlow has already freed it.
    FreeTaskRef(Ev0071.fade);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0071Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Needed because the scene waits before it creates its first actor, and the fade comes
        // much later; a skip in between must not find references left by an earlier run.
        ClearEventWork(Ev0071);
        Ev0071TargetResult = -1;
        Opening();
        TheFamilyFound();
        TheShot();
        SheRunsToTheBird();
        TheBlow();
        TheWarning();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0071Header = {Ev0071Main, Packs};

// Fills the pack table and the lists that Bird and Family draw with, so it has to run before the
// scene plays.
void BindEv0071() { BindBirdFamilyPacks(Packs, Lists); }

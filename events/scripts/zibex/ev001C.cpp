// Before the sixth water fight.
#include "events/scripts/zibex/ev001C.h"

#include <cstddef>

#include "characters/frame/character_frame.h"
#include "characters/gub/gub.h"
#include "core/bind/program_data.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/shape_frog.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Stages the talk before the fight around fixed points: Zibex and Gub on the ground, the frog high
// over the arena's middle and the pod beyond. Ev001CMain clears the shared work, takes control
// from the player and runs five parts in order, paced by frame counts and by the ends of voices.
// TheArena creates Gub, the frog, the boss pose and the pod, and the later parts rely on them
// being there. The frog is reached through the reference in Ev001C, the others through slots or
// getters. CleanUp frees them and sets Zibex at his end position and angles.
Ev001CWork Ev001C;

// The order here is not the order of the voices: entry 1 goes with voice 565 and entry 2 with 562.
// Index and voice number are therefore passed side by side at each use and must be changed
// together.
constexpr EventMessageTable<16> Ev001CLines = EnglishInEverySlot<16>({
    "\x07" "Oh no, not this again...",                          // 0 Zibex, voice 561
    "\x07" "Murko?\nIs that the same monster?",                 // 1 Zibex, voice 565
    "\x07" "Ha ha ha ha!",                                      // 2 Graxol, voice 562
    "\x07" "Murko!\nGet that meddling hedgehog!",                // 3 Graxol, voice 563
    "\x07" "Hoplin!",                                           // 4 Gub, voice 564
    "\x07" "I gotta save Hoplin!",                              // 5 Gub, voice 566
    "\x07" "Your friend's up there?\nI'll help!",                // 6 Zibex, voice 567
    "\x07" "Leave this one to me!",                             // 7 Zibex, voice 568
    "\x07" "Ho ho ho!",                                         // 8 Graxol, voice 569
    "\x07" "Six of the seven gems\nare mine already!",           // 9 Graxol, voice 570
    "\x07" "Only one more to find!",                            // 10 Graxol, voice 571
    "\x07" "And I've even found\nMurko's missing tail!",         // 11 Graxol, voice 572
    "\x07" "You won't get away with this!",                     // 12 Zibex, voice 573
    "\x07" "Oh, won't I?",                                      // 13 Graxol, voice 574
    "\x07" "Even unfinished, Murko\nis more than your match!",   // 14 Graxol, voice 575
    "\x07" "Murko! Destroy them at once!",                      // 15 Graxol, voice 576
});
static_assert(Ev001CLines.AllCentred());

namespace {

// Shared by the staging, the camera and CleanUp, so the played scene and a skipped one leave him
// on the same spot.
constexpr Vec3 kZibexAt = {kEv001CEndX, kEv001CEndY, kEv001CEndZ};
constexpr Vec3 kGubRunsTo = {kEv001CGubRunsToX, kEv001CGubRunsToY, kEv001CGubRunsToZ};
// Gub a short way from Zibex, the creature's middle over the arena, the
// frog held high by it and the pod hovering beyond.
constexpr Vec3 kGubAt = {kZibexAt.x - 20.0f, kZibexAt.y, kZibexAt.z + 14.0f};
constexpr Vec3 kGubWalksTo = {kGubAt.x - 6.0f, kGubAt.y, kGubAt.z + 6.0f};
constexpr Vec3 kCreature = {0.0f, 744.0f, -385.0f};
constexpr Vec3 kFrogMade = {kCreature.x, kCreature.y + 90.0f, kCreature.z};
// Works out at (0, 824, -381). The frog is made 10 higher, at 834, and set here one frame later.
constexpr Vec3 kFrogAt = {kCreature.x, kCreature.y + 80.0f, kCreature.z + 4.0f};
constexpr Vec3 kPodAt = {kCreature.x - 60.0f, kCreature.y + 70.0f, kCreature.z - 120.0f};
// The boss held in the scene's pose at the arena's middle.
constexpr int32_t kBossPoseParameter = 910;

// Zibex's entry 123 and his records Z1-Z6; Gub's records G1-G3; the pod's
// records P1-P7 by their numbers among its motions (01 first).
constexpr int32_t kZibexStandsTall = 123;
constexpr int32_t kZ1 = 74, kZ2 = 75, kZ3 = 76, kZ4 = 77, kZ5 = 78, kZ6 = 79;
constexpr int32_t kG1 = 33, kG2 = 34, kG3 = 35;
constexpr int kP1 = 13, kP2 = 14, kP3 = 15, kP4 = 16, kP5 = 17, kP6 = 18, kP7 = 19;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr int32_t kMusic = 37;
// View angles in units of 65536 to the circle: 12743 is 70 degrees and 10012 is 55. The bare
// numbers passed to Perspective below read the same way, so 7282 is 40.
constexpr int32_t kWide = 12743, kNear = 10012;

TexPackTableEntry Packs[4];

Task* Zibex() { return ZibexInScene(); }
Task* Gub() { return EV_GetPlayer(kEv001CGubSlot); }
Task* Frog() { return Ev001C.frog; }
TexList* ZibexList() { return ZibexSceneTexlist(); }
// Takes a record number, unlike the action pointers given to EV_QueueAction for his library
// motions.
constexpr auto Zib = ZibexPlaysRecord;
void Gubs(int32_t record, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Gub(), GubEvMotion(record), GubTexlist(), speed, mode, blend);
}
void Pod(int record, float speed, uint8_t mode, uint8_t blend) {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    // Record numbers count from 1 and the table from 0, so kP1, 13, reads motions[12]. When there
    // is no table a null action is passed on.
    EV_QueueAction(EV_GetHoverPod(), motions ? motions[record - 1].action : nullptr, EventActorModelSlots.hoverPodTexlist,
                   speed, mode, blend);
}
// Starts the voice before the caption and does not wait for the voice to end; the caller follows
// with WaitVoice or a fixed wait.
void Speak(int32_t line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev001CLines.Line(static_cast<std::size_t>(line)));
}
// The old face is cleared first in either case, so a null argument simply stops the mouth.
void Face(const char* letters) {
    EV_ClearFaceAnim(Zibex());
    if (letters) EV_SetFaceAnim(Zibex(), letters);
}
void Perspective(uint8_t curve, int32_t frames, int32_t angle) { EV_CameraPerspective(curve, frames, angle); }
void Shot(uint8_t curve, int32_t frames, Vec3 target, Vec3 offset) { EventShotAt(curve, frames, target, offset); }
// The single frame gives a voice that was just asked for time to start before its end is waited
// for.
void WaitVoice() {
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

// Beats 1 to 5: Zibex, Gub, the frog held high by the creature, the pod.
void TheArena() {
    Perspective(EventCurve::Cosine, 1, kNear);
    EV_SetPosition(Zibex(), kZibexAt.x, kZibexAt.y, kZibexAt.z);
    // He starts on a heading of his own and is turned to the end angles in HeKnowsIt, so the two
    // differ until then.
    EV_SetAngle(Zibex(), kEv001CEndAngles[0], kEv001CFirstHeading, kEv001CEndAngles[2]);
    EV_StopPlayer(0);
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStandsTall), ZibexList(), 0.7f, kLoop, 16);
    EV_CreatePlayer(kEv001CGubSlot, GubMain, kGubAt.x, kGubAt.y, kGubAt.z, 0, 0x4000, 0);
    EV_CreateObjectFunc(Ev001C.frog.Into(), EV_CreateShapeFrog, kFrogMade.x, kFrogMade.y, kFrogMade.z, 0, 0, 0);
    EV_CreateBossPoseB(kCreature.x, kCreature.y, kCreature.z, 0, 0x4000, 0, kBossPoseParameter);
    EV_CreateHoverPod(kPodAt.x, kPodAt.y, kPodAt.z, 0, 0x4000, 0);
    // One frame for the new actors before the frog is moved and motions are queued on it and on
    // Gub.
    EV_Wait(1);
    SetMusic(kMusic);
    EV_SetGroundFlags(Frog(), 0);
    EV_SetPosition(Frog(), kFrogAt.x, kFrogAt.y, kFrogAt.z);
    EV_QueueAction(Frog(), RecordOf(GubFrogSceneRecords.tailedFrog, 'A'), EventActorModelSlots.frogTexlist, 0.2f,
                   kLoop, 0);
    Gubs(kG1, 0.7f, kLoop, 16);
    EV_SetShapeFrogAction(2);
    // The offset is counted from the target, so taking Zibex's place minus the frog's puts the
    // camera beside Zibex: 10 off him in X and in Z, at height 824 - 60 = 764, looking up at the
    // frog.
    Shot(EventCurve::Linear, 0, kFrogAt, {kZibexAt.x - kFrogAt.x + 10.0f, -60.0f, kZibexAt.z - kFrogAt.z - 10.0f});
    EV_Wait(10);
    EV_SetHoverPodMode(0);
    Shot(EventCurve::Linear, 130, {kZibexAt.x, kZibexAt.y + 8.0f, kZibexAt.z}, {30.0f, 14.0f, -40.0f});
    Perspective(EventCurve::Linear, 130, kWide);
    // One frame short of the 130-frame move, so the next one takes over just before the camera
    // would come to rest.
    EV_Wait(129);
    Shot(EventCurve::Linear, 50, {kZibexAt.x, kZibexAt.y + 10.0f, kZibexAt.z}, {36.0f, 18.0f, -50.0f});
    EV_Wait(49);
    Shot(EventCurve::Linear, 55, kFrogAt, {kZibexAt.x - kFrogAt.x + 40.0f, -50.0f, kZibexAt.z - kFrogAt.z - 60.0f});
    EV_Wait(55);
}

// Beats 6 to 11: Zibex knows the creature; Graxol laughs and sets it on him.
void HeKnowsIt() {
    const Vec3 head = {kZibexAt.x, kZibexAt.y + 7.0f, kZibexAt.z};
    // A shot of zero frames cuts to the view and the timed one after it drifts from there. Without
    // the first, the camera would glide over from its last position.
    Shot(EventCurve::Linear, 0, head, {-10.0f, 1.0f, 12.0f});
    Shot(EventCurve::Linear, 90, head, {-8.0f, 1.0f, 10.0f});
    EV_PlayVoiceAfter(561);
    Face(FaceFor("FE", "FBBBD"));
    EV_MsgShow(Ev001CLines.Line(0));
    WaitVoice();
    Face(nullptr);
    EV_MsgClose();
    Shot(EventCurve::Linear, 0, kFrogAt, {-70.0f, -40.0f, 50.0f});
    Shot(EventCurve::Linear, 110, kFrogAt, {-80.0f, -40.0f, 20.0f});
    EV_Wait(30);
    EV_PlayVoiceAfter(565);
    Face("EAADC");
    EV_MsgShow(Ev001CLines.Line(1));
    EV_Wait(50);
    Perspective(EventCurve::Linear, 1, 9102);
    Shot(EventCurve::Linear, 0, head, {-12.0f, 2.0f, 14.0f});
    Shot(EventCurve::Linear, 60, head, {-10.0f, 2.0f, 12.0f});
    WaitVoice();
    Face(nullptr);
    EV_MsgClose();
    Speak(2, 562);
    Zib(kZ1, 1.0f, kLoop, 8);
    EV_MsgClose();
    // From here on he has the angles that CleanUp sets. They must stay the same, or he would turn
    // when the scene ends.
    EV_SetAngle(Zibex(), kEv001CEndAngles[0], kEv001CEndAngles[1], kEv001CEndAngles[2]);
    Perspective(EventCurve::Cosine, 80, kWide);
    Shot(EventCurve::Cosine, 60, kGubAt, {30.0f, 20.0f, -60.0f});
    Speak(3, 563);
    EV_Wait(60);
    Shot(EventCurve::Linear, 140, kGubAt, {40.0f, 30.0f, -80.0f});
    WaitVoice();
}

// Beats 12 to 17: Gub calls his frog; Zibex promises to help; Gub runs off.
void GubRunsOff() {
    EV_MoveToPointEx(Gub(), kGubWalksTo.x, kGubWalksTo.y, kGubWalksTo.z, 0.6f, 0.0f);
    Speak(4, 564);
    WaitVoice();
    EV_MsgClose();
    Shot(EventCurve::Linear, 0, kFrogAt, {20.0f, -6.0f, 30.0f});
    Shot(EventCurve::Linear, 70, kFrogAt, {14.0f, -4.0f, 20.0f});
    Perspective(EventCurve::Linear, 70, 7282);
    Speak(5, 566);
    EV_Wait(60);
    EV_MsgClose();
    EV_ClearMotionQueue(Gub());
    Shot(EventCurve::Linear, 0, {kGubAt.x, kGubAt.y + 6.0f, kGubAt.z}, {34.0f, 6.0f, -24.0f});
    EV_Wait(1);
    Zib(kZ2, 0.6f, kLoop, 8);
    EV_PlayVoiceAfter(567);
    EV_MsgShowTimed(60, Ev001CLines.Line(6));
    Gubs(kG2, 0.8f, kOnce, 8);
    // Follows kG2, which plays once, and loops until the queue is cleared for his run.
    Gubs(kG3, 0.8f, kLoop, 0);
    EV_MsgClose();
    Shot(EventCurve::Cosine, 80, {kZibexAt.x, kZibexAt.y + 7.0f, kZibexAt.z}, {-14.0f, 2.0f, 16.0f});
    EV_Wait(20);
    Zib(kZ3, 0.7f, kOnce, 8);
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStandsTall), ZibexList(), 1.0f, kLoop, 8);
    EV_PlayVoiceAfter(568);
    Face("FEF");
    EV_MsgShow(Ev001CLines.Line(7));
    WaitVoice();
    Perspective(EventCurve::Cosine, 40, kWide);
    Face(nullptr);
    // Drops the kG3 loop before he sets off.
    EV_ClearMotionQueue(Gub());
    EV_MoveToPointEx(Gub(), kGubRunsTo.x, kGubRunsTo.y, kGubRunsTo.z, 0.0f, 2.0f);
    EV_MsgClose();
    EV_Wait(10);
}

// Beats 18 to 22: Graxol's boast from his pod.
void GraxolBoasts() {
    Perspective(EventCurve::Cosine, 1, kWide);
    Shot(EventCurve::Linear, 0, kPodAt, {30.0f, 4.0f, 40.0f});
    EV_ClearMotionQueue(EV_GetHoverPod());
    Pod(kP1, 1.0f, kLoop, 0);
    Speak(8, 569);
    // Gub is removed after the cut to the pod, having had just 10 frames of his run. CleanUp
    // removes the slot again, for a skip before this point.
    EV_RemovePlayer(kEv001CGubSlot);
    WaitVoice();
    Perspective(EventCurve::Linear, 260, 10559);
    Shot(EventCurve::Linear, 260, kPodAt, {-40.0f, 10.0f, 40.0f});
    EV_PlayVoiceAfter(570);
    Pod(kP2, 1.0f, kOnce, 8);
    Pod(kP3, 1.0f, kOnce, 8);
    Pod(kP3, 1.0f, kOnce, 8);
    // Last of a chain of four: the three before it play once and this one loops, so the pod keeps
    // moving however long the voice takes.
    Pod(kP2, 1.0f, kLoop, 8);
    EV_MsgShow(Ev001CLines.Line(9));
    WaitVoice();
    Speak(10, 571);
    // WaitVoice written out in two steps, so that kP4 can be queued between the voice's start and
    // its end.
    EV_Wait(1);
    Pod(kP4, 1.0f, kOnce, 16);
    EV_WaitVoiceEnd();
    Speak(11, 572);
    EV_Wait(1);
    // This wait has no frame limit, so the last motion queued, kP4, has to be one that plays once.
    EV_WaitMotionQueueEnd(EV_GetHoverPod());
}

// Beats 23 to 29: Zibex's defiance; Graxol sets the creature on them.
void TheFightIsOn() {
    Shot(EventCurve::Linear, 0, {kZibexAt.x, kZibexAt.y + 7.0f, kZibexAt.z}, {-40.0f, 10.0f, 40.0f});
    EV_CameraMoveA(EventCurve::Linear, 40, kZibexAt.x - 16.0f, kZibexAt.y + 9.0f, kZibexAt.z + 16.0f);
    Perspective(EventCurve::Linear, 40, 6372);
    EV_PlayVoiceAfter(573);
    Face("FEF");
    EV_MsgShow(Ev001CLines.Line(12));
    Zib(kZ4, 0.8f, kOnce, 4);
    Zib(kZ5, 0.8f, kLoop, 4);
    EV_Wait(20);
    Shot(EventCurve::Linear, 50, {kZibexAt.x, kZibexAt.y + 7.0f, kZibexAt.z}, {-20.0f, 6.0f, 14.0f});
    // Ends 5 frames before the 50-frame move does, and the cut to the pod comes while the camera
    // is still moving.
    EV_Wait(45);
    Perspective(EventCurve::Linear, 1, kNear);
    Shot(EventCurve::Linear, 0, kPodAt, {20.0f, -10.0f, 50.0f});
    Shot(EventCurve::Linear, 200, kPodAt, {40.0f, 10.0f, 40.0f});
    EV_ClearMotionQueue(EV_GetHoverPod());
    Pod(kP4, 0.4f, kOnce, 8);
    Pod(kP5, 1.0f, kOnce, 8);
    Pod(kP6, 1.3f, kLoop, 6);
    Speak(13, 574);
    WaitVoice();
    Speak(14, 575);
    WaitVoice();
    Pod(kP7, 1.0f, kOnce, 6);
    Pod(kP2, 1.0f, kLoop, 8);
    EV_MsgClose();
    Zib(kZ6, 0.8f, kLoop, 8);
    Speak(15, 576);
    EV_Wait(45);
    // Back to the view from beside Zibex used in TheArena, at height 760. The next shot ends right
    // over his X and Z at 758, still aimed at the frog.
    Shot(EventCurve::Cosine, 40, kFrogAt, {kZibexAt.x - kFrogAt.x + 8.0f, -64.0f, kZibexAt.z - kFrogAt.z - 8.0f});
    EV_MsgClose();
    EV_Wait(20);
    Shot(EventCurve::Cosine, 50, kFrogAt, {kZibexAt.x - kFrogAt.x, -66.0f, kZibexAt.z - kFrogAt.z});
    EV_Wait(70);
}

// With the fight going on, the clean-up puts Zibex where the played scene
// leaves him: a skip before beat 10 kept his first heading.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_StopPlayer(0);
    EV_SetPosition(Zibex(), kZibexAt.x, kZibexAt.y, kZibexAt.z);
    EV_SetAngle(Zibex(), kEv001CEndAngles[0], kEv001CEndAngles[1], kEv001CEndAngles[2]);
    EV_RemovePlayer(kEv001CGubSlot);
    FreeTaskRef(Ev001C.frog);
    EV_FreeBossPoseB();
    EV_FreeHoverPod();
}

} // namespace

void Ev001CMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Has to come before TheArena, which stores the frog's task in this work. CleanUp needs
        // that reference to free the frog, so nothing may clear it in between.
        ClearEventWork(Ev001C);
        EV_CameraOn();
        EV_DisableControl();
        EV_SetRunning();
        EV_StopPlayer(0);
        TheArena();
        HeKnowsIt();
        GubRunsOff();
        GraxolBoasts();
        TheFightIsOn();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev001CHeader = {Ev001CMain, Packs};

// Fills the array that Ev001CHeader refers to, so it has to run before the scene's packs are used.
// The null entry ends the list.
void BindEv001C() {
    Packs[0] = {"EV_GRAXMOBLE0", ProgramTexlist("EV_GRAXMOBLE0")};
    Packs[1] = {"SHAPE_FROG", ProgramTexlist("SHAPE_FROG")};
    Packs[2] = {"GUB", ProgramTexlist("GUB")};
    Packs[3] = {nullptr, nullptr};
}

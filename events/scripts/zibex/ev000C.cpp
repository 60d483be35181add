// The villain flies off after the fourth-form fight.
#include "events/scripts/zibex/ev000C.h"

#include <cstddef>

#include "characters/brakklod/brakklod.h"
#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "fields/field_control.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a cutscene as one straight run of timed steps. In play mode Ev000CMain clears this work
// and runs four stages in order: staging the actors, the pod's flight, the fortress's departure
// and the parting of the heroes. The stages start camera moves, motions and voices, then wait
// while these overlap. BindEv000C has to run first, since it fills the texture lists, actions and
// fortress model the stages pass on. The beam made in the first stage is kept here for the second
// stage and for CleanUp, which puts control, camera and fog back.
Ev000CWork Ev000C;

// The \x07 stands in a literal of its own because a hex escape takes in every hex digit that
// follows. Joined to the text, "\x07Behold" would read B and e as part of the escape, and "And"
// and "Don't" would go wrong in the same way. Speak and Line pick entries by position, so
// inserting a line shifts the numbers used in the stages.
constexpr EventMessageTable<12> Ev000CLines = EnglishInEverySlot<12>({
    "\x07" "Behold, my flying fortress,\nSkarnhold!",          // 0 the villain, voice 702
    "\x07" "With Murko's power,\nnothing can stop me!",         // 1 the villain, voice 703
    "\x07" "And now, I bid you farewell!",                      // 2 the villain, voice 704
    "\x07" "Ho ho ho ho ho!",                                   // 3 the villain, voice 704
    "\x07" "We can't let him get away!",                        // 4 Torvy, voice 705
    "\x07" "To my workshop!\nWe'll take my plane!",              // 5 Torvy, voice 706
    "\x07" "Right, let's go!",                                  // 6 Zibex, voice 707
    "\x07" "You two go on ahead.",                              // 7 Brakklod, voice 708
    "\x07" "I've got business of my own.",                      // 8 Brakklod, voice 709
    "\x07" "Suit yourself.",                                    // 9 Zibex, voice 710
    "\x07" "Don't worry,\nwe'll handle him!",                    // 10 Zibex, voice 711
    "\x07" "Let's move!",                                       // 11 unmarked, voice 712
});
// Checked while compiling, so an edited line that breaks the centring stops the build.
static_assert(Ev000CLines.AllCentred());

namespace {

// Origin of the staging: the places below are offsets from it, so changing the end constants moves
// the whole scene. CleanUp also leaves Zibex here.
constexpr Vec3 kMark = {kEv000CEndX, kEv000CEndY, kEv000CEndZ};
constexpr Vec3 kBrakklodAt = {kMark.x + 36.0f, kMark.y, kMark.z};
// Half as far to the side as kBrakklodAt, 18 instead of 36. He is moved here once the pod has
// gone, for the closer group shots that follow.
constexpr Vec3 kBrakklodBeside = {kMark.x + 18.0f, kMark.y, kMark.z - 6.0f};
constexpr Vec3 kTorvyAt = {kMark.x - 40.0f, kMark.y, kMark.z};
constexpr Vec3 kPodAt = {kMark.x + 20.0f, kMark.y + 8.0f, kMark.z - 70.0f};
// Where the model slot is created. The departure starts 500 further back in z, not from this
// point.
constexpr Vec3 kFortressAt = {kMark.x - 200.0f, kMark.y + 1130.0f, kMark.z - 1500.0f};
constexpr Vec3 kBrakklodRunsTo = {kMark.x + 90.0f, kMark.y + 18.0f, kMark.z + 10.0f};

// Brakklod's entries of his action table (waits, runs); Zibex's entries
// (stands tall, stands) and his 60-frame record Z4; Torvy's 30-frame T1.
constexpr int32_t kBrakklodWaits = 82, kBrakklodRuns = 56;
constexpr int32_t kZibexStandsTall = 123, kZibexStands = 1;
constexpr int32_t kZibexZ4 = 68, kTorvyT1 = 42;
constexpr int kPodP1 = 1; // the pod's 32-frame record
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

constexpr int32_t kSoundSet = 77, kMusic = 31, kHum = 1336, kBoom = 1341;
// Orlumbra's fog from the row of a clip level: row 0 while the scene plays,
// the setting's row again after it.
constexpr auto SetOrlumbraFogForClipLevel = SetOrlumbraFogForArea;
// A plain number used as the hum's owner in place of a pointer to an object; nothing here
// dereferences it.
constexpr uintptr_t kHumKey = 0xCB80001;

// Filled in by BindEv000C, with a null pair as the last entry. Ev000CHeader refers to this array,
// so the entries must be in place before the header is used to load packs.
TexPackTableEntry Packs[4];
TexList* PodTexlist = nullptr;
TexList* BrakklodTexlist = nullptr;
// Storage held here, unlike the two pointers above, which are looked up by name. The pack table
// and the model slot both use its address.
TexList FortressTexlist;
ObjectNode* FortressObject = nullptr;
Action* FortressAction = nullptr;
// Index 0 is the waiting action and index 1 the running one, in the order BindEv000C lists them.
// Both stay null when the data modules are not loaded.
const Action* BrakklodActions[2] = {};

// Looked up afresh on each call, as are the two below, so no task pointer is kept after a player
// is removed.
Task* Zibex() { return EV_GetPlayer(0); }
Task* Brakklod() { return EV_GetPlayer(kEv000CBrakklodSlot); }
Task* Torvy() { return EV_GetPlayer(kEv000CTorvySlot); }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
// Returns a copy of the position at the time of the call, or the fallback when the task or its
// work is missing, so camera shots still have a target.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
const void* Owner(uintptr_t key) { return reinterpret_cast<const void*>(key); } // NOLINT: sounds keyed by number

// Empties the queue first so that the new action does not line up behind what was queued before,
// such as a looping one.
void Fresh(Task* t, const Action* action, TexList* list, float speed, uint8_t mode, uint8_t blend) {
    EV_ClearMotionQueue(t);
    EV_QueueAction(t, action, list, speed, mode, blend);
}
// Null letters just clear the face.
void Face(Task* t, const char* letters) {
    EV_ClearFaceAnim(t);
    if (letters) EV_SetFaceAnim(t, letters);
}
// The line number must be 0 to 11. The cast would turn a negative one into a huge index.
void Speak(int32_t line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev000CLines.Line(static_cast<std::size_t>(line)));
}
void Line(int32_t line) { EV_MsgShow(Ev000CLines.Line(static_cast<std::size_t>(line))); }
void Perspective(int32_t angle) { EV_CameraPerspective(EventCurve::Linear, 1, angle); }
// Zero frames make the camera jump. The offset is relative to the target, whereas MoveTo takes a
// position in the world.
void Cut(Vec3 target, Vec3 offset) { EventShotAt(EventCurve::Linear, 0, target, offset); }
void MoveTo(int32_t frames, Vec3 p) { EV_CameraMoveA(EventCurve::Linear, frames, p.x, p.y, p.z); }
// Null when the pod's motion table is absent, so that case does not read through a null pointer.
const Action* PodAction() {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    return motions ? motions[kPodP1].action : nullptr;
}

// Beats 1 to 3: the heroes, the pod and its beam, the fortress up high.
void SetTheScene() {
    // Row 0 holds for the length of the scene; CleanUp goes back to the row of the player's
    // setting.
    SetOrlumbraFogForClipLevel(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    EV_SetPosition(Zibex(), kMark.x, kMark.y, kMark.z);
    EV_SetAngle(Zibex(), 0, 0, 0);
    EV_CreatePlayer(kEv000CBrakklodSlot, BrakklodMain, kBrakklodAt.x, kBrakklodAt.y, kBrakklodAt.z, 0xFF96, 0x9000, 18);
    EV_CreatePlayer(kEv000CTorvySlot, TorvyMain, kTorvyAt.x, kTorvyAt.y, kTorvyAt.z, 0, 0x6D73, 0);
    EV_CreateHoverPod(kPodAt.x, kPodAt.y, kPodAt.z, 0, 0x3B00, 0);
    EV_CreateModelSlot(kFortressAt.x, kFortressAt.y, kFortressAt.z, 0, 0x8000, 0, 0.25f, 0.25f, 0.25f, FortressObject,
                       &FortressTexlist, kEv000CFortressSlot);
    EV_SetModelSlotParam(kEv000CFortressSlot, FortressAction, 0);
    Ev000C.beam = EV_CreateCaptureBeam(kPodAt.x, kPodAt.y, kPodAt.z, 0x1700, 0, 0xF790);
    // Gives the newly created tasks a frame before actions are queued on them.
    EV_Wait(1);
    Fresh(Zibex(), ZibexLibraryAction(kZibexStandsTall), ZibexList(), 1.0f, kLoop, 0);
    Fresh(Brakklod(), BrakklodActions[0], BrakklodTexlist, 1.0f, kLoop, 0);
    Fresh(Torvy(), TorvyEvMotion(kTorvyT1), TorvyTexlist(), 1.0f, kLoop, 0);
    Fresh(EV_GetHoverPod(), PodAction(), PodTexlist, 1.0f, kLoop, 0);
    EV_Wait(1);
    EV_SetHoverPodBob(0.5f, 256);
    EV_SetModelSlotMotion(kEv000CFortressSlot, 0, 1.0f, -1);
    EV_SetCaptureBeamParams(Ev000C.beam, 0.3f, 0.0f, 0.3f, 0.0f, 0.0f, 0);
    EV_SetCaptureBeamParams(Ev000C.beam, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0);
    EV_SetCaptureBeamParams(Ev000C.beam, 0.0f, 0.0f, 0.0f, 0.001f, 0.0f, 0);
    EV_SetCaptureBeamParams(Ev000C.beam, 0.0f, 0.0f, 0.0f, 0.0f, 0.001f, 0);
    EV_SetCaptureBeamParams(Ev000C.beam, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    EV_Wait(1);
}

// Beats 4 to 17: the villain shows off his fortress, laughs and climbs away.
void HeFliesOff() {
    SetMusic(kMusic);
    EV_CameraPerspective(EventCurve::Linear, 1, 12561);
    Cut({kMark.x, kMark.y + 10.0f, kMark.z - 30.0f}, {0.0f, 160.0f, 120.0f});
    EV_CameraPerspective(EventCurve::Linear, 100, 13653);
    // Camera moves run on while the script goes further. This one takes 80 frames, which the waits
    // of 10 and 70 use up, so the next MoveTo starts just as it ends.
    MoveTo(80, {kMark.x, kMark.y + 40.0f, kMark.z + 60.0f});
    EV_CameraMoveB(EventCurve::Linear, 125, 0xF000, 0, 0);
    EV_Wait(10);
    Speak(0, 702);
    EV_Wait(70);
    MoveTo(60, {kMark.x, kMark.y + 20.0f, kMark.z + 50.0f});
    EV_Wait(60);
    EV_CameraPerspective(EventCurve::Linear, 200, 14564);
    EV_Wait(50);
    // Breaks off the 200-frame change above after 50 frames, at the moment of the cut.
    Perspective(12561);
    Cut(kPodAt, {0.0f, 14.0f, 18.0f});
    EV_Wait(1);
    EV_CameraPerspective(EventCurve::Linear, 90, 13653);
    Speak(1, 703);
    // Turned while the shot is on the pod, and turned back once the pod has been freed.
    EV_SetAngle(Zibex(), 0, 0x8000, 0);
    EV_Wait(90);
    EV_CameraPerspective(EventCurve::Linear, 120, 9102);
    Cut(kPodAt, {10.0f, -4.0f, 30.0f});
    MoveTo(200, {kPodAt.x + 10.0f, kPodAt.y - 4.0f, kPodAt.z + 100.0f});
    EV_Wait(30);
    Speak(2, 704);
    EV_Wait(80);
    // No voice is started here: the laugh belongs to voice 704, begun 80 frames earlier with the
    // line before.
    Line(3);
    EV_Wait(35);
    EV_SetCaptureBeamMode(Ev000C.beam, CaptureBeamMode::Widen);
    PlaySoundAt(kHum, Owner(kHumKey), 1, 120, 185, kPodAt.x, kPodAt.y, kPodAt.z);
    // Starts 40 frames before the pod moves, so the camera is already following when it climbs.
    EV_CameraLookAtTask(EventCurve::Linear, 150, EV_GetHoverPod(), 0.0f, 6.0f, 0.0f, 0);
    EV_Wait(30);
    EV_MsgClose();
    EV_Wait(10);
    // Set for 180 frames but cleared after 150, so the pod is still on its way when the camera
    // lets go of it. It is freed 5 frames later.
    EV_SetMoveObjRot(EV_GetHoverPod(), kPodAt.x, kPodAt.y, kPodAt.z, kPodAt.x + 156.0f, kPodAt.y + 727.0f,
                     kPodAt.z + 484.0f, 0, 0x3B00, 0, 0x1500, 0x3B00, 0, 180);
    EV_Wait(150);
    EV_ClearMoveObj(EV_GetHoverPod());
    EV_CameraLookOff();
    EV_Wait(5);
    EV_FreeHoverPod();
    EV_SetCaptureBeamMode(Ev000C.beam, CaptureBeamMode::Narrow);
    StopSoundById(kHum);
    EV_SetAngle(Zibex(), 0, 0, 0);
    EV_LookAtPos(Zibex(), kPodAt.x + 100.0f, kPodAt.y + 400.0f, kPodAt.z + 300.0f);
    EV_SetPosition(Brakklod(), kBrakklodBeside.x, kBrakklodBeside.y, kBrakklodBeside.z);
    EV_SetAngle(Brakklod(), 0xFF96, 0xEA20, 18);
    EV_SetPosition(Torvy(), kTorvyAt.x, kTorvyAt.y, kTorvyAt.z);
    EV_SetAngle(Torvy(), 0, 0x1500, 0);
    EV_Wait(30);
}

// Beats 18 to 27: the fortress moves off; Torvy wants to give chase.
void TheFortressMovesOff() {
    // Kept in a local because the same task is needed again to clear the move; it must not be used
    // after the slot is deleted below.
    Task* fortress = EV_GetModelSlot(kEv000CFortressSlot);
    // The path runs from 500 behind the spot where the model was created. Measured from kMark, it
    // starts at (-200, 1130, -2000) and heads for (500, 1930, -5500).
    const Vec3 from = {kFortressAt.x, kFortressAt.y, kFortressAt.z - 500.0f};
    EV_SetMoveObjRot(fortress, from.x, from.y, from.z, from.x + 700.0f, from.y + 800.0f, from.z - 3500.0f, 0, 0x8000,
                     0, 0, 0x8000, 0, 400);
    // Placed at the heroes' mark and not at the distant fortress.
    PlaySoundAtPos(kBoom, nullptr, 0, 120, kMark.x, kMark.y, kMark.z);
    Perspective(12561);
    Cut({kMark.x, kMark.y + 30.0f, kMark.z - 100.0f}, {0.0f, 10.0f, 220.0f});
    MoveTo(120, {kMark.x, kMark.y + 14.0f, kMark.z + 160.0f});
    EV_Wait(120);
    Perspective(12561);
    Cut({kMark.x, kMark.y + 10.0f, kMark.z}, {6.0f, 6.0f, 26.0f});
    // The cut above sets the starting view; this then drifts round the same target over 200
    // frames.
    EventShotAt(EventCurve::Linear, 200, {kMark.x, kMark.y + 10.0f, kMark.z}, {14.0f, 8.0f, 22.0f});
    EV_LookAtTaskPoint(Brakklod(), Zibex(), 0.0f, 6.0f, 0.0f);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 6.0f, 0.0f);
    Face(Torvy(), "CDCD");
    EV_Wait(5);
    Speak(4, 705);
    EV_Wait(45);
    EV_ClearFaceAnim(Torvy());
    // Comes 170 frames into a 400-frame move (120, 5 and 45), so the fortress never reaches its
    // end point. The move is cleared before the slot it acts on is deleted.
    EV_ClearMoveObj(fortress);
    EV_Wait(10);
    EV_DeleteModelSlot(kEv000CFortressSlot);
    Face(Torvy(), "CDCD");
    EV_Wait(5);
    Speak(5, 706);
    EV_Wait(55);
    // The 55 frames are a minimum: a longer voice holds the scene until it has finished.
    EV_WaitVoiceEnd();
    EV_LookOff(Zibex());
    EV_QueueAction(Zibex(), ZibexEvMotion(kZibexZ4), ZibexList(), 0.4f, kOnce, 4);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(5);
    EV_ClearFaceAnim(Torvy());
    Line(6);
    EV_PlayVoiceAfter(707);
    EV_Wait(6);
    // A null choice leaves the face as it was cleared above.
    if (const char* face = FaceFor("C", "D")) EV_SetFaceAnim(Zibex(), face);
    EV_Wait(23);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(30);
}

// Beats 28 to 40: Brakklod goes his own way; Zibex turns to go.
void BrakklodGoes() {
    EV_PlayVoiceAfter(708);
    EV_Wait(10);
    EV_SetAngle(Brakklod(), 0xFF96, 0xDD20, 18);
    // Copied once, before he runs off, so both shots of him are framed on where he stands.
    const Vec3 b = At(Brakklod(), kBrakklodBeside);
    // The 65 frames match the waits of 10 and 55 below, so the pan ends as the message closes and
    // the next cut comes.
    EventShotAt(EventCurve::Cosine, 65, {b.x, b.y + 10.0f, b.z}, {-10.0f, 4.0f, 24.0f});
    Line(7);
    EV_Wait(10);
    Fresh(Zibex(), ZibexLibraryAction(kZibexStands), ZibexList(), 1.0f, kLoop, 8);
    EV_LookOff(Zibex());
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 6.0f, 0.0f);
    EV_Wait(55);
    EV_MsgClose();
    Cut({b.x, b.y + 10.0f, b.z}, {-8.0f, 3.0f, 20.0f});
    MoveTo(160, {b.x - 6.5f, b.y + 12.5f, b.z + 17.0f});
    Face(Brakklod(), "CDCD");
    EV_Wait(10);
    Speak(8, 709);
    EV_Wait(20);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(20);
    const Vec3 z = At(Zibex(), kMark);
    Cut({z.x, z.y + 10.0f, z.z}, {8.0f, 2.0f, 20.0f});
    Face(Zibex(), "CDCD");
    // The voice leads its text by 5 frames, so it is started apart from the message instead of
    // through Speak.
    EV_PlayVoiceAfter(710);
    EV_Wait(5);
    Line(9);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(10);
    Face(Zibex(), "CDFE");
    EV_PlayVoiceAfter(711);
    EV_Wait(5);
    Line(10);
    EV_Wait(35);
    // The mouth stops at a different time for each speech language: 35 frames after the message
    // for 1, 85 frames after it for 0.
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Zibex());
    EV_Wait(50);
    Fresh(Brakklod(), BrakklodActions[1], BrakklodTexlist, 2.0f, kLoop, 0);
    // Nothing waits for him to arrive. The stage ends 70 frames later and CleanUp removes him
    // wherever he has got to.
    EV_MoveToPointEx(Brakklod(), kBrakklodRunsTo.x, kBrakklodRunsTo.y, kBrakklodRunsTo.z, 1.5f, 0.06f);
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Zibex());
    EV_Wait(10);
    Cut({z.x, z.y + 10.0f, z.z}, {-120.0f, 90.0f, 140.0f});
    MoveTo(60, {z.x - 100.0f, z.y + 80.0f, z.z + 130.0f});
    Speak(11, 712);
    EV_LookOff(Zibex());
    // The same angle that CleanUp sets, so Zibex does not turn visibly when the scene ends.
    EV_SetAngle(Zibex(), 0, kEv000CEndRotationY, 0);
    EV_Wait(60);
}

// Repeats work that a full play has already done, such as freeing the pod, deleting the fortress
// slot and stopping the hum, so the end state does not depend on how far the scene got. Moves are
// cleared before the tasks they act on are removed.
void CleanUp() {
    EV_StopPlayer(0);
    EV_SetPosition(Zibex(), kMark.x, kMark.y, kMark.z);
    EV_SetAngle(Zibex(), 0, kEv000CEndRotationY, 0);
    StopSoundById(kHum);
    StopSoundById(kBoom);
    EV_ClearMoveObjAll();
    EV_RemovePlayer(kEv000CBrakklodSlot);
    EV_RemovePlayer(kEv000CTorvySlot);
    EV_DeleteModelSlot(kEv000CFortressSlot);
    EV_FreeHoverPod();
    // The stages change the beam's mode but do not free it, so its release rests on this call.
    FreeTaskRef(Ev000C.beam);
    EV_CameraOff();
    EV_EnableControl();
    SetOrlumbraFogForClipLevel(GetClipLevelSetting());
}

} // namespace

// Modes other than play and clean-up do nothing. The work is cleared before staging so that no
// beam reference from an earlier run is carried over.
void Ev000CMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev000C);
        SetTheScene();
        HeFliesOff();
        TheFortressMovesOff();
        BrakklodGoes();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev000CHeader = {Ev000CMain, Packs};

// Must run before the scene plays. The fortress's own list goes into the pack table by address,
// while the others are looked up by program name.
void BindEv000C() {
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    BrakklodTexlist = ProgramTexlist("BRAKKLOD");
    Packs[0] = {"EV_GRAXMOBLE0", PodTexlist};
    Packs[1] = {"CAPTUREBEAM", ProgramTexlist("CAPTUREBEAM")};
    Packs[2] = {"SK_LIGHT", &FortressTexlist};
    Packs[3] = {nullptr, nullptr};
    // The counter follows the list, so waiting lands in slot 0 and running in slot 1. Without the
    // data modules no lookup is tried.
    for (int i = 0; const int32_t entry : {kBrakklodWaits, kBrakklodRuns}) {
        BrakklodActions[i++] =
            AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", entry) : nullptr;
    }
    // Called for its side effect: it sets the model and action that SetTheScene passes to the
    // model slot.
    FortressFromAfar();
}

// Builds the model on the first call and hands back the same one afterwards, so callers share it.
// The last argument of each box picks one of pictures 0 to 3.
ObjectNode* FortressFromAfar() {
    if (FortressObject != nullptr) return FortressObject;
    // A long hull under three towers, each a picture of its pack, its motion
    // held 120 frames a turn.
    FortressObject = stand_in::Group({stand_in::TexturedBoxNode({{0.0f, 0.0f, 0.0f}, {60.0f, 20.0f, 160.0f}}, 0),
                                      stand_in::TexturedBoxNode({{0.0f, 40.0f, -60.0f}, {20.0f, 30.0f, 20.0f}}, 1),
                                      stand_in::TexturedBoxNode({{0.0f, 50.0f, 0.0f}, {24.0f, 40.0f, 24.0f}}, 2),
                                      stand_in::TexturedBoxNode({{0.0f, 40.0f, 60.0f}, {20.0f, 30.0f, 20.0f}}, 3)});
    FortressAction = stand_in::Held(FortressObject, 120);
    return FortressObject;
}
// Builds the model first, so the action is there even if this is called before FortressFromAfar.
Action* FortressFromAfarMotion() {
    FortressFromAfar();
    return FortressAction;
}
// The address stays the same throughout, so it can be taken before the pack has been loaded.
TexList* FortressFromAfarTexlist() { return &FortressTexlist; }

// Graxol leaves Orlumbra for his flying fortress.
#include "events/scripts/torvy/ev003A.h"

#include <array>

#include "characters/brakklod/brakklod.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev000C.h"
#include "fields/field_control.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays one scripted scene as straight-line steps timed by frame waits, and puts the field back
// afterwards. In play mode the entry function clears the shared work, sets the stage, then runs
// five story parts in order; each relies on the poses, looks and tasks the one before left behind.
// Clean-up mode is a separate call that takes down what the stage set up. The binding step must
// come before play, since it fills the pack table, texture lists and Brakklod's actions that the
// scene reads.
Ev003AWork Ev003A;

// The leading byte is its own literal because a hex escape takes in every hex digit after it:
// written as one string, "\x07Behold" would be read as the escape \x07Be followed by "hold".
constexpr EventMessageTable<12> Ev003ALines = EnglishInEverySlot<12>({
    "\x07" "Behold my floating masterpiece, the Skarnhold!", // 0 Graxol, voice 702
    "\x07" "Yet it pales beside the power of Murko!",        // 1 Graxol, voice 703
    "\x07" "Farewell, my dear friends!",                     // 2 Graxol, voice 704
    "\x07" "Ha ha ha ha!",                                   // 3 Graxol
    "\x07" "We can't let him get away!",                     // 4 Torvy, voice 705
    "\x07" "To my workshop! We'll take the Vortalk!",        // 5 Torvy, voice 706
    "\x07" "Right behind you!",                              // 6 Zibex, voice 707
    "\x07" "Go on, you two.",                                // 7 Brakklod, voice 708
    "\x07" "I have unfinished business here.",              // 8 Brakklod, voice 709
    "\x07" "No problem, Brakklod.",                          // 9 Zibex, voice 710
    "\x07" "We'll take care of things up there.",            // 10 Zibex, voice 711
    "\x07" "Let's get going!",                               // 11 Zibex, voice 712
});
static_assert(Ev003ALines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 77, kMusic = 31, kBeamHum = 1336, kBoom = 1341;
constexpr uintptr_t kBeamKey = 0x0CB80001;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr int32_t kTorvyStands = 10, kZibexNods = 28, kZibexWaits = 123, kZibexIdle = 1;
constexpr int32_t kBrakklodStands = 82, kBrakklodRuns = 56;
constexpr int kPodHovers = 5; // GraxolPodAction05
// Shared by the pod, its beam, the hum and the start of the pod's flight, so they stay together
// when it is changed.
constexpr Vec3 kPod = {80.0f, 80.0f, 160.0f};

// Five packs and a null entry that closes the table. Empty until BindEv003A fills it.
TexPackTableEntry Packs[6];
TexList* PodTexlist = nullptr;
TexList* BrakklodTexlist = nullptr;
// Index 0 is the standing motion and 1 the running one. Both are null if the data modules were not
// loaded at bind time.
const Action* BrakklodActions[2] = {};

Task* Torvy() { return EV_GetPlayer(0); }
Task* Brakklod() { return EV_GetPlayer(kEv003ABrakklodSlot); }
Task* Zibex() { return EV_GetPlayer(kEv003AZibexSlot); }
const void* Owner(uintptr_t key) { return reinterpret_cast<const void*>(key); } // NOLINT: sounds keyed by number
void Place(Task* t, Vec3 at, int32_t ax, int32_t facing, int32_t az) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, ax, facing, az);
}
void Brak(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), a, BrakklodTexlist, speed, mode, blend);
}
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) { ZibexPlays(Zibex(), a, speed, mode, blend); }
void Line(int line) { EV_MsgShow(Ev003ALines.Line(static_cast<std::size_t>(line))); }
// Lines 0-2 have voices 702-704, lines 4-11 705-712.
void Say(int line) {
    EV_PlayVoiceAfter(702 + line - (line > 3));
    Line(line);
}
void Lens(int32_t angle) { EV_CameraPerspective(EventCurve::Linear, 0, angle); }
void LensTo(int32_t frames, int32_t angle) { EV_CameraPerspective(EventCurve::Linear, frames, angle); }

void Setting() {
    SetOrlumbraFogForArea(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    // Torvy already stands on his end position; only his facing changes later, in GraxolRisesAway.
    Place(Torvy(), {kEv003AEndX, kEv003AEndY, kEv003AEndZ}, 0, 0x6D73, 0);
    EV_CreatePlayer(kEv003ABrakklodSlot, BrakklodMain, 102.5f, 72.2f, 212.0f, 0xFF96, 0x9000, 0x0012);
    EV_CreatePlayer(kEv003AZibexSlot, ZibexMain, 73.0f, 72.0f, 232.5f, 0, 0, 0);
    EV_CreateHoverPod(kPod.x, kPod.y, kPod.z, 0, 0x3B00, 0);
    EV_CreateModelSlot(300.0f, 1200.0f, 1000.0f, 0, 0x8000, 0, 0.25f, 0.25f, 0.25f, FortressFromAfar(),
                       FortressFromAfarTexlist(), kEv003AFortressSlot);
    EV_SetModelSlotParam(kEv003AFortressSlot, FortressFromAfarMotion(), 0);
    Ev003A.beam = EV_CreateCaptureBeam(kPod.x, kPod.y, kPod.z, 0x1700, 0, 0xF790);
    EV_Wait(1);
    TorvyPlays(TorvyEvMotion(kTorvyStands), 1.0f, kLoop, 0);
    Brak(BrakklodActions[0], 1.0f, kLoop, 0);
    Zib(ZibexLibraryAction(kZibexWaits), 1.0f, kLoop, 0);
    EV_ClearMotionQueue(EV_GetHoverPod());
    const EventMotionEntry* pod = EventActorModelSlots.hoverPodMotions;
    // Pod motions are numbered from 1 and the table from 0, so motion 5 is entry 4. Without a
    // table a null action is queued.
    EV_QueueAction(EV_GetHoverPod(), pod ? pod[kPodHovers - 1].action : nullptr, PodTexlist, 1.0f, kLoop, 0);
    EV_Wait(1);
    EV_SetHoverPodBob(0.5f, 0x100);
    EV_SetModelSlotMotion(kEv003AFortressSlot, 0, 1.0f, -1);
    SetUpCaptureBeam(Ev003A.beam, 0.3f, 10.0f, 0.001f, 0.001f);
    EV_Wait(1);
}

void GraxolShowsOff() {
    SetMusic(kMusic);
    Lens(0x3111);
    EventShot(EventCurve::Linear, 0, -24.5f, 170.8f, 153.4f, 0x1F00, 0x9500, 0);
    LensTo(100, 0x3555);
    EV_CameraMoveA(EventCurve::Linear, 80, 60.1f, 81.3f, 217.4f);
    // The three camera changes start together but last 100, 80 and 125 frames. The waits of 10 and
    // 70 below add up to the 80 of the position move, so the next one takes over just as it ends.
    EV_CameraMoveB(EventCurve::Linear, 125, 0x1AB4, 0x93E6, 0);
    EV_Wait(10);
    Say(0);
    EV_Wait(70);
    EV_CameraMoveA(EventCurve::Linear, 60, 63.4f, 72.2f, 223.6f);
    EV_Wait(60);
    // Asks for 200 frames but gets 50: the cut to the next shot resets the lens.
    LensTo(200, 0x38E4);
    EV_Wait(50);
    Lens(0x3111);
    EventShot(EventCurve::Linear, 0, 76.3f, 92.6f, 164.7f, 0xFE84, 0xE2E6, 0);
    EV_Wait(1);
    LensTo(90, 0x3555);
    EV_PlayVoiceAfter(703);
    EV_SetAngle(Zibex(), 0, 0x8000, 0);
    Line(1);
    EV_Wait(90);
    LensTo(120, 0x238E);
    EventShot(EventCurve::Linear, 0, 53.6f, 74.3f, 172.6f, 0x0284, 0x92E6, 0);
    EV_CameraMoveA(EventCurve::Linear, 200, 49.0f, 77.4f, 103.0f);
    EV_Wait(30);
    Say(2);
    EV_Wait(40);
    Line(3);
    EV_Wait(10);
    // The camera now follows the pod's task, and GraxolRisesAway has to release it before that
    // task is freed.
    EV_CameraLookAtTask(EventCurve::Linear, 150, EV_GetHoverPod(), 0.0f, 6.0f, 0.0f, 0);
    EV_Wait(60);
}

void GraxolRisesAway() {
    EV_MsgClose();
    EV_SetCaptureBeamMode(Ev003A.beam, CaptureBeamMode::Widen);
    PlaySoundAt(kBeamHum, Owner(kBeamKey), 1, 120, 185, kPod.x, kPod.y, kPod.z);
    EV_Wait(30);
    // Runs for 180 frames but is cleared after 150, so the pod is removed while still climbing.
    EV_SetMoveObjRot(EV_GetHoverPod(), kPod.x, kPod.y, kPod.z, 235.7f, 807.0f, 643.9f, 0, 0x3B00, 0, 0x1500, 0x3B00, 0,
                     180);
    EV_Wait(150);
    EV_ClearMoveObj(EV_GetHoverPod());
    // Keep this ahead of EV_FreeHoverPod, or the camera would be left aimed at a freed task.
    EV_CameraLookOff();
    EV_Wait(5);
    EV_FreeHoverPod();
    EV_SetCaptureBeamMode(Ev003A.beam, CaptureBeamMode::Narrow);
    StopSoundById(kBeamHum);
    // Undoes the half-scene turn to 0x8000 made in GraxolShowsOff before he is told where to look.
    EV_SetAngle(Zibex(), 0, 0, 0);
    EV_LookAlong(Zibex(), 95.0f, 140.0f, 300.0f);
    Place(Brakklod(), {104.0f, 72.5f, 254.3f}, 0xFF96, 0xEA20, 0x0012);
    Place(Torvy(), {kEv003AEndX, kEv003AEndY, kEv003AEndZ}, 0, kEv003AEndFacing, 0);
    EV_Wait(30);
    // The 400-frame flight is still under way when this part ends; TheyPlan stops it about 170
    // frames in, then deletes the fortress.
    EV_SetMoveObjRot(EV_GetModelSlot(kEv003AFortressSlot), 300.0f, 1200.0f, 1500.0f, 1000.0f, 2000.0f, 5000.0f, 0,
                     0x8000, 0, 0, 0x8000, 0, 400);
    // Sounds from the spot where Zibex was created, not from the fortress.
    PlaySoundAtPos(kBoom, nullptr, 0, 120, 73.0f, 72.0f, 232.5f);
    Lens(0x3111);
    EventShot(EventCurve::Linear, 0, 23.0f, 76.3f, 152.9f, 0x0B84, 0x8DA5, 0);
    EV_CameraMoveA(EventCurve::Linear, 120, 20.1f, 73.8f, 144.8f);
    EV_Wait(120);
}

void TheyPlan() {
    Lens(0x3111);
    EventShot(EventCurve::Linear, 0, 74.8f, 75.6f, 249.4f, 0x0400, 0x0F00, 0);
    EventShot(EventCurve::Linear, 200, 79.5f, 75.9f, 243.4f, 0x0400, 0x1C00, 0);
    EV_LookAtTaskPoint(Brakklod(), Zibex(), 0.0f, 6.0f, 0.0f);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 6.0f, 0.0f);
    NewFace(Torvy(), "CDCD");
    EV_Wait(5);
    Say(4);
    EV_Wait(45);
    EV_ClearFaceAnim(Torvy());
    EV_ClearMoveObj(EV_GetModelSlot(kEv003AFortressSlot));
    EV_Wait(10);
    EV_DeleteModelSlot(kEv003AFortressSlot);
    NewFace(Torvy(), "CDCD");
    EV_Wait(5);
    Say(5);
    EV_Wait(55);
    // Holds Zibex's answer until Torvy's voice has finished, however long the recording is.
    EV_WaitVoiceEnd();
    EV_LookOff(Zibex());
    Zib(ZibexEvMotion(kZibexNods), 0.4f, kOnce, 4);
    NewFace(Zibex(), "CDCD");
    EV_Wait(5);
    Line(6);
    EV_Wait(5);
    EV_ClearFaceAnim(Torvy());
    // The number Say(6) would work out, 702 + 6 - 1, but started five frames after the text
    // instead of just before it.
    EV_PlayVoiceAfter(707);
    EV_Wait(10);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_Wait(20);
}

void BrakklodStays() {
    // The voice leads its text by ten frames here, leaving time for Brakklod to turn and the
    // camera to start moving.
    EV_PlayVoiceAfter(708);
    EV_Wait(10);
    EV_SetAngle(Brakklod(), 0xFF96, 0xDD20, 0x0012);
    EventShot(EventCurve::Cosine, 65, 105.6f, 77.5f, 268.3f, 0x0400, 0x1500, 0);
    Line(7);
    EV_Wait(10);
    // Takes out the nod, queued in TheyPlan to play once, before the looping idle goes in.
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexIdle), 1.0f, kLoop, 8);
    EV_LookOff(Zibex());
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 6.0f, 0.0f);
    EV_Wait(55);
    EV_MsgClose();
    EventShot(EventCurve::Linear, 0, 94.1f, 76.1f, 256.3f, 0x0D00, 0xBB00, 0);
    EV_CameraMoveA(EventCurve::Linear, 160, 94.6f, 76.1f, 252.3f);
    NewFace(Brakklod(), "CDCD");
    EV_Wait(10);
    Say(8);
    EV_Wait(20);
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(10);
    NewFace(Brakklod(), "CDCD");
    // The face set just above lasts as long as the voice does, so its length follows the recording
    // and not a frame count.
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(20);
}

void ZibexAnswers() {
    EventShot(EventCurve::Linear, 0, 76.5f, 75.2f, 239.9f, 0x1100, 0x1600, 0);
    NewFace(Zibex(), "CDCD");
    EV_PlayVoiceAfter(710);
    EV_Wait(5);
    Line(9);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(10);
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), kEv003AZibexFaceJapanese, kEv003AZibexFaceEnglish);
    EV_PlayVoiceAfter(711);
    EV_Wait(5);
    Line(10);
    EV_Wait(30);
    // Read once so both tests below agree, even though 60 frames pass between them. With 1 the
    // face ends 30 frames after the text appears; with 0 it ends after 90, as Brakklod starts to
    // run.
    const uint32_t voices = SpeechLanguage;
    if (voices == 1) EV_ClearFaceAnim(Zibex());
    EV_Wait(60);
    // His standing motion loops, so the queue is emptied before the run is added.
    EV_ClearMotionQueue(Brakklod());
    Brak(BrakklodActions[1], 2.0f, kLoop, 0);
    EV_MoveToPointEx(Brakklod(), 170.2f, 90.9f, 311.3f, 1.5f, 0.06f);
    if (voices == 0) EV_ClearFaceAnim(Zibex());
    EV_Wait(10);
    EventShot(EventCurve::Linear, 0, -42.7f, 119.1f, 256.1f, 0xF300, 0xC700, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, -79.2f, 131.4f, 262.5f);
    Say(11);
    EV_LookOff(Zibex());
    EV_SetAngle(Zibex(), 0, 0xB000, 0);
    EV_Wait(60);
}

// Sets the end state outright, without relying on how far play got. After a full play the pod and
// fortress are already gone, so their removal here has to cope with finding nothing. Torvy's place
// and facing match those given in GraxolRisesAway.
void CleanUp() {
    StopAllSounds();
    EV_StopPlayer(0);
    EV_SetPosition(Torvy(), kEv003AEndX, kEv003AEndY, kEv003AEndZ);
    EV_SetAngle(Torvy(), 0, kEv003AEndFacing, 0);
    EV_ClearMoveObjAll();
    EV_RemovePlayer(kEv003ABrakklodSlot);
    EV_RemovePlayer(kEv003AZibexSlot);
    EV_DeleteModelSlot(kEv003AFortressSlot);
    EV_FreeHoverPod();
    FreeTaskRef(Ev003A.beam);
    EV_CameraOff();
    EV_EnableControl();
    // Setting forced area 0 for the scene; this goes back to the area for the current clip level.
    SetOrlumbraFogForArea(GetClipLevelSetting());
}

} // namespace

void Ev003AMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Must come before Setting, which stores the beam's reference in this work; clearing later
        // would lose the reference that CleanUp frees.
        ClearEventWork(Ev003A);
        Setting();
        GraxolShowsOff();
        GraxolRisesAway();
        TheyPlan();
        BrakklodStays();
        ZibexAnswers();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Refers to the table itself, so entries written later by BindEv003A are seen through it.
const EventHeader Ev003AHeader = {Ev003AMain, Packs};

void BindEv003A() {
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    BrakklodTexlist = ProgramTexlist("BRAKKLOD");
    Packs[0] = {"EV_GRAXMOBLE0", PodTexlist};
    Packs[1] = {"CAPTUREBEAM", ProgramTexlist("CAPTUREBEAM")};
    Packs[2] = {"SK_LIGHT", FortressFromAfarTexlist()};
    Packs[3] = {"ZIBEX", ProgramTexlist("ZIBEX")};
    Packs[4] = {"BRAKKLOD", BrakklodTexlist};
    // Ends the list; a new pack goes before it and needs a larger array.
    Packs[5] = {nullptr, nullptr};
    const bool loaded = AreDataModulesLoaded();
    for (int i = 0; i < 2; ++i) {
        const int32_t entry = i == 0 ? kBrakklodStands : kBrakklodRuns;
        // The export is looked up only when its module is loaded; otherwise the action stays null
        // and the rest of the binding still goes ahead.
        BrakklodActions[i] = loaded ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", entry) : nullptr;
    }
    FortressFromAfar();
}

// Graxol's flying fortress departs and the three part ways.
#include "events/scripts/brakklod/ev008C.h"

#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/light_effects.h"
#include "events/objects/effects/movers.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev000C.h"
#include "fields/field_control.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a talking scene in Orlumbra as one straight script: the beats run in order and wait frames
// between calls, so camera, mouths, voices and lines keep time by those counts and, at two points,
// by the end of a voice. BindEv008C has to run first, since it fills the texture lists that the
// motions and the pack table use. Opening makes the players, the pod, the fortress and the beam
// that later beats work on. CleanUp clears the stage whether the scene was played through or
// skipped.
Ev008CWork Ev008C;

// Voice 1092 carries lines 4 and 5, voice 1095 lines 8 and 9.
constexpr EventMessageTable<13> Ev008CLines = EnglishInEverySlot<13>({
    "\x07" "Behold Skarnhold, the fortress I built!",      // 0 Graxol, voice 1088
    "\x07" "And Murko has not shown half its power yet.",  // 1 Graxol, voice 1089
    "\x07" "Hoh hoh! Until we meet again!",                // 2 Graxol, voice 1090
    "\x07" "Zibex, we have to hurry!",                     // 3 Torvy, voice 1091
    "\x07" "My workshop isn't far from here.",             // 4 Torvy, voice 1092
    "\x07" "We'll take the Vortalk and go after him!",     // 5
    "\x07" "Right!",                                       // 6 Zibex, voice 1093
    "\x07" "Zibex!",                                       // 7 Brakklod, voice 1094
    "\x07" "Go on without me.",                            // 8 Brakklod, voice 1095
    "\x07" "I have business of my own.",                   // 9
    "\x07" "All right.",                                   // 10 Zibex, voice 1096
    "\x07" "Leave Graxol to us!",                          // 11 Zibex, voice 1097
    "\x07" "Let's go!",                                    // 12 voice 1098
});
// The \x07 stands in a literal of its own because a hex escape takes in every hex digit after it:
// joined to "Behold" it would swallow the B and the e.
static_assert(Ev008CLines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 77, kMusic = 31, kBeamHum = 1336, kDeparts = 1341;
constexpr uintptr_t kBeamKey = 0x0CB80001;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr auto Place = PlaceTask;
constexpr auto Shot = CameraShot;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
// His library's run and standing breath; Zibex's standing and waiting.
constexpr int32_t kRuns = 56, kStands = 82, kZibexStands = 1, kZibexWaits = 123;
constexpr int kPodHovers = 5; // GraxolPodAction05
constexpr Vec3 kPod = {80.00f, 80.00f, 160.00f};
constexpr Vec3 kZibexAt = {73.00f, 72.02f, 232.51f};
constexpr Vec3 kTorvyAt = {37.30f, 72.02f, 213.32f};

// Five packs and the empty entry that ends the list; a further pack in BindEv008C needs a larger
// array, with the empty entry moved behind it.
TexPackTableEntry Packs[6];
TexList* PodList = nullptr;
TexList* ZibexList = nullptr;
TexList* TorvyList = nullptr;

Task* Brakklod() { return BrakklodPlayer(); }
Task* Zibex() { return EV_GetPlayer(kEv008CZibexSlot); }
Task* Torvy() { return EV_GetPlayer(kEv008CTorvySlot); }
const void* Owner(uintptr_t key) { return reinterpret_cast<const void*>(key); } // NOLINT: sounds keyed by number
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), a, ZibexList, speed, mode, blend);
}
// Moves the eye and leaves the angles alone. In a new shot it comes after a Shot of 0 frames,
// which sets both at once.
void Glide(int32_t frames, Vec3 at) { EV_CameraMoveA(Lin, frames, at.x, at.y, at.z); }
void Lens(int32_t frames, int32_t angle) { EV_CameraPerspective(Lin, frames, angle); }
void Line(int32_t line) { EV_MsgShow(Ev008CLines.Line(static_cast<std::size_t>(line))); }
// Lines 0-4 have voices 1088-1092, 6-8 1093-1095, 10-12 1096-1098.
void Voice(int32_t line) { EV_PlayVoiceAfter(1088 + line - (line > 5 ? 1 : 0) - (line > 9 ? 1 : 0)); }
void Says(int32_t line) {
    Voice(line);
    Line(line);
}

void Opening() {
    SetOrlumbraFogForArea(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    Place(Brakklod(), {102.50f, 72.17f, 212.00f}, 0xFF96, 0x9000, 0x0012);
    EV_CreatePlayer(kEv008CZibexSlot, ZibexMain, kZibexAt.x, kZibexAt.y, kZibexAt.z, 0, 0, 0);
    EV_CreatePlayer(kEv008CTorvySlot, TorvyMain, kTorvyAt.x, kTorvyAt.y, kTorvyAt.z, 0, 0x6D73, 0);
    EV_CreateHoverPod(kPod.x, kPod.y, kPod.z, 0, 0x3B00, 0);
    EV_CreateModelSlot(300.00f, 1200.00f, 1000.00f, 0, 0x8000, 0, 0.25f, 0.25f, 0.25f, FortressFromAfar(),
                       FortressFromAfarTexlist(), kEv008CFortressSlot);
    EV_SetModelSlotParam(kEv008CFortressSlot, FortressFromAfarMotion(), 0);
    Ev008C.beam = EV_CreateCaptureBeam(kPod.x, kPod.y, kPod.z, 0x1700, 0, 0xF790);
    EV_Wait(1);
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexWaits), 1.0f, kLoop, 0);
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(kStands), BrakklodSceneTexlist(), 1.0f, kLoop, 0);
    EV_ClearMotionQueue(Torvy());
    EV_QueueAction(Torvy(), TorvyEvMotion(1), TorvyList, 1.0f, kLoop, 0);
    EV_ClearMotionQueue(EV_GetHoverPod());
    const EventMotionEntry* pod = EventActorModelSlots.hoverPodMotions;
    // kPodHovers counts from 1, so the table is read at index 4. With no motion table bound a null
    // action is queued.
    EV_QueueAction(EV_GetHoverPod(), pod ? pod[kPodHovers - 1].action : nullptr, PodList, 1.0f, kLoop, 0);
    EV_Wait(1);
    EV_SetHoverPodBob(0.5f, 0x0100);
    EV_SetModelSlotMotion(kEv008CFortressSlot, 0, 1.0f, -1);
    SetUpCaptureBeam(Ev008C.beam, 0.3f, 10.0f, 0.001f, 0.001f);
    EV_Wait(1);
    SetMusic(kMusic);
}

void GraxolShowsOff() {
    Lens(1, 0x3111);
    Shot(Lin, 0, {-24.48f, 170.83f, 153.45f}, 0x1F00, 0x9500, 0);
    Lens(100, 0x3555);
    Glide(80, {60.09f, 81.34f, 217.39f});
    // This turn takes 125 frames and so runs on 45 frames into the second glide; the first glide's
    // 80 are used up by the waits of 10 and 70.
    EV_CameraMoveB(Lin, 125, 0x1AB4, 0x93E6, 0);
    EV_Wait(10);
    Says(0);
    EV_Wait(70);
    Glide(60, {63.38f, 72.22f, 223.58f});
    EV_Wait(60);
    Lens(200, 0x38E4);
    EV_Wait(50);
    // Line 1.
    Lens(1, 0x3111);
    Shot(Lin, 0, {76.30f, 92.60f, 164.71f}, 0xFE84, 0xE2E6, 0);
    EV_Wait(1);
    Lens(90, 0x3555);
    Voice(1);
    EV_SetAngle(Zibex(), 0, 0x8000, 0);
    Line(1);
    EV_Wait(90);
    // Line 2.
    Lens(120, 0x238E);
    Shot(Lin, 0, {53.61f, 74.32f, 172.56f}, 0x0284, 0x92E6, 0);
    Glide(200, {48.99f, 77.36f, 102.96f});
    EV_Wait(30);
    Says(2);
    EV_Wait(30);
    // From here the camera follows the pod, on through its flight; GraxolFliesOff must let go with
    // EV_CameraLookOff before it frees the pod.
    EV_CameraLookAtTask(Lin, 150, EV_GetHoverPod(), 0.0f, 6.0f, 0.0f, 0);
    EV_Wait(60);
    EV_MsgClose();
}

void GraxolFliesOff() {
    EV_SetCaptureBeamMode(Ev008C.beam, CaptureBeamMode::Widen);
    PlaySoundAt(kBeamHum, Owner(kBeamKey), 1, 120, 185, kPod.x, kPod.y, kPod.z);
    EV_Wait(30);
    // The flight is laid out for 180 frames but only 150 are waited, so the pod is still under way
    // when its move is cleared and it is freed. The start is kPod, where Opening put it, so it
    // doesn't jump.
    EV_SetMoveObjRot(EV_GetHoverPod(), kPod.x, kPod.y, kPod.z, 235.71f, 807.02f, 643.87f, 0, 0x3B00, 0, 0x1500,
                     0x3B00, 0, 180);
    EV_Wait(150);
    EV_ClearMoveObj(EV_GetHoverPod());
    EV_CameraLookOff();
    EV_Wait(5);
    EV_FreeHoverPod();
    EV_SetCaptureBeamMode(Ev008C.beam, CaptureBeamMode::Narrow);
    // The hum was started under a key and is stopped here by its number; on a skip StopAllSounds
    // in CleanUp ends it instead.
    StopSoundById(kBeamHum);
    EV_SetAngle(Zibex(), 0, 0, 0);
    EV_LookAlong(Zibex(), 95.00f, 140.00f, 300.00f);
    Place(Brakklod(), {103.96f, 72.47f, 254.33f}, 0xFF96, 0xEA20, 0x0012);
    Place(Torvy(), kTorvyAt, 0, 0x1500, 0);
    EV_Wait(30);
    // The fortress climbs away.
    EV_SetMoveObjRot(EV_GetModelSlot(kEv008CFortressSlot), 300.00f, 1200.00f, 1500.00f, 1000.00f, 2000.00f, 5000.00f,
                     0, 0x8000, 0, 0, 0x8000, 0, 400);
    PlaySoundAtPos(kDeparts, nullptr, 0, 120, kZibexAt.x, kZibexAt.y, kZibexAt.z);
    Lens(1, 0x3111);
    Shot(Lin, 0, {22.96f, 76.32f, 152.91f}, 0x0B84, 0x8DA5, 0);
    Glide(120, {20.12f, 73.81f, 144.75f});
    EV_Wait(120);
}

void TorvysPlan() {
    Lens(1, 0x3111);
    Shot(Lin, 0, {74.78f, 75.57f, 249.39f}, 0x0400, 0x0F00, 0);
    Shot(Lin, 200, {79.49f, 75.87f, 243.41f}, 0x0400, 0x1C00, 0);
    EV_LookAtTaskPoint(Brakklod(), Zibex(), 0.0f, 6.0f, 0.0f);
    EV_LookAtTaskPoint(Torvy(), Zibex(), 0.0f, 6.0f, 0.0f);
    NewFace(Torvy(), "CDCD");
    EV_Wait(5);
    Says(3);
    EV_Wait(45);
    EV_ClearFaceAnim(Torvy());
    EV_ClearMoveObj(EV_GetModelSlot(kEv008CFortressSlot));
    EV_Wait(10);
    EV_DeleteModelSlot(kEv008CFortressSlot);
    NewFace(Torvy(), "CDCD");
    EV_Wait(5);
    Says(4);
    EV_Wait(30);
    Line(5);
    EV_Wait(40);
    EV_WaitVoiceEnd();
    // Line 6: the voice starts just after the line shows.
    EV_LookOff(Zibex());
    Zib(ZibexEvMotion(10), 0.4f, kOnce, 4);
    NewFace(Zibex(), "CDCD");
    EV_Wait(5);
    Line(6);
    EV_Wait(5);
    EV_ClearFaceAnim(Torvy());
    Voice(6);
    EV_Wait(10);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_Wait(20);
}

void BrakklodStays() {
    Voice(7);
    EV_Wait(10);
    EV_SetAngle(Brakklod(), 0xFF96, 0xDD20, 0x0012);
    // The 65 frames are the waits of 10 and 55 below, so the move ends as the line closes.
    Shot(Ease, 65, {105.57f, 77.51f, 268.32f}, 0x0400, 0x1500, 0);
    Line(7);
    EV_Wait(10);
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 8);
    EV_LookOff(Zibex());
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 6.0f, 0.0f);
    EV_Wait(55);
    EV_MsgClose();
    // Lines 8 and 9.
    Shot(Lin, 0, {94.08f, 76.07f, 256.29f}, 0x0D00, 0xBB00, 0);
    Glide(160, {94.56f, 76.08f, 252.32f});
    NewFace(Brakklod(), "CDCD");
    EV_Wait(10);
    Says(8);
    EV_Wait(20);
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(10);
    EV_SetFaceAnim(Brakklod(), "CDCD");
    Line(9);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_Wait(20);
}

void ZibexAnswers() {
    Shot(Lin, 0, {76.48f, 75.24f, 239.93f}, 0x1100, 0x1600, 0);
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), "CDCD", "CDCD");
    Voice(10);
    EV_Wait(5);
    Line(10);
    // His mouth stops 5 frames after the voice starts with speech language 0 and 15 frames after
    // with language 1. Any other setting has no mouth movement here to end.
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Zibex());
    EV_Wait(10);
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), "CDFE", "CFE");
    Voice(11);
    EV_Wait(5);
    Line(11);
    EV_Wait(85);
    // Line 12: Brakklod walks off.
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(kRuns), BrakklodSceneTexlist(), 2.0f, kLoop, 0);
    // He has 90 frames to cover about 68 units: 10, 20 and 60 are waited below. CleanUp puts him
    // on the same point, so any rest of the way is closed there.
    EV_MoveToPointEx(Brakklod(), kEv008CEndAt.x, kEv008CEndAt.y, kEv008CEndAt.z, 1.5f, 0.06f);
    if (SpeechLanguage <= 1) EV_ClearFaceAnim(Zibex());
    EV_Wait(10);
    Shot(Lin, 0, {-42.73f, 119.12f, 256.13f}, 0xF300, 0xC700, 0);
    Glide(60, {-79.22f, 131.35f, 262.46f});
    Says(12);
    EV_Wait(20);
    EV_LookOff(Zibex());
    EV_SetAngle(Zibex(), 0, 0xB000, 0);
    EV_Wait(60);
}

// Played or skipped he stands at the end of his walk, and the act gets the
// fog of the player's clip setting back.
void CleanUp() {
    StopAllSounds();
    EV_StopPlayer(0);
    Place(Brakklod(), kEv008CEndAt, kEv008CEndX, kEv008CEndHeading, kEv008CEndZ);
    // Moves are stopped before the players, the fortress and the pod go, so none is left driving a
    // freed object.
    EV_ClearMoveObjAll();
    EV_RemovePlayer(kEv008CZibexSlot);
    EV_RemovePlayer(kEv008CTorvySlot);
    // In a full play TorvysPlan has already deleted the fortress and GraxolFliesOff the pod; these
    // calls are for a skip that came earlier.
    EV_DeleteModelSlot(kEv008CFortressSlot);
    EV_FreeHoverPod();
    // Empty if the scene was skipped before Opening made the beam; emptied afterwards so that the
    // work keeps no pointer to the freed task.
    if (Task* beam = Ev008C.beam) EV_FreeTaskSafe(beam);
    Ev008C.beam = nullptr;
    HandBackControl();
    SetOrlumbraFogForArea(GetClipLevelSetting());
}

} // namespace

void Ev008CMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev008C);
        Opening();
        GraxolShowsOff();
        GraxolFliesOff();
        TorvysPlan();
        BrakklodStays();
        ZibexAnswers();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// The header refers to the array, so the entries BindEv008C writes later are seen through it.
const EventHeader Ev008CHeader = {Ev008CMain, Packs};

void BindEv008C() {
    BindBrakklodSceneKit();
    PodList = ProgramTexlist("EV_GRAXMOBLE0");
    ZibexList = ProgramTexlist("ZIBEX");
    TorvyList = ProgramTexlist("FENNO");
    Packs[0] = {"EV_GRAXMOBLE0", PodList};
    Packs[1] = {"CAPTUREBEAM", ProgramTexlist("CAPTUREBEAM")};
    Packs[2] = {"SK_LIGHT", FortressFromAfarTexlist()};
    Packs[3] = {"ZIBEX", ZibexList};
    Packs[4] = {"FENNO", TorvyList};
    Packs[5] = {nullptr, nullptr};
}

// Brakklod arrives on the fortress's deck and Graxol flees.
#include "events/scripts/zibex/ev001D.h"

#include <array>
#include <cstdint>

#include "characters/brakklod/brakklod.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a cutscene as three scripted stretches run in a row, with the waits between calls setting
// the timing. BindEv001D has to come first, because the stretches use the texture lists and
// Brakklod's two actions without binding them. Ev001D holds two helper tasks made near the end, so
// that the clean-up can free them whenever the scene stops. Play leaves the stage as the last shot
// has it; the separate CleanUp mode clears it and gives Zibex his final place.
Ev001DWork Ev001D;

// The leading byte is a literal of its own because a hex escape takes in every hex digit that
// follows: joined to Farewell, it would swallow the F and the a as well. The script picks lines by
// index, so a new line in the middle shifts the calls to Line and LineFor.
constexpr EventMessageTable<6> Ev001DLines = EnglishInEverySlot<6>({
    "\x07" "Impossible! Beaten again?!",                // 0 Graxol, voice 577
    "\x07" "Zibex!",                                    // 1 Brakklod, voice 578
    "\x07" "Hey, Brakklod!",                            // 2 Zibex, voice 579
    "\x07" "Took you long enough.\nGet lost on the way?", // 3 Zibex, voice 579 goes on
    "\x07" "Farewell, Zibex!",                          // 4 Graxol, voice 581
    "\x07" "Hey, come back here!",                      // 5 Zibex, voice 580
});
static_assert(Ev001DLines.AllCentred());

namespace {

constexpr uint8_t kJump = 4;

// The jump held in steps 3-13 and 29-40; the stick a little to one side
// (its byte 0x8D-0x95), barely pushed, then pushed off in the last three.
constexpr std::array<PadInputRecord, 63> Jumps() {
    std::array<PadInputRecord, 63> r{};
    constexpr uint8_t kLastPushes[3] = {246, 130, 27};
    for (int step = 1; step <= 63; ++step) {
        const bool held = (step >= 3 && step <= 13) || (step >= 29 && step <= 40);
        // The direction sits in the high byte: step 1 gives 0x8E00, step 8 gives 0x9500 and step 9
        // drops back to 0x8D00.
        const uint16_t way = static_cast<uint16_t>((0x8D + step % 9) << 8);
        // Odd steps push by 1 and even ones by 0; steps 61, 62 and 63 take 246, 130 and 27.
        const uint8_t push = step > 60 ? kLastPushes[step - 61] : static_cast<uint8_t>(step % 2);
        r[static_cast<size_t>(step - 1)] = PadStep(held ? kJump : 0, way, push);
    }
    return r;
}
// Built at compile time into static storage, so the list below can point at it without a copy for
// as long as the program runs.
constexpr auto kJumps = Jumps();

} // namespace

const PadInputList Ev001DJumps = {kJumps.data(), static_cast<uint32_t>(kJumps.size())};

namespace {

constexpr int32_t kSoundSet = 77, kMusic = 31;
constexpr int32_t kPodHums = 1337, kPodFlies = 1341;
// Stands for the hum's owner: the same number has to start the sound and stop it. It is passed as
// a pointer but names no object.
constexpr uintptr_t kHumKey = 0x0CB80001;
constexpr uint8_t kLoop = kControlMotionLoop;
// Entries of the action tables: Zibex's wait, stance and run; Brakklod's
// stance and run.
constexpr int32_t kZibexWaits = 123, kZibexStands = 1, kZibexRuns = 4;
constexpr int32_t kBrakklodStands = 82, kBrakklodRuns = 56;
// The pod's hovering motion (32 frames).
constexpr int kPodHovers = 5;
// Angles count 65536 to the full turn: 40 degrees is 40 * 65536 / 360 = 7281.8, rounded to 7282.
constexpr int32_t kDegrees40 = 7282, kDegrees30 = 5461, kDegrees50 = 9102, kDegrees69 = 12561;

constexpr Vec3 kZibexAt = {kEv001DEndX, kEv001DEndY, kEv001DEndZ};
constexpr Vec3 kPodAt = {0.0f, 803.0f, -387.04f};
constexpr Vec3 kBrakklodFar = {120.0f, 745.65f, -120.0f};
constexpr Vec3 kBrakklodOff = {60.0f, 745.65f, -180.0f};
constexpr Vec3 kBesideZibex = {-30.0f, 745.65f, -215.0f};
constexpr Vec3 kEdge = {-217.33f, 748.34f, -350.01f};
constexpr Vec3 kOnHisWay = {-175.43f, 743.18f, -321.23f};
// The height matches the 600 given to the collision made for the last jump; change the two
// together.
constexpr Vec3 kBelowEdge = {-400.0f, 600.0f, -420.0f};

// Two packs and a null entry at the end. The header keeps this array's address, so it sees what
// BindEv001D writes later.
TexPackTableEntry Packs[3];
TexList* PodTexlist = nullptr;
TexList* BrakklodTexlist = nullptr;
const Action* BrakklodLibrary[2] = {};

// These three look the task up on each call, so the script holds no task pointer across a wait.
Task* Zibex() { return ZibexInScene(); }
Task* Brakklod() { return EV_GetPlayer(kEv001DBrakklodSlot); }
Task* Pod() { return EV_GetHoverPod(); }
// Falls back to the given point when the task or its work is missing, so a shot still has
// somewhere to aim.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
const void* Owner(uintptr_t key) { return reinterpret_cast<const void*>(key); } // NOLINT: sounds keyed by number

// Empties the queue before adding the looping motion, so nothing queued earlier stands ahead of
// it.
void Fresh(Task* t, const Action* a, TexList* list, float speed, uint8_t blend) {
    EV_ClearMotionQueue(t);
    EV_QueueAction(t, a, list, speed, kLoop, blend);
}
// The motion number counts from 1, so 5 reads index 4. With no motion table the action passed is
// null. The queue is left as it is; a caller who wants a clean start clears it first.
void PodHovers() {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    EV_QueueAction(Pod(), motions ? motions[kPodHovers - 1].action : nullptr, PodTexlist, 1.0f, kLoop, 0);
}
void Line(int line) { EV_MsgShow(Ev001DLines.Line(static_cast<std::size_t>(line))); }
void LineFor(int frames, int line) { EV_MsgShowTimed(frames, Ev001DLines.Line(static_cast<std::size_t>(line))); }
void Lens(int32_t angle) { EV_CameraPerspective(EventCurve::Linear, 1, angle); }
void PlaceZibex(Vec3 at) { EV_SetPosition(Zibex(), at.x, at.y, at.z); }
void RunToTheEdge() {
    EV_MoveToPointEx(Zibex(), kEdge.x, kEdge.y, kEdge.z, 1.75f, 0.06f);
}

// Beats 1 to 12: Graxol above the deck, Brakklod running up to Zibex.
void BrakklodRunsUp() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    SetMusic(kMusic);
    // The same place and angles that the clean-up uses, so the scene starts from where it will
    // leave him.
    PlaceZibex(kZibexAt);
    EV_SetAngle(Zibex(), kEv001DEndAngles[0], kEv001DEndAngles[1], kEv001DEndAngles[2]);
    EV_CreatePlayer(kEv001DBrakklodSlot, BrakklodMain, kBrakklodFar.x, kBrakklodFar.y, kBrakklodFar.z, 0, 0xA000, 0);
    EV_CreateHoverPod(kPodAt.x, kPodAt.y, kPodAt.z, 0, 0x4000, 0);
    EV_Wait(1);
    Fresh(Zibex(), ZibexLibraryAction(kZibexWaits), ZibexSceneTexlist(), 0.5f, 0);
    Fresh(Brakklod(), BrakklodLibrary[0], BrakklodTexlist, 1.0f, 0);
    EV_ClearMotionQueue(Pod());
    PodHovers();
    PlaySoundAt(kPodHums, Owner(kHumKey), 1, 100, 600, kPodAt.x, kPodAt.y, kPodAt.z);
    EV_Wait(1);
    EV_SetHoverPodBob(0.5f, 256);
    EventShotAt(EventCurve::Linear, 0, kZibexAt, {-20.0f, 14.0f, -30.0f});
    Lens(kDegrees40);
    EV_Wait(10);
    // Lens and camera move both take 100 frames, the length of the wait below, so they finish just
    // as the next shot begins.
    EV_CameraPerspective(EventCurve::Linear, 100, kDegrees30);
    EV_CameraMoveA(EventCurve::Linear, 100, kZibexAt.x + 25.0f, kZibexAt.y + 10.0f, kZibexAt.z - 30.0f);
    EV_CameraLookAtTask(EventCurve::Cosine, 60, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    EV_Wait(100);
    EV_CameraLookOff();
    EventShotAt(EventCurve::Cosine, 40, {kPodAt.x, kPodAt.y - 10.0f, kPodAt.z}, {-60.0f, -20.0f, 150.0f});
    EV_Wait(45);
    EventShotAt(EventCurve::Linear, 0, kPodAt, {-15.0f, -4.0f, 25.0f});
    EventShotAt(EventCurve::Cosine, 140, kPodAt, {-20.0f, -5.0f, 30.0f});
    // He is moved nearer while the shots are on the pod, so the jump across the deck stays out of
    // the picture. He gets his run motion now, but starts to travel after the line.
    EV_SetPosition(Brakklod(), kBrakklodOff.x, kBrakklodOff.y, kBrakklodOff.z);
    Fresh(Brakklod(), BrakklodLibrary[1], BrakklodTexlist, 2.5f, 0);
    EV_PlayVoiceAfter(577);
    Line(0);
    PodHovers();
    EV_Wait(60);
    Fresh(Zibex(), ZibexLibraryAction(kZibexStands), ZibexSceneTexlist(), 0.8f, 8);
    EV_Wait(40);
    EV_MsgClose();
    EV_MoveToPointEx(Brakklod(), kBesideZibex.x, kBesideZibex.y, kBesideZibex.z, 1.75f, 0.06f);
    EV_Wait(30);
    StopSoundByOwner(Owner(kHumKey));
    // Reads where his run has brought him by now, since the camera has to start from there and not
    // from where he set off.
    EventShotAt(EventCurve::Linear, 0, At(Brakklod(), kBrakklodOff), {-25.0f, 10.0f, -20.0f});
    EV_CameraLookAtTask(EventCurve::Linear, 0, Brakklod(), 0.0f, 6.0f, 0.0f, 0);
    EV_PlayVoiceAfter(578);
    LineFor(30, 1);
    EV_MsgClose();
    // The limit of 300 keeps a run that fails to arrive from holding up the scene for good.
    WaitMoveEndWithin(Brakklod(), 300);
    Fresh(Brakklod(), BrakklodLibrary[0], BrakklodTexlist, 1.0f, 0);
    EV_SetAngle(Brakklod(), 791, 34674, 0);
    EV_LookAtPos(Brakklod(), kPodAt.x, kPodAt.y, kPodAt.z);
    EV_Wait(15);
    EV_LookAtTaskPoint(Brakklod(), Zibex(), 0.0f, 10.0f, 0.0f);
    EV_CameraLookOff();
    EventShotAt(EventCurve::Cosine, 15, {kZibexAt.x + 7.0f, kZibexAt.y + 6.0f, kZibexAt.z + 8.0f}, {-25.0f, 6.0f, 25.0f});
    EV_Wait(30);
}

// Beats 13 to 22: Zibex greets him and teases him for coming late; his
// mouth runs by the voices playing.
void ZibexGreetsHim() {
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), "CED", "CBBBDF");
    EV_Wait(10);
    EV_PlayVoiceAfter(579);
    Line(2);
    EV_Wait(35);
    // For speech language 0 the mouth rests between the two lines and starts again with the
    // second; for the others it keeps the face set at the start until the clear after the second
    // line.
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Zibex());
    EV_Wait(5);
    EventShotAt(EventCurve::Cosine, 45, {kZibexAt.x, kZibexAt.y + 6.0f, kZibexAt.z}, {-12.0f, 2.0f, 16.0f});
    // No voice call here: the recording started for the line before covers this one too.
    Line(3);
    if (SpeechLanguage == 0) EV_SetFaceAnim(Zibex(), "CEFD");
    EV_Wait(60);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(5);
    EV_SetFaceAnim(Zibex(), "CEFD");
    EV_Wait(10);
    NewFace(Zibex(), "D");
    EV_Wait(15);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(30);
    EV_MsgClose();
    EV_Wait(5);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(5);
}

// Beats 23 to 31: Graxol flies off, Zibex runs after him and leaps off the
// deck's edge into the black.
void HeLeapsAfterHim() {
    Lens(kDegrees50);
    EventShotAt(EventCurve::Linear, 0, kPodAt, {20.0f, -4.0f, 25.0f});
    EventShotAt(EventCurve::Linear, 70, kPodAt, {24.0f, -3.0f, 30.0f});
    EV_LookOff(Zibex());
    EV_PlayVoiceAfter(581);
    // Turns the pod from heading 0x4000 to -0x4000, half a turn, while it rises 5 over 50 frames;
    // the flight itself is the next move.
    EV_MoveTurnHoverPod(kPodAt.x, kPodAt.y + 5.0f, kPodAt.z, 0, -0x4000, 0, 50, 0);
    LineFor(45, 4);
    EV_MsgClose();
    EV_CameraMoveA(EventCurve::Linear, 35, kPodAt.x + 30.0f, kPodAt.y, kPodAt.z + 36.0f);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    EV_MoveTurnHoverPod(-300.0f, 755.0f, -400.0f, 0, 0, 0, 90, 1);
    PlaySoundAtPos(kPodFlies, nullptr, 0, 120, kPodAt.x, kPodAt.y, kPodAt.z);
    EV_Wait(25);
    Lens(kDegrees69);
    EventShotAt(EventCurve::Linear, 0, At(Zibex(), kZibexAt), {30.0f, 10.0f, 30.0f});
    EV_CameraMoveA(EventCurve::Linear, 70, kOnHisWay.x + 40.0f, kOnHisWay.y + 12.0f, kOnHisWay.z + 40.0f);
    Fresh(Zibex(), ZibexLibraryAction(kZibexRuns), ZibexSceneTexlist(), 2.75f, 0);
    RunToTheEdge();
    EV_PlayVoiceAfter(580);
    LineFor(45, 5);
    EV_MsgClose();
    EventShotAt(EventCurve::Linear, 0, kEdge, {-20.0f, 6.0f, -25.0f});
    EV_CameraLookAtTask(EventCurve::Linear, 0, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    // The cut to the edge hides this jump ahead: from here some 51 units are left, against about
    // 209 from his starting place. The run is ordered again from the new position.
    PlaceZibex(kOnHisWay);
    RunToTheEdge();
    EV_Wait(10);
    EV_Wait(30);
    // The recorded pad takes over from the scripted run, so the queued motions are cleared before
    // playback starts. The two later takes keep this order.
    EV_ClearMotionQueue(Zibex());
    EV_StartInputPlayback(0, &Ev001DJumps);
    EV_Wait(40);
    EV_MoveTurnHoverPod(-600.0f, 300.0f, -500.0f, 0, -1280, 0, 120, 1);
    EV_Wait(20);
    EV_CameraLookOff();
    EventShotAt(EventCurve::Linear, 0, kEdge, {-30.0f, 10.0f, -10.0f});
    EV_CameraLookAtTask(EventCurve::Linear, 0, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    // The second take plays the same recording from the edge itself, seen from a new side.
    PlaceZibex(kEdge);
    EV_ClearMotionQueue(Zibex());
    EV_StartInputPlayback(0, &Ev001DJumps);
    EV_Wait(60);
    EV_CameraLookOff();
    EV_CameraLookOff();
    EventShotAt(EventCurve::Linear, 0, kBelowEdge, {60.0f, -30.0f, 60.0f});
    // Made before he is moved, so there is footing at height 600 when he arrives there for the
    // third take. Kept in Ev001D because a skip may come while it exists.
    Ev001D.ledge = EV_AttachDynamicCollision(Zibex(), 600.0f);
    PlaceZibex(kBelowEdge);
    EV_SetAngle(Zibex(), 0, 0xC000, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Zibex());
    EV_StartInputPlayback(0, &Ev001DJumps);
    EV_Wait(20);
    // The first jump of the recording is held until step 13, so after 20 frames he no longer needs
    // the footing, and taking it away lets him drop.
    FreeTaskRef(Ev001D.ledge);
    // Still up when this stretch returns; the clean-up frees it.
    Ev001D.fade = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

// Has to work from wherever the scene stops: a skip can come before the ledge or the fade exists,
// and after a full run the ledge has been freed already. The stage is cleared and Zibex put back
// on the deck before the camera and control are handed over, so the player does not get him in
// mid-fall.
void CleanUp() {
    StopAllSounds();
    FreeTaskRef(Ev001D.ledge);
    FreeTaskRef(Ev001D.fade);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv001DBrakklodSlot);
    EV_FreeHoverPod();
    PlaceZibex(kZibexAt);
    EV_SetAngle(Zibex(), kEv001DEndAngles[0], kEv001DEndAngles[1], kEv001DEndAngles[2]);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev001DMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the task references before any stretch runs, so the clean-up does not act on
        // ones left from an earlier playing.
        ClearEventWork(Ev001D);
        BrakklodRunsUp();
        ZibexGreetsHim();
        HeLeapsAfterHim();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev001DHeader = {Ev001DMain, Packs};

void BindEv001D() {
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    BrakklodTexlist = ProgramTexlist("BRAKKLOD");
    Packs[0] = {"EV_GRAXMOBLE0", PodTexlist};
    Packs[1] = {"BRAKKLOD", BrakklodTexlist};
    Packs[2] = {nullptr, nullptr};
    // Without the data modules both actions stay null, and the scene still binds. Index 0 is the
    // stance and index 1 the run, as the script uses them.
    const bool loaded = AreDataModulesLoaded();
    BrakklodLibrary[0] = loaded ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kBrakklodStands) : nullptr;
    BrakklodLibrary[1] = loaded ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kBrakklodRuns) : nullptr;
}

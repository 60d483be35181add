// Graxol takes the bird's gem on the fortress and calls up Q-702.
#include "events/scripts/zibex/ev001A.h"

#include <array>
#include <cstdint>

#include "characters/frame/character_frame.h"
#include "characters/q702/q702.h"
#include "characters/ryn/ryn.h"
#include "characters/torvy/torvy.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_trace.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev0012.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Runs one scripted scene as straight-line code: beat functions called in turn start motions,
// camera moves, voices and position moves, then wait counted frames for them to play out. Actors
// are looked up by slot at each use, while the bird, gem, hand, fades and lift collisions are held
// as task refs in this shared work struct. BindEv001A has to fill the packs, texture lists and gem
// motion before play starts. Clean-up is a separate mode that sets the end state outright, so it
// does not depend on how far the play got.
Ev001AWork Ev001A;

constexpr EventMessageTable<12> Ev001ALines = EnglishInEverySlot<12>({
    "\x07" "Zibex!",                                   // 0 Ryn, voice 536
    "\x07" "Too late, as always.",                     // 1 Graxol, voice 537
    "\x07" "No! Give it back!",                        // 2 Ryn, voice 538
    "\x07" "Look, the bird wears a gem!",              // 3 Torvy, voice 539
    "\x07" "No way...",                                // 4 voice 540
    "\x07" "Off with you all.\nThe gem is all I want.", // 5 Graxol, voice 541
    "\x07" "Q-702!",                                   // 6 Graxol, voice 542
    "\x07" "What is your wish, master?",               // 7 Q-702, voice 543
    "\x07" "Get rid of these pests.",                  // 8 Graxol, voice 544
    "\x07" "Show me what you can do.",                 // 9 Graxol, voice 545
    "\x07" "Understood.",                              // 10 Q-702, voice 546
    "\x07" "And do not fail me!",                      // 11 Graxol, voice 547
});
// Checked while compiling, so a line that breaks the table's rule stops the build instead of
// showing up in play.
static_assert(Ev001ALines.AllCentred());

namespace {

constexpr uint8_t kJump = 4;

// Two jumps in place: the button held in steps 5-9 and 14-19 of 60.
constexpr std::array<PadInputRecord, 60> JumpsInPlace() {
    std::array<PadInputRecord, 60> r{};
    for (int step = 1; step <= 60; ++step) {
        // Steps count from 1 here, hence the step - 1 in the index below. The two holds are 5 and
        // 6 records long, 11 of the 60.
        const bool held = (step >= 5 && step <= 9) || (step >= 14 && step <= 19);
        r[static_cast<size_t>(step - 1)] = PadStep(held ? kJump : 0, 0, 0);
    }
    return r;
}

// The run at the hand: 12 steps along -0x0600, 8 at rest, 48 building up
// along -0x3400 to -0x5800 with the jump held in steps 34-35 and 42-45 of
// them, 5 at rest and 32 back along 0x3400-0x4A00.
constexpr std::array<PadInputRecord, 105> LeapAtTheHand() {
    // The five loops must fill exactly these records: 12 + 8 + 48 + 5 + 32 = 105. Since the list
    // is built at compile time, one record too many is a build error, but one too few would leave
    // a zeroed record at the end without notice.
    std::array<PadInputRecord, 105> r{};
    size_t k = 0;
    // The cast wraps the negative value into 16 bits, -0x0600 becoming 0xFA00. The last argument
    // cycles through 217, 227 and 237.
    for (int i = 0; i < 12; ++i) r[k++] = PadStep(0, static_cast<uint16_t>(-0x0600), static_cast<uint8_t>(217 + i % 3 * 10));
    for (int i = 0; i < 8; ++i) r[k++] = PadStep(0, 0, static_cast<uint8_t>(i % 2 * 8));
    for (int i = 1; i <= 48; ++i) {
        // These steps count within the run-up; with the 20 records before it, the holds fall on
        // records 54-55 and 62-65 of the whole list.
        const bool jump = (i >= 34 && i <= 35) || (i >= 42 && i <= 45);
        // Multiplying before dividing keeps the rounding loss under one unit: i = 1 gives 0x3400,
        // i = 24 gives 13312 + 4509 = 17821 and i = 48 gives exactly 0x5800. The sum is then
        // negated and wrapped, so the last record holds 0xA800.
        const uint16_t way = static_cast<uint16_t>(-(0x3400 + (0x5800 - 0x3400) * (i - 1) / 47));
        // Climbs from 214 to 214 + 41 = 255, the most a byte can hold; a wider span would wrap
        // round to a small value.
        r[k++] = PadStep(jump ? kJump : 0, way, static_cast<uint8_t>(214 + 41 * (i - 1) / 47));
    }
    for (int i = 0; i < 5; ++i) r[k++] = PadStep(0, 0, static_cast<uint8_t>(i % 2 * 6));
    for (int i = 0; i < 32; ++i)
        r[k++] = PadStep(0, static_cast<uint16_t>(0x3400 + (0x4A00 - 0x3400) * i / 31), static_cast<uint8_t>(224 + i % 4 * 6));
    return r;
}
// Kept as named constants with static storage because the exported lists below hold only a pointer
// and a count.
constexpr auto kJumps = JumpsInPlace();
constexpr auto kLeap = LeapAtTheHand();

} // namespace

const PadInputList Ev001AJumpsInPlace = {kJumps.data(), static_cast<uint32_t>(kJumps.size())};
const PadInputList Ev001ALeapAtTheHand = {kLeap.data(), static_cast<uint32_t>(kLeap.size())};

namespace {

constexpr int32_t kSoundSet = 80, kSoundSlots = 5, kMusic = 31, kFirstVoice = 536;
constexpr int32_t kHandHum = 1336, kThud = 1338, kJets = 1341, kChange = 1340, kRises = 1339;
// Longer than the stretch each looping sound is wanted for, so StopEventSound on the same slot is
// what ends it: slot 0 for the hand, 1 for the thud, 2 for the jets.
constexpr int32_t kSoundFrames = 1800;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Entries of the action tables: Zibex's wait and run; Torvy's run and
// look-about; Q-702's turn, stance and idle and its step forward; Ryn's
// stance holding the bird.
constexpr int32_t kZibexWaits = 123, kZibexRuns = 6;
constexpr int32_t kTorvyRuns = 48, kTorvyLooks = 67;
constexpr int32_t kQ702Turns = 0, kQ702Stands = 1, kQ702Idle = 2, kQ702Steps = 15;
constexpr int32_t kRynHolds = 69;
// Event records: Zibex's Z1 and Z2 (15 frames each), Torvy's T1 (30),
// Ryn's R1 (5), R2 (33) and R3 (60).
constexpr int32_t kZ1 = 55, kZ2 = 56, kT1 = 14, kR1 = 20, kR2 = 21, kR3 = 22;
// The pod's motions P1-P5 (32, 60, 32, 40 and 33 frames).
constexpr int kPodMotions[5] = {8, 9, 10, 11, 12};

// Angles are 16-bit, with 0x10000 for the full circle: 70 / 360 * 65536 = 12743 = 0x31C7.
constexpr int32_t kDegrees70 = 0x31C7, kDegrees85 = 0x3C72, kDegrees40 = 0x1C72, kDegrees55 = 0x271C;
constexpr int32_t kDegrees60 = 0x2AAB, kDegrees45 = 0x2000, kDegrees50 = 0x238E, kDegrees69 = 0x3111;
constexpr int32_t kDegrees47 = 0x216C;

// The deck: Zibex comes up at the far end and runs to Ryn by the pod; the
// lift's shaft under the deck before them, where Q-702 rises.
constexpr float kDeck = 1525.0f;
// Same x and z as kZibexUp, 30 lower, so swapping one for the other changes the height alone.
constexpr Vec3 kZibexBelow = {0.0f, kDeck - 30.0f, 3560.0f};
constexpr Vec3 kZibexUp = {0.0f, kDeck, 3560.0f};
constexpr Vec3 kRynSpot = {-30.0f, kDeck, 3330.0f};
constexpr Vec3 kPodSpot = {-45.0f, kDeck + 14.0f, 3310.0f};
constexpr Vec3 kZibexByPod = {-5.0f, kDeck, 3360.0f};
constexpr Vec3 kTorvyByPod = {15.0f, kDeck, 3370.0f};
constexpr Vec3 kQ702Far = {0.0f, kDeck, 3900.0f};
constexpr Vec3 kShaft = {0.0f, kDeck, 3448.0f};
// The low end is 127 under the deck's 1525 and the top 15 above it.
constexpr float kLiftLow = 1398.0f, kLiftTop = 1540.0f;

// Zeroed until BindEv001A fills it; Ev001AHeader is built on this array, so it has to stay at file
// scope.
TexPackTableEntry Packs[8];
TexList* PodTexlist = nullptr;
TexList* GemTexlist = nullptr;
TexList* Q702Texlist = nullptr;
const Action* gemMotion = nullptr;

Task* Zibex() { return ZibexInScene(); }
Task* Torvy() { return EV_GetPlayer(kEv001ATorvySlot); }
Task* Q702() { return EV_GetPlayer(kEv001AQ702Slot); }
Task* Ryn() { return EV_GetPlayer(kEv001ARynSlot); }
Task* Pod() { return EV_GetHoverPod(); }
// Gives the task's position at this moment, or the fallback when the task or its work is missing,
// so a shot still has a sensible target without its actor.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }

// Looked up on each call and not kept, because the table is there only while the data modules are
// loaded; until then the result is null.
const Action* Q702Action(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___Q702_ACTIONS", entry) : nullptr;
}
// Called before an action that should replace what is queued. Without it the new action joins the
// queue behind the earlier ones, which is used on purpose where one motion should lead into the
// next.
void Fresh(Task* t) { EV_ClearMotionQueue(t); }
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), a, ZibexSceneTexlist(), speed, mode, blend);
}
void Torv(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Torvy(), a, TorvyTexlist(), speed, mode, blend);
}
void Rob(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Q702(), a, Q702Texlist, speed, mode, blend);
}
void RynPlays(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), a, ryn_scene::RynTexlist(), speed, mode, blend);
}
// Tied to the bird's entry 1 for both action and texture list; the scene queues entry 0 directly
// where it needs that one, and the two halves of a pair must match.
void BirdPlays(float speed, uint8_t blend) {
    EV_QueueAction(Ev001A.bird, Ev0012BirdAction(1), Ev0012BirdTexlist(1), speed, kLoop, blend);
}
// Both steps count from 1: p picks from kPodMotions, whose value is itself one more than the table
// index. PodPlays(3) reads kPodMotions[2] = 10 and so plays motions[9]. With no motion table the
// action passed is null.
void PodPlays(int p, float speed, uint8_t mode, uint8_t blend) {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    EV_QueueAction(Pod(), motions ? motions[kPodMotions[p - 1] - 1].action : nullptr, PodTexlist, speed, mode, blend);
}
// Sets the facing and zeroes the other two angles, so any tilt given earlier is lost.
void Place(Task* t, Vec3 at, int32_t facing) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, facing, 0);
}
void Say(int line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev001ALines.Line(static_cast<std::size_t>(line)));
}
// Changes the view angle over a single frame, in effect a cut; slower zooms call
// EV_CameraPerspective themselves.
void Lens(int32_t angle) { EV_CameraPerspective(EventCurve::Cosine, 1, angle); }
// The offset is relative to the target, while EV_CameraMoveA takes world coordinates; that is why
// calls to the latter add the target's x, y and z. Zero frames makes a cut.
void Shot(uint8_t curve, int32_t frames, Vec3 target, Vec3 offset) { EventShotAt(curve, frames, target, offset); }
// Does nothing when the fade was never made or is already gone.
void FadeStep(EventTaskRef& fade, float step) {
    if (fade) EV_SetScreenFadeStep(fade, step);
}

// Beats 1 to 3: the deck in black, everyone placed, the fade lifting.
void Setting() {
    // The bird's ref is left out of this reset, since the creation test further down relies on it.
    Ev001A.gem = nullptr;
    Ev001A.hand = nullptr;
    Ev001A.secondFade = nullptr;
    Ev001A.firstFade = nullptr;
    Ev001A.secondLift = nullptr;
    Ev001A.firstLift = nullptr;
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    SetMusic(kMusic);
    EventFlags[kEv001ALiftFlag] = 1;
    // The deck's state goes 2, 3, 2, 3 in the course of the play, and the clean-up puts it back to
    // 2 wherever the play stopped.
    EventFlags[kEv001ADeckStateFlag] = 2;
    // Made 400 under the deck, where it stays until TheGem sets it beside the pod.
    EV_CreateActorAt(Ev001A.gem.Into(), kPodSpot.x, kDeck - 400.0f, kPodSpot.z, 0, 0, 0);
    EV_SetGroundFlags(Ev001A.gem, 0);
    EV_CreateHoverPod(kPodSpot.x, kPodSpot.y, kPodSpot.z, 0, 0x0900, 0);
    Lens(kDegrees70);
    Place(Zibex(), kZibexBelow, 0x8000);
    Fresh(Zibex());
    Zib(ZibexLibraryAction(kZibexWaits), 1.0f, kLoop, 0);
    EV_CreatePlayer(kEv001ATorvySlot, TorvyMain, kZibexBelow.x + 8.0f, kZibexBelow.y - 4.0f, kZibexBelow.z + 8.0f, 0,
                    0x8000, 0);
    EV_StopPlayer(kEv001ATorvySlot);
    Fresh(Torvy());
    Torv(TorvyEvMotion(kT1), 1.0f, kLoop, 0);
    EV_CreatePlayer(kEv001AQ702Slot, Q702Main, kQ702Far.x, kQ702Far.y, kQ702Far.z, 0, 0x8000, 0);
    Fresh(Q702());
    Rob(Q702Action(kQ702Turns), 0.1f, kLoop, 0);
    EV_CreatePlayer(kEv001ARynSlot, RynMain, kRynSpot.x, kRynSpot.y, kRynSpot.z, 0, 0x4FE0, 0);
    // Starts fully black with a step of 0, so it holds while the actors are placed and the camera
    // starts moving.
    Ev001A.firstFade = EV_CreateScreenFade(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Made only when no bird is held, so a repeated play does not leave a second one behind.
    if (!Ev001A.bird) {
        Ev001A.bird = EV_CreateJoinedActorA();
        TraceSceneMade(Ev001A.bird, SceneMade::Named, nullptr, "bird");
    }
    Place(Ev001A.bird, {0.0f, 5.5f, 0.0f}, 0x8000);
    EV_Wait(1);
    EV_SetGroundFlags(Ev001A.bird, 0);
    // Second placement, after the one-frame wait, now beside Ryn at (-28, 1531, 3330).
    Place(Ev001A.bird, {kRynSpot.x + 2.0f, kRynSpot.y + 6.0f, kRynSpot.z}, 0x2E1C);
    Fresh(Ev001A.bird);
    Fresh(Ryn());
    BirdPlays(1.0f, 16);
    RynPlays(RynEvMotion(kR1), 1.0f, kLoop, 16);
    Shot(EventCurve::Linear, 0, kZibexUp, {-20.0f, -10.0f, 40.0f});
    EV_CameraMoveA(EventCurve::Linear, 40, kZibexUp.x - 20.0f, kZibexUp.y + 10.0f, kZibexUp.z + 40.0f);
    EventFlags[kEv001ADeckStateFlag] = 3;
    EV_Wait(48);
    // From 1.0 at 1/15 a frame the black is gone after 15 frames, within the 20 waited next.
    FadeStep(Ev001A.firstFade, -1.0f / 15.0f);
    EV_Wait(20);
}

// Beats 4 to 11: Zibex comes up, jumps twice, and the two run to Ryn.
void TheArrival() {
    EV_SetHoverPodMode(HoverPodMode::Hover);
    EV_CameraFollowOff();
    Place(Zibex(), kZibexUp, 0x8000);
    // Parked 400 to the side to keep him out of the close shots of Zibex; he is brought back to 15
    // away when the run starts.
    Place(Torvy(), {kZibexUp.x + 400.0f, kDeck, kZibexUp.z}, 0x8000);
    Shot(EventCurve::Linear, 0, kZibexUp, {40.0f, 10.0f, 0.0f});
    EV_CameraMoveA(EventCurve::Linear, 90, kZibexUp.x + 32.0f, kZibexUp.y + 9.0f, kZibexUp.z);
    EV_Wait(68);
    EV_CameraMoveA(EventCurve::Linear, 90, kZibexUp.x + 26.0f, kZibexUp.y + 8.0f, kZibexUp.z);
    EV_Wait(60);
    Shot(EventCurve::Cosine, 59, kZibexUp, {0.0f, 14.0f, 34.0f});
    EV_Wait(56);
    // The waiting loop is cleared first, so that the pad records drive Zibex from here on.
    Fresh(Zibex());
    EV_StartInputPlayback(0, &Ev001AJumpsInPlace);
    Shot(EventCurve::Linear, 90, kZibexUp, {0.0f, 24.0f, 60.0f});
    EV_Wait(52);
    // Puts him back on the exact start point, whatever the jumps did to his position, so the run
    // begins from a known place.
    Place(Zibex(), kZibexUp, 0x8000);
    Fresh(Zibex());
    Zib(ZibexLibraryAction(kZibexRuns), 2.7f, kLoop, 8);
    Place(Torvy(), {kZibexUp.x + 15.0f, kDeck, kZibexUp.z + 10.0f}, 0x8000);
    Fresh(Torvy());
    Torv(TorvyLibraryAction(kTorvyRuns), 2.5f, kLoop, 8);
    Lens(kDegrees85);
    EV_Wait(1);
    Shot(EventCurve::Linear, 0, kZibexUp, {0.0f, 12.0f, 30.0f});
    EV_CameraFollowTask(Zibex());
    EV_MoveToPointEx(Zibex(), kZibexByPod.x, kZibexByPod.y, kZibexByPod.z, 1.7f, 1.9f);
    EV_MoveToPointEx(Torvy(), kTorvyByPod.x, kTorvyByPod.y, kTorvyByPod.z, 1.5f, 1.9f);
    EV_CameraPerspective(EventCurve::Linear, 23, kDegrees70);
    EV_Wait(25);
    EV_CameraFollowOff();
    // The run goes on during this move and the dialogue after it, as nothing here waits for the
    // runners to arrive.
    Shot(EventCurve::Linear, 38, At(Ryn(), kRynSpot), {25.0f, 8.0f, 20.0f});
    EV_CameraPerspective(EventCurve::Linear, 38, kDegrees40);
    EV_TurnTo(Ryn(), 985, 0x3DFD, 0);
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 4.0f, 0.0f);
    EV_ClearFaceAnim(Ryn());
    EV_PlayVoiceAfter(kFirstVoice);
    EV_SetFaceAnim(Ryn(), "EM");
    EV_MsgShow(Ev001ALines.Line(0));
    EV_Wait(20);
    Shot(EventCurve::Linear, 45, At(Ryn(), kRynSpot), {20.0f, 8.0f, 24.0f});
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

// Beats 12 to 18: Graxol gloats, his hand takes the bird, Zibex leaps at it.
void TheHand() {
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_CameraPerspective(EventCurve::Linear, 1, kDegrees55);
    Shot(EventCurve::Linear, 0, kPodSpot, {20.0f, 4.0f, 25.0f});
    Shot(EventCurve::Linear, 30, kPodSpot, {18.0f, 5.0f, 22.0f});
    Say(1);
    PodPlays(1, 2.0f, kOnce, 5);
    // Works because the entry queued last plays once; the looping motion is added only after the
    // wait.
    EV_WaitMotionQueueEnd(Pod());
    PodPlays(2, 1.0f, kLoop, 8);
    Shot(EventCurve::Linear, 40, kPodSpot, {16.0f, 6.0f, 18.0f});
    EV_Wait(30);
    EV_LookOff(Ryn());
    EV_LookAtPos(Ryn(), kPodSpot.x, kPodSpot.y, kPodSpot.z);
    EV_TurnTo(Ryn(), 985, 0x3DFD, 0);
    EV_SetAngle(Ev001A.bird, 0, 0x4FE1, 0);
    EV_CameraFollowOff();
    Place(Zibex(), {kZibexByPod.x, kDeck, kZibexByPod.z - 10.0f}, 0x8000);
    Fresh(Zibex());
    EventFlags[kEv001ADeckStateFlag] = 2;
    EV_SetHoverPodMode(HoverPodMode::Hover);
    // Read once and kept: Ryn is moved during the grab, and the hand and camera paths must not
    // shift with her.
    const Vec3 r = At(Ryn(), kRynSpot);
    Ev001A.hand = EV_CreateGrabHand(r.x, r.y + 40.0f, r.z, 0, 0, 0xC000);
    EV_SetGrabHandParams(Ev001A.hand, 0x0900, 0x0600);
    EV_Wait(1);
    Shot(EventCurve::Linear, 0, {r.x, r.y + 30.0f, r.z}, {15.0f, 4.0f, 15.0f});
    Shot(EventCurve::Cosine, 58, {r.x, r.y + 8.0f, r.z}, {20.0f, 6.0f, 20.0f});
    EV_CameraPerspective(EventCurve::Cosine, 58, kDegrees60);
    EV_MsgClose();
    StartEventSound(0, kHandHum, kSoundFrames);
    // Comes down from 40 above Ryn to 9 above in 30 frames. The waits of 20 and 10 that follow add
    // up to the same 30, so the hand's mode 2 is set just as it arrives.
    EV_SetMoveObjRot(Ev001A.hand, r.x, r.y + 40.0f, r.z, r.x + 3.0f, r.y + 9.0f, r.z, 0, 0, 0xC000, 0xF000, 0, 0xDB00, 30);
    EV_Wait(20);
    EV_SetTaskModeIfIdle(Ev001A.hand, 1);
    Fresh(Ryn());
    RynPlays(RynEvMotion(kR3), 2.0f, kLoop, 0);
    EV_SetMoveObj(Ryn(), r.x, r.y, r.z, r.x - 4.0f, r.y, r.z + 4.5f, 20);
    EV_SetMoveObjFollow(Ev001A.bird, 0.0f, 0.0f, 0.0f, 10, Ryn());
    EV_Wait(10);
    EV_CameraMoveA(EventCurve::Linear, 90, r.x + 28.0f, r.y + 10.0f, r.z + 30.0f);
    EV_SetTaskModeIfIdle(Ev001A.hand, 2);
    RynPlays(RynEvMotion(kR2), 1.0f, kOnce, 2);
    RynPlays(ryn_scene::RynLibraryAction(kRynHolds), 1.0f, kLoop, 8);
    EV_PlayVoiceAfter(kFirstVoice + 2);
    EV_SetFaceAnim(Ryn(), "E");
    EV_MsgShow(Ev001ALines.Line(2));
    // The bird's move is ended before it is placed, or the two would compete for its position.
    EV_ClearMoveObj(Ev001A.bird);
    Place(Ev001A.bird, {kPodSpot.x + 4.0f, kPodSpot.y - 4.0f, kPodSpot.z}, 0x4FE1);
    // Starts from the point and angles where the descent ended, so there is no jump. It takes 28
    // frames, and the hum is stopped after 30.
    EV_SetMoveObjRot(Ev001A.hand, r.x + 3.0f, r.y + 9.0f, r.z, kPodSpot.x, kPodSpot.y + 20.0f, kPodSpot.z, 0xF000, 0,
                     0xDB00, 0xF000, 0, 0xDB00, 28);
    Fresh(Zibex());
    EV_StartInputPlayback(0, &Ev001ALeapAtTheHand);
    EV_Wait(30);
    StopEventSound(0);
    EV_Wait(50);
    EV_MsgClose();
    EV_TurnTo(Zibex(), 0, 0x2E00, 0);
    Zib(ZibexLibraryAction(kZibexWaits), 1.0f, kLoop, 16);
    EV_LookOff(Zibex());
    EV_LookAtPos(Zibex(), kPodSpot.x, kPodSpot.y, kPodSpot.z);
    EV_LookOff(Ryn());
    Place(Torvy(), {kZibexByPod.x + 20.0f, kDeck, kZibexByPod.z + 40.0f}, 0x8000);
    Fresh(Torvy());
    EV_Wait(24);
}

// Beats 19 to 29: the gem by the pod, the bird flown back to Ryn.
void TheGem() {
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(3);
    Fresh(Ev001A.bird);
    Fresh(Pod());
    EV_QueueAction(Ev001A.bird, Ev0012BirdAction(0), Ev0012BirdTexlist(0), 1.0f, kLoop, 3);
    PodPlays(3, 1.0f, kLoop, 0);
    EV_Wait(3);
    // 36 to the side of the pod's first spot, at x = -81; the gem, the bird's flight and the looks
    // of the others are all worked out from here.
    const Vec3 podAside = {kPodSpot.x - 36.0f, kPodSpot.y, kPodSpot.z};
    EV_MoveHoverPodNoBob(podAside.x, podAside.y, podAside.z, 1);
    EV_CameraPerspective(EventCurve::Linear, 1, kDegrees70);
    Shot(EventCurve::Linear, 0, {kRynSpot.x, kDeck + 6.0f, kRynSpot.z}, {40.0f, 40.0f, 60.0f});
    StartEventSound(1, kThud, kSoundFrames);
    Place(Ryn(), kRynSpot, 0x4000);
    Place(Zibex(), {kRynSpot.x + 12.0f, kDeck, kRynSpot.z + 10.0f}, 0x498D);
    EV_Wait(1);
    EV_Wait(1);
    EV_SetHoverPodMode(HoverPodMode::Still);
    Torv(TorvyLibraryAction(kTorvyRuns), 1.5f, kLoop, 8);
    EV_MoveToPointEx(Torvy(), kRynSpot.x + 24.0f, kDeck, kRynSpot.z + 18.0f, 1.5f, 2.0f);
    EV_CameraMoveA(EventCurve::Linear, 120, kRynSpot.x + 30.0f, kDeck + 30.0f, kRynSpot.z + 50.0f);
    EV_CameraPerspective(EventCurve::Cosine, 120, kDegrees45);
    // The wait is capped at 300, so the scene goes on even if Torvy never reaches his point.
    WaitMoveEndWithin(Torvy(), 300);
    Torv(TorvyLibraryAction(kTorvyLooks), 1.5f, kOnce, 8);
    EV_WaitMotionQueueEnd(Torvy());
    EV_SetAngle(Torvy(), 0, 0x5100, 0);
    Torv(TorvyEvMotion(kT1), 1.5f, kLoop, 16);
    EV_Wait(10);
    StopEventSound(1);
    Fresh(Pod());
    PodPlays(4, 1.0f, kOnce, 0);
    const Vec3 b = At(Ev001A.bird, podAside);
    // Only the start of this path is seen: it is cleared after 18 of its 60 frames, about 6 across
    // and 6 up if the motion is even. The flight back then starts from a fixed point above the
    // pod, not from where the bird had got to.
    EV_SetMoveObj(Ev001A.bird, b.x, b.y, b.z, b.x + 20.0f, b.y + 20.0f, b.z + 10.0f, 60);
    EV_SetPosition(Ev001A.gem, podAside.x + 6.0f, podAside.y - 4.0f, podAside.z);
    EV_Wait(18);
    EV_ClearMoveObjAll();
    EV_SetAngle(Ev001A.bird, 0x0A00, 0xBF00, 0);
    Fresh(Ev001A.bird);
    EV_QueueAction(Ev001A.bird, Ev0012BirdAction(1), Ev0012BirdTexlist(1), 1.0f, kLoop, 0);
    // Ends at the same spot beside Ryn where the bird began. The 250 frames run on behind the
    // shots and lines that follow.
    EV_SetMoveObj(Ev001A.bird, podAside.x, podAside.y + 10.0f, podAside.z, kRynSpot.x + 2.0f, kDeck + 6.0f, kRynSpot.z,
                  250);
    EV_LookAtPos(Torvy(), podAside.x, podAside.y, podAside.z);
    EV_LookAtPos(Ryn(), podAside.x, podAside.y, podAside.z);
    Lens(kDegrees50);
    Fresh(Pod());
    Fresh(Ev001A.gem);
    PodPlays(5, 0.2f, kLoop, 0);
    EV_QueueAction(Ev001A.gem, gemMotion, GemTexlist, 0.3f, kLoop, 0);
    // Taken after the gem has been set by the pod, so the close-ups frame it at (-75, 1535, 3310).
    const Vec3 gem = At(Ev001A.gem, podAside);
    Shot(EventCurve::Linear, 0, gem, {8.0f, 2.0f, 10.0f});
    EV_CameraMoveA(EventCurve::Linear, 10, gem.x + 7.0f, gem.y + 2.0f, gem.z + 9.0f);
    PlayEventSoundOneShot(kChange, 0, 0, 0);
    EV_PlayVoiceAfter(kFirstVoice + 3);
    EV_SetFaceAnim(Torvy(), "D");
    EV_MsgShow(Ev001ALines.Line(3));
    EV_CameraMoveA(EventCurve::Linear, 80, gem.x + 5.0f, gem.y + 2.0f, gem.z + 7.0f);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    Fresh(Pod());
    PodPlays(5, 0.4f, kLoop, 0);
    EV_CameraPerspective(EventCurve::Linear, 60, kDegrees70);
    Shot(EventCurve::Linear, 0, At(Zibex(), kRynSpot), {-20.0f, 8.0f, 25.0f});
    Shot(EventCurve::Linear, 110, At(Zibex(), kRynSpot), {-25.0f, 9.0f, 30.0f});
    Say(4);
    EV_Wait(30);
    EV_MsgClose();
    EV_Wait(20);
    Shot(EventCurve::Linear, 0, podAside, {25.0f, 6.0f, 25.0f});
    Shot(EventCurve::Linear, 80, podAside, {20.0f, 8.0f, 20.0f});
    Say(5);
    EV_Wait(35);
}

// Beats 30 to 43: Graxol calls Q-702, which rises up the lift's shaft.
void Q702Rises() {
    Place(Q702(), {kShaft.x, kLiftLow, kShaft.z}, 0x8000);
    // A floor for Q-702 at the height he was just placed at; it is given back before he is moved
    // elsewhere.
    Ev001A.firstLift = EV_AttachDynamicCollision(Q702(), kLiftLow);
    EV_Wait(70);
    PodPlays(1, 1.0f, kOnce, 3);
    EV_CameraMoveA(EventCurve::Cosine, 20, kPodSpot.x - 10.0f, kPodSpot.y + 10.0f, kPodSpot.z + 30.0f);
    Say(6);
    Zib(ZibexEvMotion(kZ1), 1.0f, kLoop, 8);
    EV_WaitVoiceEnd();
    FreeTaskRef(Ev001A.gem);
    // Full black covers the cut from the pod to the shaft; the step stays 0 through the 50 frames
    // that follow.
    Ev001A.secondFade = EV_CreateScreenFade(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Shot(EventCurve::Linear, 0, At(Q702(), kShaft), {0.0f, 6.0f, -20.0f});
    Lens(kDegrees40);
    EV_MsgClose();
    EV_Wait(50);
    // Two frames at -0.1 bring the black from 1.0 to about 0.8, and the step of 0 holds it there,
    // so the shaft stays dim while he answers. A later step of -1.0 clears the rest at once.
    FadeStep(Ev001A.secondFade, -0.1f);
    PlayEventSoundOneShot(kRises, 0, 0, 0);
    EV_Wait(2);
    FadeStep(Ev001A.secondFade, 0.0f);
    EV_Wait(38);
    Say(7);
    EV_Wait(60);
    EV_MsgClose();
    if (Ev001A.firstLift) FreeTaskRef(Ev001A.firstLift);
    // Out of the way at the far end until the rise starts 37 frames later.
    Place(Q702(), kQ702Far, 0x8000);
    EventFlags[kEv001ADeckStateFlag] = 3;
    Rob(Q702Action(kQ702Idle), 0.5f, kLoop, 0);
    Shot(EventCurve::Linear, 0, kShaft, {30.0f, 20.0f, 30.0f});
    FadeStep(Ev001A.secondFade, -1.0f);
    Lens(kDegrees69);
    EV_Wait(37);
    // Rises 15 in 66 frames, matched by the waits of 5, 35 and 26 below. The move is then cleared
    // and the exact top set, so the new floor is attached at the right height.
    EV_SetMoveObj(Q702(), kShaft.x, kDeck, kShaft.z, kShaft.x, kLiftTop, kShaft.z, 66);
    EV_Wait(5);
    Shot(EventCurve::Linear, 0, kShaft, {-30.0f, 10.0f, -20.0f});
    EV_Wait(35);
    Shot(EventCurve::Linear, 0, kShaft, {0.0f, -4.0f, -30.0f});
    EV_Wait(26);
    EV_ClearMoveObj(Q702());
    EV_SetPosition(Q702(), kShaft.x, kLiftTop, kShaft.z);
    Ev001A.secondLift = EV_AttachDynamicCollision(Q702(), kLiftTop);
    // Sunk 200 under the deck to take it out of view; the clean-up frees it.
    if (Ev001A.hand) EV_SetPosition(Ev001A.hand, kPodSpot.x, kDeck - 200.0f, kPodSpot.z);
    Place(Zibex(), {kShaft.x - 10.0f, kDeck, kShaft.z - 80.0f}, 0);
    Place(Torvy(), {kShaft.x + 10.0f, kDeck, kShaft.z - 80.0f}, 0);
    for (Task* t : {Zibex(), Torvy(), Ryn()}) EV_LookOff(t);
    EV_TurnTo(Ryn(), 0, 0x0300, 0);
    EV_TurnHoverPod(0, 0x3400, 0, 10, 0);
    EV_Wait(50);
    EV_CameraMoveA(EventCurve::Linear, 30, kShaft.x - 25.0f, kDeck + 12.0f, kShaft.z - 25.0f);
    Fresh(Q702());
    Rob(Q702Action(kQ702Steps), 1.0f, kOnce, 0);
    // The floor is released before he steps forward off the lift.
    if (Ev001A.secondLift) FreeTaskRef(Ev001A.secondLift);
    // Ends at z = 3448 - 33 = 3415, the same x and z as the scene's end point, where he is placed
    // again for the close shot.
    EV_SetMoveObj(Q702(), kShaft.x, kLiftTop, kShaft.z, kShaft.x, kLiftTop + 14.0f, kShaft.z - 33.0f, 25);
    EV_Wait(85);
    Fresh(Q702());
    EV_Wait(75);
    Place(Q702(), {kEv001AEndX, kDeck - 1.0f, kEv001AEndZ}, 0x8000);
    Shot(EventCurve::Linear, 0, {kEv001AEndX, kDeck + 8.0f, kEv001AEndZ}, {0.0f, 2.0f, -18.0f});
    EV_CameraPerspective(EventCurve::Linear, 1, kDegrees47);
    EV_CameraMoveA(EventCurve::Linear, 100, kEv001AEndX, kDeck + 10.0f, kEv001AEndZ - 26.0f);
    EV_Wait(110);
}

// Beats 44 to 54: Graxol's orders, Q-702's answer, the pod flying off.
void TheOrders() {
    // Midway between Zibex and Torvy, who stand 10 to either side of the shaft's x, and 8 above
    // the deck.
    const Vec3 three = {kShaft.x, kDeck + 8.0f, kShaft.z - 80.0f};
    Shot(EventCurve::Linear, 0, three, {0.0f, 6.0f, -30.0f});
    Say(8);
    Shot(EventCurve::Linear, 130, three, {5.0f, 8.0f, -36.0f});
    EV_Wait(1);
    EV_WaitVoiceEnd();
    Say(9);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Shot(EventCurve::Linear, 0, At(Q702(), kShaft), {0.0f, 10.0f, 30.0f});
    Fresh(Q702());
    Rob(Q702Action(kQ702Turns), 1.0f, kLoop, 0);
    Say(10);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Lens(kDegrees55);
    // Works out to (-145, 1599, 3430). The heads turn to this fixed point and do not track the
    // pod, which reaches it in 70 frames, within the wait of 72.
    const Vec3 next = {kPodSpot.x - 100.0f, kPodSpot.y + 60.0f, kPodSpot.z + 120.0f};
    Shot(EventCurve::Linear, 0, three, {20.0f, 4.0f, -20.0f});
    EV_CameraMoveB(EventCurve::Cosine, 80, 0xF000, 0x6000, 0);
    Say(11);
    for (Task* t : {Zibex(), Torvy(), Ryn()}) EV_LookAtPos(t, next.x, next.y, next.z);
    EV_MoveTurnHoverPod(next.x, next.y, next.z, 0, 0x8200, 0, 70, 1);
    Zib(ZibexEvMotion(kZ1), 1.0f, kLoop, 8);
    EV_Wait(72);
    EV_MsgClose();
    StartEventSound(2, kJets, kSoundFrames);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    EV_Wait(1);
    EV_MoveHoverPod(next.x - 300.0f, next.y + 200.0f, next.z + 350.0f, 80);
    EV_Wait(37);
    SetEventSoundParamA(2, -80, 35);
    for (Task* t : {Zibex(), Torvy(), Ryn()}) EV_LookOff(t);
    Zib(ZibexEvMotion(kZ2), 1.0f, kLoop, 16);
    EV_CameraMoveB(EventCurve::Linear, 60, 0xF400, 0x5000, 0);
    EV_Wait(70);
    StopEventSound(2);
    Shot(EventCurve::Linear, 0, At(Q702(), kShaft), {15.0f, 8.0f, 20.0f});
    Shot(EventCurve::Linear, 70, At(Q702(), kShaft), {12.0f, 8.0f, 16.0f});
    EV_Wait(20);
    // Played once, then led into the idle loop by the entry queued behind it; clearing the queue
    // between the two would drop the stance.
    Rob(Q702Action(kQ702Stands), 0.7f, kOnce, 16);
    Rob(Q702Action(kQ702Idle), 1.0f, kLoop, 16);
    EV_Wait(70);
    Shot(EventCurve::Linear, 0, three, {-20.0f, 6.0f, -25.0f});
    Shot(EventCurve::Linear, 80, three, {-24.0f, 8.0f, -30.0f});
    EV_Wait(100);
    EV_LookOff(Zibex());
}

void CleanUp() {
    // Running moves are stopped first, so none of them can write over the positions set below.
    EV_ClearMoveObjAll();
    EV_CameraOff();
    EV_EnableControl();
    FreeTaskRef(Ev001A.secondLift);
    FreeTaskRef(Ev001A.firstLift);
    // Absolute values, because the scene may be skipped at a point where Zibex is anywhere on the
    // deck or still under it.
    EV_SetPosition(Zibex(), kEv001AEndX, kEv001AEndY, kEv001AEndZ);
    EV_SetAngle(Zibex(), 0, kEv001AEndFacing, 0);
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv001ATorvySlot);
    EV_RemovePlayer(kEv001AQ702Slot);
    EV_RemovePlayer(kEv001ARynSlot);
    FreeTaskRef(Ev001A.bird);
    FreeTaskRef(Ev001A.gem);
    FreeTaskRef(Ev001A.hand);
    EV_FreeHoverPod();
    FreeTaskRef(Ev001A.secondFade);
    FreeTaskRef(Ev001A.firstFade);
    // Also ends a looping sound whose own stop was not reached.
    FreeEventSoundSlots();
    EventFlags[kEv001ADeckStateFlag] = 2;
    EventFlags[kEv001ADeckFlag] = 1;
}

} // namespace

// Play stays in this call for the whole scene, as the beats wait inside it, and their order
// matters: later ones use actors and refs the earlier ones made. It does not clean up after
// itself; that is a call of its own, and other modes do nothing.
void Ev001AMain(int32_t mode) {
    if (mode == EventMode::Play) {
        Setting();
        TheArrival();
        TheHand();
        TheGem();
        Q702Rises();
        TheOrders();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev001AHeader = {Ev001AMain, Packs};

void BindEv001A() {
    // The texture lists are fetched anew on each call, while the gem's motion is built once and
    // kept.
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    GemTexlist = ProgramTexlist("GEM_SKY");
    Q702Texlist = CharacterMainTable[Character::Q702].texlist;
    // The scene's packs in their order, those the program knows.
    FillBirdScenePacks(Packs, {"EV_GRAXMOBLE0", "VER2_WING", "MGHAND", "FENNO", "Q702", "RYN", "GEM_SKY"});
    if (gemMotion == nullptr)
        gemMotion = stand_in::Held(stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 1.5f, 0.0f}, 1.5f), 0), 32);
}

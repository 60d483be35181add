// Graxol takes the gem from Ryn's bird on the fortress's deck.
#include "events/scripts/torvy/ev004B.h"

#include <array>
#include <cstddef>

#include "characters/frame/character_frame.h"
#include "characters/q702/q702.h"
#include "characters/ryn/ryn.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_trace.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/event_props.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/small_props.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/ev0012.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a cutscene as one long script. In Play mode Ev004BMain clears the shared work, sets the
// stage and runs five beat functions in a fixed order, each giving orders to actors, camera and
// sound and then letting frames pass with EV_Wait. Bird, hand, gem and floor are kept in Ev004B,
// so that the separate CleanUp mode can free them from wherever the play was left. Players are
// looked up by slot at each use instead. BindEv004B has to come first, as it fills the texture
// lists, the gem's motion and the packs the header points to.
Ev004BWork Ev004B;

constexpr EventMessageTable<13> Ev004BLines = EnglishInEverySlot<13>({
    "\x07" "Zibex! Torvy!",                            // 0 Ryn, voice 768
    "\x07" "Too late, as usual!",                      // 1 Graxol, voice 769
    "\x07" "No! My bird!",                             // 2 Ryn, voice 770
    "\x07" "That's a gem!",                            // 3 never shown
    "\x07" "That's a gem!",                            // 4 Torvy, voice 771
    "\x07" "I don't believe it...",                    // 5 Ryn, voice 772
    "\x07" "Off with you all!\nThe gem is all I need.", // 6 Graxol, voice 773
    "\x07" "Q-702!",                                   // 7 Graxol, voice 774
    "\x07" "Your orders, master?",                     // 8 Q-702, voice 775
    "\x07" "Get rid of these pests!",                  // 9 Graxol, voice 776
    "\x07" "Give them all\nyou've got!",               // 10 Graxol, voice 777
    "\x07" "Yes, master Graxol.",                      // 11 Q-702, voice 778
    "\x07" "I'll leave the rest\nto you!",             // 12 Graxol, voice 779
});
static_assert(Ev004BLines.AllCentred());

namespace {

// Runs of steps: how many, the buttons, the stick's angle and its tilt.
struct Run {
    // One entry stands for this many equal steps. The counts in kRuns must add up to 111, the size
    // of the array that JumpAndRun fills.
    int frames;
    uint8_t buttons;
    uint16_t direction;
    uint8_t tilt;
};
// Button value 4 is held for eight steps, indexes 3 to 10 (1+1+1+2+3). The stick is at full tilt
// from index 4 to index 44, and the last 53 steps are neutral.
constexpr Run kRuns[] = {{2, 0, 0, 0},        {1, 0, 0xC000, 119}, {1, 4, 0xBD00, 0},  {1, 4, 0xBF00, 255},
                         {1, 4, 0xC000, 255}, {2, 4, 0xC100, 255}, {3, 4, 0xC000, 255}, {8, 0, 0xC000, 255},
                         {26, 0, 0xC100, 255}, {1, 0, 0xC200, 0},  {6, 0, 0xC300, 1},   {4, 0, 0xC200, 0},
                         {1, 0, 0xBC00, 0},   {1, 0, 0xBB00, 0},   {53, 0, 0, 0}};
// Unrolls the runs into one record per step, at compile time. A total above 111 would write past
// the array, which a constant expression may not do, so the build would fail; a smaller total
// would compile and leave the last records zeroed.
constexpr std::array<PadInputRecord, 111> JumpAndRun() {
    std::array<PadInputRecord, 111> r{};
    std::size_t k = 0;
    for (const Run& run : kRuns)
        for (int i = 0; i < run.frames; ++i) r[k++] = PadStep(run.buttons, run.direction, run.tilt);
    return r;
}
constexpr auto kSteps = JumpAndRun();

} // namespace

// Points into kSteps, which has static storage, so the list stays valid for as long as a thread
// reads it.
const PadInputList Ev004BJumpAndRun = {kSteps.data(), static_cast<uint32_t>(kSteps.size())};

namespace {

constexpr int32_t kSoundSet = 90, kSoundSlots = 5, kMusic = 31, kSoundFrames = 1800;
constexpr int32_t kHandHum = 1333, kSnatch = 1335, kGasp = 1338, kCall = 1336, kJets = 1337;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Library entries: Torvy's run; Zibex's stand, run and wait; Ryn's stance
// holding the bird; Q-702's turn, stance, idle and step up.
constexpr int32_t kTorvyRuns = 48, kZibexStands = 1, kZibexRuns = 6, kZibexWaits = 123, kRynHolds = 69;
constexpr int32_t kQ702Turns = 0, kQ702Stands = 1, kQ702Idle = 2, kQ702Steps = 15;
// Event records: Torvy's A (30 frames), Zibex's A (15), Ryn's A (5), C (33)
// and B (60).
constexpr int32_t kTorvyA = 14, kZibexA = 55, kRynA = 20, kRynC = 21, kRynB = 22;
// The pod's motions A-E (32, 60, 32, 40 and 33 frames) among its records.
constexpr int kPodMotions[5] = {8, 9, 10, 11, 12};
// Angles in units of 65536 to the full turn, rounded from the degrees in the name: 70 * 65536 /
// 360 = 12743.1, kept as 12743, and 85 gives 15473.8, kept as 15474.
constexpr int32_t kLens70 = 12743, kLens85 = 15474, kLens40 = 7282, kLens69 = 12561, kLens60 = 10923;
constexpr int32_t kLens50 = 9102, kLens47 = 8556, kLens55 = 10012;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
// Shared by Ryn's creation, the bird's first place and the start of her stagger in TheHand, so
// these three stay together if the point is moved.
constexpr Vec3 kRynAt = {-15.0f, 1525.7f, 3245.5f};
constexpr Vec3 kPodLook = {39.0f, 1561.7f, 3226.2f};
// TheHand puts the bird here and TheGem starts its flight from the same point, so it doesn't jump
// between the two beats.
constexpr Vec3 kBirdByPod = {42.6f, 1536.0f, 3227.0f};

TexPackTableEntry Packs[8];
// These stay null until BindEv004B has run; the scene queues motions with whatever they hold at
// that moment.
TexList* PodTexlist = nullptr;
TexList* GemTexlist = nullptr;
TexList* Q702Texlist = nullptr;
const Action* GemMotion = nullptr;

Task* Torvy() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv004BZibexSlot); }
Task* Q702() { return EV_GetPlayer(kEv004BQ702Slot); }
Task* Ryn() { return EV_GetPlayer(kEv004BRynSlot); }
Task* Pod() { return EV_GetHoverPod(); }

// Looked up anew at each call, since the entry can be had only while the data modules are loaded;
// before that the result is null, and the callers pass it on unchecked.
const Action* Q702Action(int32_t entry) {
    return AreDataModulesLoaded() ? BoundExport<Action>(DataModule::Chr, "___Q702_ACTIONS", entry) : nullptr;
}
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) { ZibexPlays(Zibex(), a, speed, mode, blend); }
void Rob(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Q702(), a, Q702Texlist, speed, mode, blend);
}
void RynPlays(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), a, ryn_scene::RynTexlist(), speed, mode, blend);
}
// Takes the action and the texture list from the same model index, which keeps the two matched
// when the bird changes model. The motion loops, so callers clear the queue first when they want a
// change at once.
void BirdPlays(int model, float speed, uint8_t blend) {
    EV_QueueAction(Ev004B.bird, Ev0012BirdAction(model), Ev0012BirdTexlist(model), speed, kLoop, blend);
}
// Both steps count from one. For p = 3 the table gives record 10, which is motions[9]. p has to be
// 1 to 5, as nothing checks it, and without a motion table a null action is queued.
void PodPlays(int p, float speed, uint8_t mode, uint8_t blend) {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    EV_QueueAction(Pod(), motions ? motions[kPodMotions[p - 1] - 1].action : nullptr, PodTexlist, speed, mode, blend);
}
void Place(Task* t, Vec3 at, int32_t facing) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, 0, facing, 0);
}
void Say(int line) {
    EV_PlayVoiceAfter(768 + (line < 3 ? line : line - 1));
    EV_MsgShow(Ev004BLines.Line(static_cast<std::size_t>(line)));
}
// A line said through to its voice's end.
void SayThrough(int line) {
    Say(line);
    EV_Wait(1);
    EV_WaitVoiceEnd();
}
void Lens(uint8_t curve, int32_t frames, int32_t angle) { EV_CameraPerspective(curve, frames, angle); }
void LooksAt(Task* t, Vec3 p) { EV_LookAlong(t, p.x, p.y, p.z); }

void Setting() {
    // Torvy is stopped before anything else is set up, so that he doesn't walk about while the
    // stage is laid.
    EV_StopPlayer(0);
    StartTorvyScene(kSoundSet, kSoundSlots);
    SetMusic(kMusic);
    EventFlags[kEv004BLiftFlag] = 1;
    // The deck's state goes from 2 here to 3 in UpOntoTheDeck, and CleanUp puts it back to 2.
    EventFlags[kEv004BDeckStateFlag] = 2;
    // The gem is made far from the deck and waits there until TheGem sets it down by the pod.
    // Having it from the start means that beat needs only a change of position.
    EV_CreateEffect(Ev004B.gem.Into(), -547.3f, -0.5f, 973.9f, 0, 0, 0);
    EV_SetGroundFlags(Ev004B.gem, 0);
    EV_CreateHoverPod(22.8f, 1535.0f, 3231.6f, 0, 0x0900, 0);
    Lens(Ease, 1, kLens70);
    Place(Torvy(), {-4.2f, 1495.0f, 3444.8f}, 0x8000);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kTorvyA), 1.0f, kLoop, 0);
    // Zibex's place is written as an offset from Torvy's, so a change to Torvy's start has to be
    // made in these numbers too.
    EV_CreatePlayer(kEv004BZibexSlot, ZibexMain, -4.2f + 8.0f, 1495.0f - 4.0f, 3444.8f + 8.0f, 0, 0x8000, 0);
    // The new player gets a frame to run before its first motion is queued; the same is done below
    // for Ryn and Q-702.
    EV_Wait(1);
    Zib(ZibexLibraryAction(kZibexWaits), 1.0f, kLoop, 0);
    EV_CreatePlayer(kEv004BRynSlot, RynMain, kRynAt.x, kRynAt.y, kRynAt.z, 0, 0x4FE0, 0);
    EV_CreatePlayer(kEv004BQ702Slot, Q702Main, -254.8f, 1525.7f, 3754.6f, 0, 0x8000, 0);
    EV_Wait(1);
    Rob(Q702Action(kQ702Turns), 0.1f, kLoop, 0);
    Ev004B.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev004B.bird, SceneMade::Named, nullptr, "bird");
    EV_SetAngle(Ev004B.bird, 0, 0x8000, 0);
    EV_SetGroundFlags(Ev004B.bird, 0);
    Place(Ev004B.bird, kRynAt, 0x2E1C);
    BirdPlays(1, 1.0f, 16);
    RynPlays(RynEvMotion(kRynA), 1.0f, kLoop, 16);
    EV_SetHoverPodMode(HoverPodMode::Hover);
    EV_SetPosition(Zibex(), -20.0f, 1525.0f, 3466.0f);
    EV_SetAngle(Torvy(), 0, 0x7800, 0);
}

// Beats 1-8: up onto the deck and the run to Ryn.
void UpOntoTheDeck() {
    EventShot(Lin, 0, 1.5f, 1578.7f, 3399.9f, 0x0C00, 0x8100, 0x0100);
    // This move is given 200 frames, but the next camera order comes after 68 + 57 = 125, so the
    // camera is still on its way then. Changing either wait changes where it has got to.
    EV_CameraMoveA(Lin, 200, 1.1f, 1556.6f, 3406.6f);
    EventFlags[kEv004BDeckStateFlag] = 3;
    EV_Wait(68);
    EV_SetPosition(Torvy(), 0.0f, 1528.7f, 3443.8f);
    EV_Wait(57);
    EV_CameraMoveA(Lin, 100, 0.8f, 1539.4f, 3411.8f);
    EV_Wait(60);
    EventShot(Lin, 0, 45.1f, 1564.8f, 3467.6f, 0xF600, 0x0C00, 0xFD00);
    EV_CameraMoveA(Ease, 60, 10.5f, 1567.3f, 3477.1f);
    EV_Wait(56);
    EV_ClearMotionQueue(Torvy());
    // From here Torvy moves by the recorded pad steps instead of by orders. The script doesn't
    // wait for the list to end: after 50 frames it places him itself and queues his run.
    EV_StartThread(0, &Ev004BJumpAndRun);
    EventShot(Lin, 90, -7.4f, 1579.8f, 3476.8f, 0xEC00, 0xF900, 0xFC00);
    EV_Wait(50);
    EV_SetPosition(Torvy(), -0.5f, 1526.0f, 3411.0f);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyLibraryAction(kTorvyRuns), 2.5f, kLoop, 8);
    // Zibex starts 10 units from Torvy in both x and z, and the two targets below keep that
    // offset, so they don't end up in one spot.
    EV_SetPosition(Zibex(), 9.5f, 1526.0f, 3421.0f);
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexRuns), 2.7f, kLoop, 8);
    Lens(Ease, 1, kLens85);
    EV_Wait(1);
    EventShot(Lin, 0, -5.4f, 1537.0f, 3423.7f, 0xF390, 0xFAE0, 0x0100);
    EV_CameraFollowTask(Torvy());
    EV_MoveToPointEx(Torvy(), -2.0f, 1526.0f, 3344.6f, 1.7f, 1.9f);
    EV_MoveToPointEx(Zibex(), 8.0f, 1526.0f, 3354.6f, 1.5f, 1.9f);
    Lens(Lin, 23, kLens70);
    EV_Wait(25);
    // The follow is dropped before the cut to Ryn; left on, it would keep tying the camera to
    // Torvy.
    EV_CameraFollowOff();
    EventShot(Lin, 38, -24.8f, 1526.2f, 3268.1f, 0x0A00, 0xE450, 0);
    Lens(Lin, 38, kLens40);
    EV_TurnTo(Ryn(), 0x03D9, 0x3DFD, 0);
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 4.0f, 0.0f);
    SetFaceFor(Ryn(), "CD", "DF");
    SayThrough(0);
    EV_MsgClose();
    EV_ClearFaceAnim(Ryn());
}

// Beats 9-14: Graxol's hand snatches the bird.
void TheHand() {
    EV_SetHoverPodMode(HoverPodMode::Still);
    EventShot(Lin, 0, 14.5f, 1548.2f, 3233.2f, 0xF900, 0xC800, 0);
    Lens(Ease, 1, kLens69);
    // Not waited for: the voice runs on under the pod's motions, and the message is closed further
    // down, once the hand is on its way.
    Say(1);
    PodPlays(1, 2.0f, kOnce, 5);
    // Motion 1 plays once and has to finish before motion 2 is queued as the loop.
    EV_WaitMotionQueueEnd(Pod());
    PodPlays(2, 1.0f, kLoop, 8);
    EV_Wait(30);
    EV_LookOff(Ryn());
    LooksAt(Ryn(), kPodLook);
    EV_TurnTo(Ryn(), 0x03D9, 0x3DFD, 0);
    EV_SetAngle(Ev004B.bird, 0, 0x4FE1, 0);
    EV_CameraFollowOff();
    EV_SetPosition(Torvy(), -8.5f, 1526.0f, 3336.6f);
    EV_ClearMotionQueue(Torvy());
    EV_SetHoverPodMode(HoverPodMode::Hover);
    Ev004B.hand = EV_CreateGrabHand(-27.6f, 1558.2f, 3221.0f, 0, 0, 0xC000);
    EV_SetGrabHandParams(Ev004B.hand, 0x0900, 0x0600);
    EV_Wait(1);
    // A shot of 0 frames sets the starting view and the timed one after it glides away from there.
    // Without the first, the glide would start from wherever the camera last was.
    EventShot(Lin, 0, 36.3f, 1557.0f, 3247.7f, 0xE79D, 0x3047, 0xFF00);
    EventShot(Ease, 58, 47.5f, 1526.6f, 3251.0f, 0x0A9D, 0x3047, 0xFE00);
    Lens(Ease, 58, kLens60);
    EV_MsgClose();
    StartEventSound(0, kHandHum, kSoundFrames);
    // The hand takes 30 frames to reach Ryn, which the waits of 20 and 10 below add up to. Its
    // mode goes to 1 at frame 20 and to 2 on arrival, so a change to the 30 has to be carried into
    // both waits.
    EV_SetMoveObjRot(Ev004B.hand, -27.0f, 1558.2f, 3221.0f, -4.5f, 1525.0f, 3242.5f, 0, 0, 0xC000, 0xF000, 0, 0xDB00, 30);
    EV_Wait(20);
    EV_SetTaskModeIfIdle(Ev004B.hand, 1);
    EV_ClearMotionQueue(Ryn());
    RynPlays(RynEvMotion(kRynB), 2.0f, kLoop, 0);
    EV_SetMoveObj(Ryn(), kRynAt.x, kRynAt.y, kRynAt.z, -20.0f, 1525.7f, 3249.0f, 20);
    // From here the bird is tied to Ryn at no offset, so it goes with her as she is pulled along,
    // until its move is cleared below.
    EV_SetMoveObjFollow(Ev004B.bird, 0.0f, 0.0f, 0.0f, 10, Ryn());
    EV_Wait(10);
    EV_CameraMoveA(Lin, 90, 45.7f, 1526.8f, 3255.6f);
    EV_SetTaskModeIfIdle(Ev004B.hand, 2);
    // Queued back to back: the first plays once and the looping stance takes over when it is done.
    RynPlays(RynEvMotion(kRynC), 1.0f, kOnce, 2);
    RynPlays(ryn_scene::RynLibraryAction(kRynHolds), 1.0f, kLoop, 8);
    EV_SetFaceAnim(Ryn(), "F");
    Say(2);
    // The follow has to end before the bird is placed, or it would draw the bird back to Ryn.
    EV_ClearMoveObj(Ev004B.bird);
    EV_SetPosition(Ev004B.bird, kBirdByPod.x, kBirdByPod.y, kBirdByPod.z);
    // Starts at the very point where the first move ended. The way back takes 28 frames, well
    // within the 50 waited next.
    EV_SetMoveObjRot(Ev004B.hand, -4.5f, 1525.0f, 3242.5f, 8.0f, 1563.0f, 3221.0f, 0xF000, 0, 0xDB00, 0xF000, 0, 0xDB00,
                     28);
    EV_Wait(50);
    StopEventSound(0);
    EV_MsgClose();
    EV_TurnTo(Zibex(), 0, 0x2E00, 0);
    EV_LookOff(Zibex());
    LooksAt(Zibex(), kPodLook);
    EV_LookOff(Ryn());
    EV_SetPosition(Torvy(), -5.0f, 1526.0f, 3304.8f);
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kTorvyA), 1.0f, kLoop, 0);
    EV_Wait(24);
}

// Beats 15-22: the bird gets free and a gem is left by the pod.
void TheGem() {
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(3);
    EV_ClearMotionQueue(Ev004B.bird);
    BirdPlays(0, 1.0f, 3);
    EV_ClearMotionQueue(Pod());
    PodPlays(3, 1.0f, kLoop, 0);
    EV_Wait(3);
    EV_MoveHoverPodNoBob(58.8f, 1535.0f, 3230.1f, 1);
    Lens(Lin, 1, kLens70);
    EventShot(Lin, 0, -34.6f, 1564.1f, 3256.9f, 0xEA9D, 0xCA47, 0xFE00);
    Place(Ryn(), {-12.6f, 1526.0f, 3233.0f}, 0x4000);
    Place(Torvy(), {3.4f, 1526.4f, 3240.6f}, 0x498D);
    Place(Zibex(), {-6.3f, 1525.7f, 3258.2f}, 0x4400);
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 8);
    EV_Wait(2);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(20);
    PlayEventSoundOneShot(kSnatch, 0, 0, 0);
    EV_ClearMotionQueue(Pod());
    PodPlays(4, 1.0f, kOnce, 0);
    EV_SetMoveObj(Ev004B.bird, kBirdByPod.x, kBirdByPod.y, kBirdByPod.z, -12.9f, 1555.8f, 3227.0f, 60);
    // The gem is put down just as the bird starts to leave, so it seems to have been dropped
    // there.
    EV_SetPosition(Ev004B.gem, 44.5f, 1527.5f, 3224.0f);
    EV_Wait(18);
    // Cuts off the bird's 60-frame move after 18 frames. The new move below has its own start,
    // higher up, and takes 250 frames, so the bird flies on behind the talk.
    EV_ClearMoveObjAll();
    EV_Wait(1);
    EV_SetAngle(Ev004B.bird, 0x0A00, 0xBF00, 0);
    EV_ClearMotionQueue(Ev004B.bird);
    BirdPlays(1, 1.0f, 0);
    EV_SetMoveObj(Ev004B.bird, 61.1f, 1580.0f, 3203.0f, -30.6f, 1537.0f, 3233.0f, 250);
    EV_Wait(1);
    // The pod's place from the one-frame move above, raised by 10, so that they look at its upper
    // part and not at its base.
    const Vec3 pod = {58.8f, 1545.0f, 3230.1f};
    LooksAt(Zibex(), pod);
    LooksAt(Ryn(), pod);
    Lens(Ease, 1, kLens50);
    EV_ClearMotionQueue(Pod());
    PodPlays(5, 0.2f, kLoop, 0);
    EV_ClearMotionQueue(Ev004B.gem);
    EV_QueueAction(Ev004B.gem, GemMotion, GemTexlist, 0.2f, kLoop, 0);
    EventShot(Lin, 0, 73.5f, 1566.1f, 3216.6f, 0xE7A0, 0x5450, 0);
    EV_CameraMoveA(Lin, 90, 67.0f, 1561.0f, 3220.1f);
    EV_SetFaceAnim(Torvy(), "F");
    SayThrough(4);
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    EV_ClearMotionQueue(Pod());
    PodPlays(5, 0.4f, kLoop, 0);
    Lens(Lin, 60, kLens70);
    EventShot(Lin, 0, -17.9f, 1533.3f, 3247.6f, 0x039D, 0xD647, 0xFE00);
    EventShot(Lin, 110, -1.5f, 1528.0f, 3254.6f, 0x0E9D, 0xE347, 0x0500);
    EV_SetFaceAnim(Ryn(), "IJ");
    PlayEventSoundOneShot(kGasp, 0, 0, 0);
    SayThrough(5);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_Wait(20);
    EventShot(Lin, 0, 50.8f, 1545.0f, 3228.0f, 0x1B00, 0xBB00, 0);
    EventShot(Lin, 80, 52.2f, 1545.0f, 3234.0f, 0x1B00, 0xD000, 0);
    SayThrough(6);
    EV_Wait(1);
}

// Beats 23-32: Graxol keeps the gem and calls up Q-702.
void Q702Rises() {
    // Gives Q-702 something to stand on while he waits in the shaft. It is freed just before his
    // timed move, which then carries him up.
    Ev004B.floor = EV_AttachDynamicCollision(Q702(), 1540.0f);
    EV_Wait(1);
    EV_SetPosition(Q702(), 0.0f, 1556.0f, 3459.0f);
    EV_ClearMotionQueue(Pod());
    PodPlays(1, 0.4f, kOnce, 6);
    EV_CameraMoveA(Ease, 20, 55.6f, 1547.1f, 3231.0f);
    SayThrough(7);
    // Graxol has the gem now, so it leaves the scene. CleanUp frees the same reference again, for
    // a scene that ends before this beat.
    FreeTaskRef(Ev004B.gem);
    EV_MsgClose();
    EV_Wait(10);
    EventShot(Lin, 0, -0.4f, 1555.9f, 3449.5f, 0x1200, 0x8400, 0);
    PlayEventSoundOneShot(kCall, 0, 0, 0);
    SayThrough(8);
    EV_MsgClose();
    EventShot(Lin, 0, 21.5f, 1525.5f, 3417.8f, 0x1C00, 0x6300, 0);
    EV_Wait(26);
    // Some 105 units below the deck, where the hand is out of the way until CleanUp frees it.
    EV_SetPosition(Ev004B.hand, -34.0f, 1420.0f, 3255.0f);
    Place(Torvy(), {-1.0f, 1526.0f, 3275.9f}, 0);
    Place(Zibex(), {10.3f, 1526.0f, 3256.8f}, 0);
    EV_LookOff(Torvy());
    EV_LookOff(Zibex());
    EV_LookOff(Ryn());
    EV_TurnTo(Ryn(), 0, 0x0300, 0);
    EV_TurnHoverPod(0, 0x3400, 0, 10, 0);
    EV_CameraMoveA(Lin, 30, 12.4f, 1525.5f, 3410.0f);
    EV_ClearMotionQueue(Q702());
    Rob(Q702Action(kQ702Steps), 1.0f, kOnce, 0);
    FreeTaskRef(Ev004B.floor);
    // The move takes 25 frames and the first wait matches it; the next two let the shot run on
    // before he is set down on the deck.
    EV_SetMoveObj(Q702(), 0.0f, 1546.0f, 3459.0f, 0.0f, 1560.0f, 3426.0f, 25);
    EV_Wait(25);
    EV_Wait(60);
    EV_ClearMotionQueue(Q702());
    EV_Wait(75);
    EV_SetPosition(Q702(), 0.0f, 1524.0f, 3415.0f);
    EventShot(Lin, 0, -1.0f, 1539.4f, 3431.0f, 0x0400, 0, 0);
    Lens(Lin, 1, kLens47);
    EV_CameraMoveA(Lin, 100, -1.0f, 1528.5f, 3431.1f);
    EV_Wait(110);
    EventShot(Lin, 0, -2.7f, 1550.3f, 3246.8f, 0xF380, 0x8000, 0);
    SayThrough(9);
    EventShot(Lin, 130, -1.4f, 1535.4f, 3259.6f, 0xFD80, 0x7F00, 0);
    EV_Wait(1);
    SayThrough(10);
    EV_MsgClose();
    EV_Wait(1);
    EventShot(Lin, 0, 0.0f, 1550.2f, 3398.0f, 0xEA92, 0x7FD6, 0);
    EV_ClearMotionQueue(Q702());
    Rob(Q702Action(kQ702Turns), 1.0f, kLoop, 0);
    SayThrough(11);
    EV_MsgClose();
    Lens(Ease, 1, kLens55);
    EventShot(Lin, 0, -9.4f, 1532.8f, 3298.7f, 0xF992, 0xF0D6, 0);
    EV_WaitVoiceEnd();
    EV_Wait(10);
    SayThrough(12);
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

// Beats 33-39: Graxol flies off and Q-702 squares up to the three.
void GraxolFliesOff() {
    const Vec3 off = {90.0f, 1567.7f, 3270.0f};
    EV_CameraMoveB(Ease, 80, 0x0392, 0xDED6, 0);
    LooksAt(Torvy(), off);
    LooksAt(Zibex(), off);
    LooksAt(Ryn(), off);
    EV_MoveTurnHoverPod(94.5f, 1561.6f, 3267.0f, 0, 0x8200, 0, 70, 1);
    // Two frames more than the pod's 70-frame turn, so that it has finished before the jets start.
    EV_Wait(72);
    EV_MsgClose();
    StartEventSound(1, kJets, kSoundFrames);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    EV_Wait(1);
    EV_MoveHoverPod(126.0f, 1533.0f, 2759.9f, 80);
    EV_Wait(37);
    SetEventSoundParamA(1, -80, 35);
    EV_LookOff(Torvy());
    EV_LookOff(Zibex());
    EV_LookOff(Ryn());
    Zib(ZibexEvMotion(kZibexA), 1.0f, kLoop, 16);
    TorvyPlays(TorvyEvMotion(kTorvyA), 1.0f, kLoop, 16);
    EventShot(Lin, 60, -9.4f, 1532.8f, 3298.7f, 0x0392, 0xEED6, 0xFC00);
    EV_Wait(70);
    // The flight takes 80 frames and the waits since it began add up to 37 + 70 = 107, so the jets
    // are heard until after the pod has arrived.
    StopEventSound(1);
    EventShot(Lin, 0, 14.4f, 1531.0f, 3380.4f, 0x0992, 0x61D6, 0);
    EventShot(Lin, 70, 25.0f, 1529.1f, 3393.2f, 0x0992, 0x5BD6, 0);
    EV_Wait(20);
    Rob(Q702Action(kQ702Stands), 0.7f, kOnce, 16);
    Rob(Q702Action(kQ702Idle), 1.0f, kLoop, 16);
    EV_Wait(70);
    EventShot(Lin, 0, 6.4f, 1528.0f, 3284.7f, 0x0792, 0x26D6, 0);
    EventShot(Lin, 80, 11.6f, 1527.7f, 3280.5f, 0x0792, 0x30D6, 0);
    EV_Wait(100);
    EV_LookOff(Torvy());
    EV_Wait(10);
}

// Has to work from any point of the play, so it frees things the beats may have freed already or
// never made. Moves are dropped and the floor under Q-702 is freed before the players go. Torvy is
// put at the fixed end point, which makes a skipped scene end like a played one, and control is
// handed back last.
void CleanUp() {
    EventFlags[kEv004BDeckStateFlag] = 2;
    FreeEventSoundSlots();
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev004B.floor);
    EV_RemovePlayer(kEv004BZibexSlot);
    EV_RemovePlayer(kEv004BQ702Slot);
    EV_RemovePlayer(kEv004BRynSlot);
    Place(Torvy(), kEv004BTorvyEnd, kEv004BTorvyFacing);
    EV_StopPlayer(0);
    FreeTaskRef(Ev004B.gem);
    FreeTaskRef(Ev004B.bird);
    FreeTaskRef(Ev004B.hand);
    EV_FreeHoverPod();
    EventFlags[kEv004BDeckFlag] = 1;
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev004BMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Cleared before anything is made, so that no reference from an earlier run is taken for
        // one of this run.
        ClearEventWork(Ev004B);
        Setting();
        UpOntoTheDeck();
        TheHand();
        TheGem();
        Q702Rises();
        GraxolFliesOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Holds the address of Packs, whose contents come later from BindEv004B.
const EventHeader Ev004BHeader = {Ev004BMain, Packs};

void BindEv004B() {
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    GemTexlist = ProgramTexlist("M_EM_SKY");
    Q702Texlist = CharacterMainTable[Character::Q702].texlist;
    // The scene's packs in their order, those the program knows.
    FillBirdScenePacks(Packs, {"ZIBEX", "RYN", "Q702", "M_EM_SKY", "EV_GRAXMOBLE0", "MGHAND", "VER2_WING"});
    // Built once and then kept, so binding again doesn't make a second model. The sphere's centre
    // lies one radius up, at 1.5, so it reaches from y = 0 to y = 3 and rests on the gem's own
    // position.
    if (GemMotion == nullptr)
        GemMotion = stand_in::Held(stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 1.5f, 0.0f}, 1.5f), 0), 32);
}

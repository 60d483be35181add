// Graxol catches up with Ryn on Skarnhold's deck.
#include "events/scripts/ryn/ev0069.h"

#include "characters/q702/q702.h"
#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/event_props.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a spoken scene as one run of blocking code: Ev0069Main calls the beats in order, and each
// beat cuts the camera, starts motions and moves that carry on by themselves, then waits out
// frames or a voice before going on. Actors are fetched by player slot or through the references
// in Ev0069, which Frame fills and CleanUp frees. BindEv0069 has to fill the texture table first,
// because it ties the lists handed over with the motions to their pack names. CleanUp assumes
// nothing about how far the play got, so a skip leaves Ryn in the same place as a full run.
Ev0069Work Ev0069;

constexpr EventMessageTable<16> Ev0069Lines = EnglishInEverySlot<16>({
    "\x07" "And where do you think\nyou're off to, girl?", // 0 Graxol, voice 922
    "\x07" "You again! No way!",                          // 1 Ryn, voice 923
    "\x07" "You won't get away\nso easily.",              // 2 Graxol, voice 924
    "\x07" "Zibex! Help!",                                // 3 Ryn, voice 925
    "\x07" "Too late, too late!",                         // 4 Graxol, voice 926
    "\x07" "No! Give it back!",                           // 5 Ryn, voice 927
    "\x07" "That's one of the\nseven gems!",              // 6 Torvy, voice 928
    "\x07" "What? The bird had it?",                      // 7 Ryn, voice 929
    "\x07" "With this in hand,\nI need the bird no more.", // 8 Graxol, voice 930
    "\x07" "Q-702!",                                      // 9 Graxol, voice 931
    "\x07" "Awaiting orders.",                            // 10 Q-702, voice 932
    "\x07" "Get rid of these pests!",                     // 11 Graxol, voice 933
    "\x07" "Give it everything you've got!",              // 12 Graxol, voice 934
    "\x07" "Understood. Complying.",                      // 13 Q-702, voice 935
    "\x07" "I have more important\nbusiness. Farewell!",  // 14 Graxol, voice 936
    "\x07" "Zibex, stop! Don't!",                         // 15 Ryn, voice 937
});
static_assert(Ev0069Lines.AllCentred());

namespace {

using namespace ryn_scene;

constexpr int32_t kSoundSet = 80, kSlots = 5, kMusic = 31, kFirstVoice = 922;
// The hands' and the pod's sounds are started with kLongSound and ended by the beats themselves
// with StopEventSound; the other two are one-shots.
constexpr int32_t kHands = 1336, kGemShows = 1338, kLands = 1339, kPodLeaves = 1341, kLongSound = 1800;
constexpr int32_t kSceneLens = 0x3111, kLens238E = 0x238E, kLens0E39 = 0x0E39, kLens1555 = 0x1555;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
constexpr float kDeck = 1525.69f;
// Her event records R30-R34 (32, 30, 31, 60, 33 frames) and entry 69 of her table.
enum RynRecord : int32_t { kR30 = 41, kR31, kR32, kR33, kR34 };
constexpr int32_t kRynStands = 69;
// The bird's B30-B33.
enum BirdAction : int { kB30, kB31, kB32, kB33 };
constexpr int32_t kZibexStands = 1, kZibexRuns = 3, kZibexCharges = 5, kZibexHalts = 122, kZibexReady = 123;
constexpr int32_t kTorvyStands = 79, kTorvyRuns = 80, kTorvyT1 = 59;
constexpr int32_t kQ702Stands = 0, kQ702Turns = 1, kQ702Ready = 2;
// The pod's hover action and its H30-H32 (32, 32, 40, 34 frames) among its motions.
enum PodAction : int { kHover = 1, kH30 = 1, kH31 = 5, kH32 = 2 };
// Ryn and Torvy look at this point. The pod is sent to the same x and z but to height 1535, so
// their gaze goes 15 above its position.
constexpr Vec3 kPodPoint = {-9.6f, 1550.0f, 3241.01f};
// Equal to the end position in the header, so the pose she holds during the scene and the place
// CleanUp leaves her in agree; change the two together.
constexpr Vec3 kRynHeld = {-55.6f, kDeck, 3273.66f};

// In list order: the pod's, the bird's two, the hands', the gem's, Zibex's,
// Torvy's and Q-702's.
TexPackTableEntry Packs[9];
// The getters below pick entries by number, so this order has to match the names in BindEv0069:
// GEM_SKY is name 4 and GemList returns entry 4.
TexList PackLists[8];
TexList* PodList() { return &PackLists[0]; }
TexList* BirdList() { return &PackLists[2]; }
TexList* GemList() { return &PackLists[4]; }
TexList* ZibexList() { return &PackLists[5]; }
TexList* TorvyList() { return &PackLists[6]; }
TexList* Q702List() { return &PackLists[7]; }

// The figures are looked up anew at each use, so no beat holds a task pointer across a wait.
Task* Ryn() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv0069ZibexSlot); }
Task* Torvy() { return EV_GetPlayer(kEv0069TorvySlot); }
Task* Q702() { return EV_GetPlayer(kEv0069Q702Slot); }
Task* Bird() { return Ev0069.bird; }
Task* Pod() { return EV_GetHoverPod(); }
// Null while the pod's motion table isn't there. kHover and kH30 are both index 1, so the two
// names give the same motion.
const Action* PodMotion(PodAction m) {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    return motions ? motions[m].action : nullptr;
}

// Adds to her motion queue and does not replace what is in it. Callers that want a clean break
// clear the queue first.
void RynPlays(RynRecord r, float speed, uint8_t mode, uint8_t blend = 0) {
    EV_QueueAction(Ryn(), RynEvMotion(r), RynTexlist(), speed, mode, blend);
}
void RynTable(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Ryn(), RynLibraryAction(entry), RynTexlist(), speed, mode, blend);
}
void BirdPlays(BirdAction b, float speed, uint8_t mode, uint8_t blend = 0) {
    EV_QueueAction(Bird(), RynSceneFigureSlots.deckBird[b], BirdList(), speed, mode, blend);
}
void ZibexTable(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), ZibexLibraryAction(entry), ZibexList(), speed, mode, blend);
}
void TorvyTable(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Torvy(), TorvyLibraryAction(entry), TorvyList(), speed, mode, blend);
}
void TorvyT1(uint8_t blend) { EV_QueueAction(Torvy(), TorvyEvMotion(kTorvyT1), TorvyList(), 1.0f, kLoop, blend); }
void Q702Table(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Q702(), Q702LibraryAction(entry), Q702List(), speed, mode, blend);
}
// Clears the queue itself, unlike the other motion helpers, so a pod motion takes over from the
// one before and can't be chained after it.
void PodPlays(PodAction m, float speed, uint8_t mode, uint8_t blend) {
    EV_ClearMotionQueue(Pod());
    EV_QueueAction(Pod(), PodMotion(m), PodList(), speed, mode, blend);
}
// Sets the position only; the heading stays as it was, which the beats rely on when they shift
// someone between shots.
void At(Task* t, Vec3 p) { EV_SetPosition(t, p.x, p.y, p.z); }
void Lens(int32_t angle, uint8_t curve = Lin) { EV_CameraPerspective(curve, 1, angle); }
void MoveA(uint8_t curve, int32_t frames, Vec3 a) { EV_CameraMoveA(curve, frames, a.x, a.y, a.z); }
// The start is passed in, not read from the task, so the figure jumps to `from` if it stands
// elsewhere. The hands use that to come in from their waiting place.
void Move(Task* t, Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(t, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
void LookAtPod() { EV_LookAlong(Ryn(), kPodPoint.x, kPodPoint.y, kPodPoint.z); }
// A line: a mouth on `face` (none: no mouth), the voice, the text.
void Say(int line, Task* face = nullptr, const char* letters = nullptr) {
    // The mouth starts before the voice and keeps going until somebody clears it; neither Say nor
    // SayAndClose does, so callers follow up with EV_ClearFaceAnim where it matters.
    if (face) Face(face, letters);
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0069Lines.Line(static_cast<std::size_t>(line)));
}
void VoiceEnds(int32_t first = 1) {
    EV_Wait(first);
    EV_WaitVoiceEnd();
}
// A line said to its end and the window closed.
void SayAndClose(int line, Task* face = nullptr, const char* letters = nullptr) {
    Say(line, face, letters);
    VoiceEnds();
    EV_MsgClose();
}
// Ryn and the bird on her play R32 and B32.
void RynAndBirdStand() {
    // Both queues are emptied before either motion is queued, so the two loops start on the same
    // frame and stay in step.
    EV_ClearMotionQueue(Ryn());
    EV_ClearMotionQueue(Bird());
    RynPlays(kR32, 1.0f, kLoop);
    BirdPlays(kB32, 1.0f, kLoop);
}

// Sets the stage before the first cut. The wait after the figures are made gives the new tasks a
// frame to run before motions are queued on them.
void Frame() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EV_StopPlayer(0);
    Lens(kSceneLens);
    // Made now but parked more than 2000 units away in z, so bringing it to light later takes only
    // a change of position.
    EV_CreateActor(Ev0069.gem.Into(), -537.33f, -0.5f, 983.9f, 0, 0x8000, 0);
    EV_SetGroundFlags(Ev0069.gem, 0);
    Place(Ryn(), {-55.6f, 1525.67f, 3320.0f}, 0x8000);
    // These three wait about 107 units above the deck (1633.08 against 1525.69) until HelpComes
    // sets down Zibex and Torvy and HeKeepsTheGem sets down Q-702.
    EV_CreatePlayer(kEv0069ZibexSlot, ZibexMain, 2.82f, 1633.08f, 3185.52f, 0, 0x8000, 0);
    EV_CreatePlayer(kEv0069TorvySlot, TorvyMain, 2.82f, 1633.08f, 3190.52f, 0, 0x8000, 0);
    EV_CreatePlayer(kEv0069Q702Slot, Q702Main, 2.82f, 1633.08f, 3180.52f, 0, 0x8000, 0);
    EV_CreateHoverPod(122.17f, 1710.7f, 3169.04f, 0, 0x1400, 0);
    Ev0069.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev0069.bird, SceneMade::Named, nullptr, "bird");
    Place(Bird(), {2.82f, 1638.08f, 3195.52f}, 0x8000);
    EV_Wait(1);

    RynPlays(kR30, 2.0f, kLoop);
    ZibexTable(kZibexStands, 1.0f, kLoop, 0);
    TorvyTable(kTorvyStands, 1.0f, kLoop, 0);
    Q702Table(kQ702Stands, 0.5f, kLoop, 0);
    EV_SetGroundFlags(Bird(), 0);
    BirdPlays(kB30, 2.0f, kLoop);
    PodPlays(kHover, 1.0f, kLoop, 0);
    constexpr Vec3 kHandsAt = {-27.57f, 2058.18f, 3221.0f};
    // Both hands wait over 500 units above the deck; their first Move gives its own starting point
    // near the pod or over the bird.
    Ev0069.handA = EV_CreateGrabHand(kHandsAt.x, kHandsAt.y, kHandsAt.z, 0, 0, 0x8000);
    Ev0069.handB = EV_CreateGrabHand(kHandsAt.x, kHandsAt.y, kHandsAt.z, 0, -8192, -8192);
    EV_SetGrabHandParams(Ev0069.handB, 0x0900, 0x1100);
    EV_Wait(1);
    SetMusic(kMusic);
    EV_SetHoverPodBob(0.5f, 256);
    EV_SetHoverPodMode(HoverPodMode::Still);
}

// Beats 1 to 5: Ryn runs onto the deck; the pod comes down; his taunts.
void HeCatchesUp() {
    Cut({-48.55f, 1550.71f, 3252.25f}, 0x030F, 0x7757, 0);
    MoveA(Ease, 100, {-49.77f, 1530.71f, 3257.92f});
    EV_Wait(15);
    EV_MoveToPointEx(Ryn(), -55.6f, 1525.67f, 3273.19f, 2.0f, 0.06f);
    // The zero offset keeps the bird exactly on Ryn while she runs. The 900 frames outlast the
    // run, so the follow is ended by EV_ClearMoveObj and not by its own count.
    EV_SetMoveObjFollow(Bird(), 0.0f, 0.0f, 0.0f, 900, Ryn());
    EV_Wait(70);
    // The window closes on a fixed count, 10 + 30 + 10 + 10 = 60 frames after it opens, whatever
    // the length of the voice.
    Say(0, Ryn(), "HB");
    EV_ClearMotionQueue(Ryn());
    EV_ClearMotionQueue(Bird());
    EV_ClearMoveObj(Bird());
    EV_SetAngle(Bird(), 0, 0x8000, 0);
    BirdPlays(kB31, 1.0f, kLoop, 8);
    RynPlays(kR31, 1.0f, kLoop, 8);
    EV_Wait(10);
    Glide(70, {-65.59f, 1529.56f, 3265.0f}, 0x020F, 0xB257, 0, Ease);
    EV_Wait(30);
    EV_LookAlong(Ryn(), -64.4f, 1532.0f, 3266.0f);
    EV_Wait(10);
    EV_LookAlong(Ryn(), -21.0f, 1532.0f, 3293.0f);
    EV_Wait(10);
    EV_MsgClose();

    EV_LookOff(Ryn());
    RynAndBirdStand();
    EV_SetAngle(Ryn(), 0, kEv0069EndHeading, 0);
    EV_SetAngle(Bird(), 0, kEv0069EndHeading, 0);
    Lens(kLens238E);
    Cut({-64.38f, 1531.37f, 3286.17f}, 0x1900, 0xE000, 0);
    EV_MoveHoverPod(122.17f, 1540.0f, 3169.04f, 60);
    EV_CameraMoveB(Lin, 90, 0x0400, 0xE000, 0);
    EV_Wait(80);
    // The pod's descent takes 60 frames and the wait before this was 80, so it has finished coming
    // down before it is sent across.
    EV_MoveHoverPod(kPodPoint.x, 1535.0f, kPodPoint.z, 40);
    MoveA(Ease, 60, {-64.28f, 1528.4f, 3294.85f});
    EV_CameraMoveB(Lin, 60, 0x0500, 0xE800, 0);
    EV_Wait(30);

    EV_ClearMotionQueue(Ryn());
    RynPlays(kR33, 1.0f, kLoop);
    EV_SetMoveObjFollow(Bird(), 0.0f, 0.0f, 0.0f, 900, Ryn());
    // Her step back is set for 60 frames but stopped after 25 + 10 = 35. She and the bird are then
    // put back at kRynHeld, with no wait before the next cut, so the jump falls between two shots.
    Move(Ryn(), kRynHeld, {-65.89f, 1526.0f, 3280.36f}, 60);
    EV_Wait(25);
    RynPlays(kR32, 1.0f, kLoop, 4);
    EV_Wait(10);
    EV_ClearMoveObjAll();
    At(Ryn(), kRynHeld);
    At(Bird(), kRynHeld);

    Lens(kLens0E39);
    Cut({-25.62f, 1549.21f, 3228.93f}, 0xF90F, 0x69D3, 0);
    MoveA(Lin, 120, {-17.69f, 1548.12f, 3220.28f});
    LookAtPod();
    SayAndClose(1, Ryn(), "EE");
    EV_ClearFaceAnim(Ryn());

    EV_SetHoverPodMode(HoverPodMode::Still);
    Lens(kSceneLens);
    Cut({-13.33f, 1548.0f, 3241.61f}, 0x0100, 0xC300, 0);
    Glide(120, {-13.47f, 1548.0f, 3239.62f}, 0x0100, 0xB800, 0);
    SayAndClose(2);
}

// Beats 6 and 7: Zibex and Torvy come running; her cry for help.
void HelpComes() {
    Face(Ryn(), "N");
    // Brought down to the deck on her far side from the pod, at z 3370 and 3383 against her 3273,
    // so they can run in towards her.
    Place(Zibex(), {-8.0f, kDeck, 3370.0f}, 0x8000);
    EV_Wait(1);
    Place(Torvy(), {8.0f, kDeck, 3383.0f}, 0x8000);
    EV_Wait(1);
    EV_LookAlong(Torvy(), kPodPoint.x, kPodPoint.y, kPodPoint.z);
    EV_SetHoverPodMode(HoverPodMode::Hover);
    Lens(kLens1555);
    Cut({-50.86f, 1532.59f, 3258.03f}, 0xFEBA, 0x75DD, 0);
    MoveA(Lin, 100, {-47.41f, 1533.03f, 3244.46f});
    EV_Wait(30);
    EV_ClearFaceAnim(Ryn());
    TorvyT1(8);
    ZibexTable(kZibexReady, 1.0f, kLoop, 8);
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 8.0f, 0.0f);
    EV_Wait(10);
    EV_CameraPerspective(Lin, 80, kSceneLens);
    Glide(60, {-56.27f, 1532.36f, 3209.03f}, 0x080F, 0x9557, 0, Ease);
    EV_Wait(80);
    EV_ClearFaceAnim(Ryn());
    Glide(60, {-11.21f, 1528.34f, 3359.11f}, 0x0A0F, 0x9357, 0, Ease);
    EV_Wait(60);
    MoveA(Ease, 120, {-10.32f, 1528.83f, 3360.83f});
    SayAndClose(3);

    Lens(kLens1555);
    Cut({-14.71f, 1577.66f, 3205.51f}, 0xF20F, 0x8357, 0);
    ZibexTable(kZibexRuns, 1.0f, kLoop, 10);
    EV_MoveToPointEx(Zibex(), -8.0f, kDeck, 3320.0f, 1.0f, 0.06f);
    TorvyTable(kTorvyRuns, 1.0f, kLoop, 10);
    EV_MoveToPointEx(Torvy(), 8.0f, kDeck, 3341.0f, 1.0f, 0.06f);
    MoveA(Ease, 80, {-14.71f, 1562.65f, 3205.51f});
    EV_Wait(60);
    // The halt plays once and the ready pose queued behind it loops, so he has something to hold
    // when the halt runs out.
    ZibexTable(kZibexHalts, 2.0f, kOnce, 4);
    ZibexTable(kZibexReady, 1.0f, kLoop, 8);
    TorvyT1(0);
    EV_Wait(30);
}

// Beats 8 to 10: the hands take the bird; the gem comes to light.
void TheHandsTakeTheBird() {
    EV_SetHoverPodMode(HoverPodMode::Still);
    Glide(30, {-29.26f, 1551.69f, 3236.54f}, 0xF60F, 0xB857, 0);
    EV_Wait(20);
    Glide(60, {-29.63f, 1551.69f, 3238.5f}, 0xF60F, 0xBD57, 0);
    LookAtPod();
    SayAndClose(4);

    EV_SetHoverPodMode(HoverPodMode::Hover);
    Glide(60, {-102.68f, 1532.38f, 3277.51f}, 0x010F, 0xCB57, 0, Ease);
    EV_Wait(30);
    StartEventSound(0, kHands, kLongSound);
    Move(Ev0069.handA, {11.0f, 1547.48f, 3231.4f}, {11.0f, 1560.48f, 3231.4f}, 30);
    EV_Wait(30);
    constexpr Vec3 kHandBUp = {-25.0f, 1580.0f, 3271.0f};
    // The hand comes down in 20 frames and the wait is 30, so it rests by the bird for 10 frames
    // before its second mode.
    Move(Ev0069.handB, kHandBUp, {-45.0f, 1525.0f, 3271.0f}, 20);
    EV_SetTaskModeIfIdle(Ev0069.handB, 1);
    EV_Wait(30);
    EV_SetTaskModeIfIdle(Ev0069.handB, 2);
    EV_WaitVoiceEnd();
    Move(Ev0069.handB, {-45.0f, 1525.0f, 3271.0f}, kHandBUp, 20);
    // Hand and bird rise together: both go 20 along x and 55 up in the same 20 frames, which keeps
    // the bird in the grip. Change one path and the other has to follow.
    Move(Bird(), kRynHeld, {-35.6f, 1580.69f, 3273.66f}, 20);
    EV_PlayVoiceAfter(kFirstVoice + 5);
    EV_ClearMotionQueue(Ryn());
    RynPlays(kR34, 1.0f, kOnce, 8);
    RynTable(kRynStands, 1.0f, kLoop, 8);
    EV_MsgShow(Ev0069Lines.Line(5));
    EV_Wait(40);
    StopEventSound(0);
    EV_MsgClose();
    // The hands are done with here; CleanUp frees them too, for a skip that comes before this
    // point.
    FreeTaskRef(Ev0069.handA);
    FreeTaskRef(Ev0069.handB);

    At(Bird(), {-26.0f, 1534.5f, 3242.0f});
    EV_ClearMotionQueue(Bird());
    BirdPlays(kB33, 1.0f, kLoop, 3);
    PodPlays(kH30, 1.0f, kLoop, 0);
    EV_SetHoverPodMode(HoverPodMode::Still);
    Lens(kSceneLens);
    Cut({-50.9f, 1528.86f, 3285.25f}, 0x0A00, 0xEF00, 0);
    PlayEventSoundOneShot(kGemShows, 0, 0, 0);
    MoveA(Lin, 45, {-56.54f, 1528.86f, 3283.09f});
    EV_Wait(45);
    MoveA(Lin, 80, {-57.45f, 1528.86f, 3282.68f});
    PodPlays(kH31, 1.0f, kOnce, 0);
    // The bird is let go: it drifts up and away for 100 frames while the gem takes over the shot.
    Move(Bird(), {-26.0f, 1534.5f, 3242.0f}, {-50.0f, 1566.67f, 3257.0f}, 100);
    At(Ev0069.gem, {-12.0f, 1525.5f, 3245.8f});
    EV_Wait(18);
    // H31 gets 18 of its 40 frames before this replaces it with H32 at quarter speed.
    PodPlays(kH32, 0.25f, kLoop, 6);
    EV_ClearMotionQueue(Ev0069.gem);
    EV_QueueAction(Ev0069.gem, RynSceneFigureSlots.skyGem, GemList(), 0.2f, kLoop, 0);
    EV_Wait(60);
}

// Beats 11 to 15: Torvy knows the gem; Graxol keeps it and calls Q-702.
void HeKeepsTheGem() {
    // Torvy is shifted for this one shot and put back at x 8, z 3341 when his line is over.
    At(Torvy(), {3.0f, kDeck, 3345.0f});
    Cut({10.48f, 1526.56f, 3283.85f}, 0x150F, 0xA457, 0);
    // A quick 15-frame swing followed by a slow drift over 90; the wait between them has to match
    // the swing, or the drift starts too early or late.
    MoveA(Ease, 15, {-14.64f, 1526.56f, 3315.01f});
    EV_Wait(15);
    MoveA(Ease, 90, {-16.52f, 1526.56f, 3317.3f});
    EV_ClearFaceAnim(Zibex());
    EV_ClearFaceAnim(Torvy());
    SayAndClose(6, Torvy(), "IH");
    EV_ClearFaceAnim(Zibex());
    EV_ClearFaceAnim(Torvy());
    At(Torvy(), {8.0f, kDeck, 3341.0f});

    Cut({-25.55f, 1530.93f, 3276.8f}, 0x0B0F, 0x7057, 0);
    MoveA(Ease, 15, {-51.5f, 1530.93f, 3266.32f});
    EV_Wait(15);
    MoveA(Lin, 90, {-53.36f, 1530.93f, 3265.57f});
    // Taken apart from SayAndClose so that her mouth stops with the voice, before the window
    // closes.
    Say(7, Ryn(), "E");
    VoiceEnds();
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();

    Lens(kLens1555, Ease);
    Cut({-35.23f, 1541.97f, 3266.0f}, 0x0B0F, 0xE357, 0);
    Glide(120, {-15.77f, 1541.97f, 3275.48f}, 0x0B0F, 0xF957, 0);
    SayAndClose(8);

    Cut({-10.53f, 1543.0f, 3255.99f}, 0x0B0F, 0xFA57, 0);
    MoveA(Ease, 20, {-9.73f, 1544.5f, 3250.27f});
    SayAndClose(9);

    At(Q702(), {0.0f, 1525.7f, 3400.0f});
    EV_Wait(1);
    Cut({0.0f, 1569.21f, 3388.22f}, 0x0271, 0x8000, 0);
    // The robot already stands at deck height; his landing is told by the camera, which sinks
    // about 26 units in 25 frames, and by the sound.
    MoveA(Lin, 25, {0.0f, 1543.27f, 3389.79f});
    PlayEventSoundOneShot(kLands, 0, 0, 0);
    EV_Wait(25);
    MoveA(Lin, 100, {0.0f, 1544.27f, 3389.79f});
    SayAndClose(10);
}

// Beats 16 to 20: his orders; Q-702 complies; the pod flies off.
void HeCallsInQ702() {
    FreeTaskRef(Ev0069.gem);
    EV_ClearMotionQueue(Pod());
    Glide(45, {-3.22f, 1532.25f, 3281.57f}, 0xFF0F, 0x8057, 0);
    EV_Wait(45);
    EV_LookAtTaskPoint(Zibex(), Q702(), 0.0f, 6.0f, 0.0f);
    EV_LookAtTaskPoint(Torvy(), Q702(), 0.0f, 6.0f, 0.0f);
    EV_LookOff(Ryn());
    RynAndBirdStand();
    At(Ryn(), kRynHeld);
    // The bird was sent off during the gem's shot, so it has to be brought back to her here before
    // the two are seen again.
    At(Bird(), kRynHeld);
    EV_SetAngle(Bird(), 0, 0x4000, 0);
    EV_Wait(20);
    // Zibex and Torvy turn half round, from 0x8000 to 0, because Q-702 now stands behind them at z
    // 3400.
    EV_SetAngle(Zibex(), 0, 0, 0);
    EV_SetAngle(Torvy(), 0, 0, 0);
    EV_SetHoverPodMode(HoverPodMode::Hover);

    Cut({-30.65f, 1533.18f, 3474.31f}, 0x020D, 0xF3A8, 0);
    Glide(150, {-84.1f, 1533.18f, 3457.59f}, 0x020D, 0xF2A8, 0);
    At(Torvy(), {8.0f, kDeck, 3325.0f});
    Say(11);
    VoiceEnds();
    EV_PlayVoiceAfter(kFirstVoice + 12);
    // The second order follows in the window of the first, which has not been closed; one
    // EV_MsgClose ends both.
    EV_MsgShowTimed(60, Ev0069Lines.Line(12));
    VoiceEnds(15);
    EV_MsgClose();

    Cut({-41.64f, 1526.67f, 3295.58f}, 0x050D, 0x8D24, 0);
    MoveA(Ease, 120, {-16.98f, 1526.67f, 3287.34f});
    Say(13);
    VoiceEnds(10);
    EV_MsgClose();

    EV_SetHoverPodMode(HoverPodMode::Hover);
    Lens(kSceneLens);
    Cut({-16.75f, 1544.79f, 3256.62f}, 0x0B00, 0xEBE3, 0);
    SayAndClose(14);

    StartEventSound(1, kPodLeaves, kLongSound);
    Glide(100, {-58.75f, 1527.34f, 3293.34f}, 0x0D0D, 0xEE24, 0);
    EV_MoveTurnHoverPod(-15.0f, 1560.0f, 3235.0f, 0, -5120, 0, 50, 0);
    EV_Wait(55);
    Glide(100, {-76.39f, 1526.74f, 3293.9f}, 0x0A87, 0xF443, 0);
    // The first leg of 50 frames has ended by now, after a wait of 55. This one still has 10
    // frames to go when the next beat cuts away.
    EV_MoveTurnHoverPod(-90.0f, 1560.0f, 3200.0f, 0, -20480, 0, 50, 0);
    EV_Wait(40);
    EV_LookAlong(Ryn(), -44.0f, 1532.5f, 3269.3f);
    StopEventSound(1);
}

// Beat 21: Zibex charges at the robot; her cry.
void ZibexCharges() {
    Cut({-9.9f, 1529.7f, 3303.19f}, 0x0BAE, 0x931F, 0);
    MoveA(Lin, 90, {-13.72f, 1529.2f, 3311.13f});
    EV_Wait(50);
    ZibexTable(kZibexCharges, 3.5f, kLoop, 0);
    // He aims just past the robot at z 3400, but nobody waits for him to arrive: after 15 + 35 =
    // 50 frames the shot changes to Ryn.
    EV_MoveToPoint(Zibex(), 0.0f, 1525.7f, 3402.0f);
    EV_Wait(15);
    Q702Table(kQ702Turns, 1.0f, kOnce, 8);
    Q702Table(kQ702Ready, 1.0f, kLoop, 0);
    EV_Wait(35);
    At(Torvy(), {8.0f, kDeck, 3341.0f});
    Cut({-25.55f, 1530.93f, 3276.8f}, 0x140F, 0x6057, 0);
    MoveA(Ease, 15, {-49.77f, 1529.64f, 3268.84f});
    EV_Wait(15);
    MoveA(Ease, 130, {-51.36f, 1529.93f, 3266.57f});
    Say(15, Ryn(), "FE");
    VoiceEnds();
    EV_ClearFaceAnim(Ryn());
    // The text stays up half a second's worth of 30 frames after the voice, and closing it is the
    // last step of the play.
    EV_Wait(30);
    EV_MsgClose();
}

// Runs after a full play or a skip, so it frees whatever a beat may have made, including things a
// full play has already let go.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    for (int32_t slot : {kEv0069ZibexSlot, kEv0069TorvySlot, kEv0069Q702Slot}) EV_RemovePlayer(slot);
    FreeTaskRef(Ev0069.bird);
    EV_FreeHoverPod();
    FreeTaskRef(Ev0069.handA);
    FreeTaskRef(Ev0069.handB);
    FreeTaskRef(Ev0069.gem);
    FreeEventSoundSlots();
    // Skipped early she would be left wherever the scene had her.
    PlaceRynToStay({kEv0069EndX, kEv0069EndY, kEv0069EndZ}, kEv0069EndHeading);
}

} // namespace

void Ev0069Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // The work is global and could still hold references from an earlier run, so it is cleared
        // before Frame fills it.
        ClearEventWork(Ev0069);
        Frame();
        HeCatchesUp();
        HelpComes();
        TheHandsTakeTheBird();
        HeKeepsTheGem();
        HeCallsInQ702();
        ZibexCharges();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0069Header = {Ev0069Main, Packs};

// Name k is tied to PackLists[k], the order the list getters count on.
void BindEv0069() {
    constexpr const char* kNames[8] = {"EV_GRAXMOBLE0", "VER1_WING", "VER2_WING", "MGHAND",
                                       "GEM_SKY",       "ZIBEX",     "FENNO",     "Q702"};
    for (int k = 0; k < 8; ++k) Packs[k] = {kNames[k], &PackLists[k]};
    // The null entry ends the table, which is why Packs has nine places for eight packs.
    Packs[8] = {nullptr, nullptr};
}

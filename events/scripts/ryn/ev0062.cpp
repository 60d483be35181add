// Ryn finds Zibex in Vellgrove.
#include "events/scripts/ryn/ev0062.h"

#include <array>

#include "characters/frame/character_frame.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the street scene as one straight script: Ev0062Main in play mode clears the work and runs
// four step functions in order, each pausing in EV_Wait while the motions, moves and camera glides
// it started go on. Each step relies on where the one before left the figures, so their order is
// fixed. The bird is kept by reference in Ev0062, while Ryn and Zibex are looked up by slot.
// CleanUp sets Ryn on the end point and gives back camera and control, and BindEv0062 fills the
// pack table that the header refers to.
Ev0062Work Ev0062;

constexpr EventMessageTable<12> Ev0062Lines = EnglishInEverySlot<12>({
    "\x07" "Zibex!",                                    // 0 Ryn, voice 857
    "\x07" "My hero!",                                  // 1 Ryn, voice 858
    "\x07" "Zibeeex!",                                  // 2 Ryn, voice 859
    "\x07" "It's been so long!",                        // 3 Ryn, voice 860
    "\x07" "R-Ryn?!",                                   // 4 Zibex, voice 861
    "\x07" "What's the matter with you?",               // 5 Ryn, voice 862
    "\x07" "This little bird\nis in trouble.",           // 6 Ryn, voice 863
    "\x07" "So you'll guard it\nfor a while, OK?",       // 7 Ryn, voice 863 still
    "\x07" "Huh? Why me?",                              // 8 Zibex, voice 864
    "\x07" "Never mind.\nWe'll just come along!",        // 9 Ryn, voice 865
    "\x07" "No way!",                                   // 10 Zibex, voice 866
    "\x07" "Hey! Don't run away!",                      // 11 Ryn, voice 867
});
static_assert(Ev0062Lines.AllCentred());

namespace {

using namespace ryn_scene;

// Entries of the action tables: Ryn runs (44), waves (56), stands (69)
// and walks (70); Zibex stands (1) and walks (3).
constexpr int32_t kRynRuns = 44, kRynWaves = 56, kRynStands = 69, kRynWalks = 70;
constexpr int32_t kZibexStands = 1, kZibexWalks = 3;
// Her event record as she shows the bird (31 frames); his Z1-Z4.
constexpr int32_t kRynShows = 25;
// kZ1 plays as she runs up, kZ2 in both of his retreats, kZ3 after the first retreat and kZ4 while
// he refuses.
enum ZibexRecord : int32_t { kZ1 = 64, kZ2 = 65, kZ3 = 66, kZ4 = 67 };
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

constexpr int32_t kSoundSet = 79, kSlots = 5, kMusic = 94, kStartled = 1333;
// The telephoto value is reached over 30 frames for the far view of Zibex; SheRunsUp must set the
// wide one again, or its close shots would keep the far view's setting.
constexpr int32_t kTelephoto = 0x071C, kWideAngle = 0x3111;
constexpr Vec3 kBirdOffset = {4.8f, 7.5f, 0.4f};
constexpr Vec3 kRynWalksTo = {-525.5f, 0.02f, 1300.9f};
// The two points lie 10 units apart in z. The first also ends his opening walk and the second also
// starts his later retreat in HeRunsOff, so a change here touches all three steps.
constexpr Vec3 kZibexBacksFrom = {-534.2f, 0.0f, 1204.0f};
constexpr Vec3 kZibexBacksTo = {-534.2f, 0.0f, 1194.0f};

// Three packs and a null entry to end the list; BindEv0062 fills them.
TexPackTableEntry Packs[4];
TexList* BirdTexlists[2] = {};

Task* Ryn() { return EV_GetPlayer(0); }
// Looked up afresh at each call: the slot is filled in SheSpotsHim and emptied in CleanUp, so a
// pointer kept across steps could outlive its task.
Task* Zibex() { return EV_GetPlayer(kEv0062ZibexSlot); }
Task* Bird() { return Ev0062.bird; }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }

// Every cut of the scene eases.
void Cut(Vec3 a, int32_t bx, int32_t by, int32_t bz) { ryn_scene::Cut(a, bx, by, bz, EventCurve::Cosine); }
// Drops what Ryn still has queued, then queues one looped action, so the change need not wait for
// older motions. The wave is queued by hand instead, because it plays once.
void FreshRyn(const Action* action, float speed, uint8_t blend) {
    EV_ClearMotionQueue(Ryn());
    EV_QueueAction(Ryn(), action, RynTexlist(), speed, kLoop, blend);
}
// Adds to Zibex's queue without clearing it. Steps that want his old motions dropped call
// EV_ClearMotionQueue first, as both retreats do.
void Zib(const Action* action, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), action, ZibexList(), speed, mode, blend);
}
// The text stays up until a step calls EV_MsgClose, so each use is paired with a later close.
void Say(int line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShow(Ev0062Lines.Line(static_cast<std::size_t>(line)));
}
// Starts no voice itself: callers ask for it with EV_PlayVoiceAfter just before, which lets one
// voice run on under two texts.
void SayTimed(int line, int32_t frames) { EV_MsgShowTimed(frames, Ev0062Lines.Line(static_cast<std::size_t>(line))); }
// The bird beside her shoulder, and following her there for `frames`.
void BirdAtHerShoulder() {
    Task* r = Ryn();
    // Without Ryn or her work there is no position to start from, and the bird stays where it is.
    if (!r || !r->work) return;
    const Vec3 p = r->work->position;
    // The offset is added along the world's axes, whatever way she faces. With Ryn at kRynWalksTo
    // the bird goes to (-520.7, 7.52, 1301.3). Her position is read here once, so call this after
    // placing her.
    EV_SetPosition(Bird(), p.x + kBirdOffset.x, p.y + kBirdOffset.y, p.z + kBirdOffset.z);
}
void BirdFollows(int32_t frames) {
    EV_SetMoveObjFollow(Bird(), kBirdOffset.x, kBirdOffset.y, kBirdOffset.z, frames, Ryn());
}
// Steps 1 to 3: she walks along with the bird and spots him far ahead.
void SheSpotsHim() {
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    // The position given here lasts for one wait; Place then moves him to z 1270, the start of his
    // walk.
    EV_CreatePlayer(kEv0062ZibexSlot, ZibexMain, -623.2f, 5.6f, 1079.0f, 0, 0xC000, 0);
    EV_Wait(1);
    Place(Ryn(), {-525.5f, 0.02f, 1340.9f}, 0x8068);
    Place(Zibex(), {-534.2f, 0.01f, 1270.0f}, 0x8000);
    Task* r = Ryn();
    // Should Ryn's task or work be missing, the bird starts from the same spot that Place was
    // given for her.
    const Vec3 at = r && r->work ? r->work->position : Vec3{-525.5f, 0.02f, 1340.9f};
    Ev0062.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev0062.bird, SceneMade::Named, nullptr, "bird");
    EV_SetPosition(Bird(), at.x, at.y, at.z);
    EV_Wait(1);
    EV_SetAngle(Bird(), 0, 0x8000, 0);
    EV_SetGroundFlags(Bird(), 0);
    EV_QueueAction(Bird(), RynSceneFigureSlots.birdFollows, BirdTexlists[1], 1.0f, kLoop, 0);
    EV_QueueAction(Ryn(), RynLibraryAction(kRynWalks), RynTexlist(), 1.0f, kLoop, 0);
    EV_MoveToPointEx(Ryn(), kRynWalksTo.x, kRynWalksTo.y, kRynWalksTo.z, 0.5f, 3.0f);
    BirdFollows(100);
    EV_CameraFollowTask(Ryn());
    Cut({-537.23f, 7.84f, 1349.59f}, 0xF800, 0xDA00, 0);
    MoveEnds(Ryn);
    FreshRyn(RynLibraryAction(kRynStands), 1.0f, 16);
    Zib(ZibexLibraryAction(kZibexWalks), 1.0f, kLoop, 0);
    // This walk ends at kZibexBacksFrom, where SheShowsTheBird begins his retreat.
    EV_MoveToPointEx(Zibex(), kZibexBacksFrom.x, kZibexBacksFrom.y, kZibexBacksFrom.z, 0.2f, 0.06f);
    EV_Wait(60);
    EV_CameraFollowOff();
    SetMusic(kMusic);
    // Ryn is moved aside for the far view, and SheRunsUp brings her back to kRynWalksTo. The bird
    // has to be moved separately both times.
    Place(Ryn(), {-599.58f, 0.0f, 1112.49f}, 0);
    BirdAtHerShoulder();
    Cut({-527.0f, 11.04f, 1322.4f}, 0xFD00, 0x0400, 0);
    EV_Wait(1);
    EV_CameraPerspective(EventCurve::Linear, 30, kTelephoto);
    EV_CameraLookAtTask(EventCurve::Cosine, 30, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    EV_Wait(50);
    // The camera must stop looking at Zibex before the next step cuts to angles of its own.
    EV_CameraLookOff();
    EV_Wait(10);
}

// Steps 4 to 6: she calls him her hero and runs up to him.
void SheRunsUp() {
    Place(Ryn(), kRynWalksTo, 0x8000);
    BirdAtHerShoulder();
    EV_QueueAction(Ryn(), RynLibraryAction(kRynStands), RynTexlist(), 1.0f, kLoop, 16);
    EV_CameraPerspective(EventCurve::Linear, 1, kWideAngle);
    Cut({-507.93f, 6.08f, 1277.97f}, 0x0100, 0x6400, 0);
    EV_CameraMoveA(EventCurve::Cosine, 60, -520.62f, 6.57f, 1293.42f);
    Face(Ryn(), "F");
    Say(0, 857);
    EV_Wait(50);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(10);
    EV_LookAlong(Ryn(), -520.62f, 6.57f, 1293.42f);
    EV_Wait(10);
    Face(Ryn(), "G");
    EV_PlayVoiceAfter(858);
    SayTimed(1, 60);
    EV_ClearFaceAnim(Ryn());
    EV_LookOff(Ryn());
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 7.0f, 0.0f);
    FreshRyn(RynLibraryAction(kRynRuns), 1.0f, 16);
    EV_MoveToPointEx(Ryn(), -528.2f, 0.0f, 1240.0f, 0.3f, 3.0f);
    BirdFollows(230);
    EV_MsgClose();
    Face(Ryn(), "R");
    Say(2, 859);
    EV_Wait(10);
    Cut({-512.67f, 6.13f, 1315.18f}, 0x0100, 0x1D00, 0);
    EV_CameraFollowTask(Ryn());
    EV_Wait(70);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    Zib(ZibexEvMotion(kZ1), 0.25f, kOnce, 4);
    EV_Wait(60);
    EV_CameraFollowOff();
    Cut({-529.41f, 4.9f, 1256.32f}, 0x0200, 0x8800, 0);
    // The second shot of her run starts from a fixed spot, so it looks the same however far the
    // first run took her.
    Place(Ryn(), {-525.5f, 0.02f, 1280.9f}, 0x8000);
    BirdAtHerShoulder();
    FreshRyn(RynLibraryAction(kRynRuns), 1.0f, 8);
    EV_MoveToPointEx(Ryn(), -534.2f, 0.0f, 1221.0f, 0.5f, 3.0f);
    BirdFollows(140);
    EV_Wait(1);
    EV_CameraFollowTask(Ryn());
    EV_Wait(50);
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 16);
    EV_SetAngle(Zibex(), 0, 0xFE90, 0);
    EV_CameraFollowOff();
    EV_CameraMoveA(EventCurve::Cosine, 60, -514.04f, 7.7f, 1216.6f);
    EV_CameraMoveB(EventCurve::Cosine, 60, 0xF955, 0x39C3, 0);
    EV_Wait(50);
}

// Steps 7 to 9: the greeting; he backs off; she shows him the bird.
void SheShowsTheBird() {
    Face(Ryn(), "G");
    Say(3, 860);
    EV_Wait(12);
    EV_ClearMotionQueue(Ryn());
    EV_Wait(1);
    EV_QueueAction(Ryn(), RynLibraryAction(kRynWaves), RynTexlist(), 1.0f, kOnce, 8);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 7.0f, 0.0f);
    Face(Zibex(), "H");
    Say(4, 861);
    Cut({-533.1f, 5.7f, 1208.5f}, 0x0255, 0xFFC3, 0);
    EV_CameraMoveA(EventCurve::Linear, 18, -532.3f, 2.7f, 1213.3f);
    EV_CameraMoveB(EventCurve::Linear, 18, 0x0C55, 0x05C3, 0);
    EV_Wait(1);
    PlayEventSoundOneShot(kStartled, 100, 0, 0);
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexEvMotion(kZ2), 0.8f, kLoop, 16);
    // He slides 10 units in 40 frames, a quarter of a unit a frame on average; the wait of 42
    // below lets the move finish before kZ3 replaces the motion.
    EV_SetMoveObj(Zibex(), kZibexBacksFrom.x, kZibexBacksFrom.y, kZibexBacksFrom.z, kZibexBacksTo.x, kZibexBacksTo.y,
                  kZibexBacksTo.z, 40);
    EV_Wait(42);
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexEvMotion(kZ3), 1.25f, kLoop, 4);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EV_CameraMoveA(EventCurve::Linear, 40, -516.85f, 4.41f, 1187.33f);
    EV_CameraMoveB(EventCurve::Linear, 40, 0x0255, 0x59C3, 0);
    EV_Wait(40);
    BirdAtHerShoulder();
    EV_CameraMoveA(EventCurve::Cosine, 60, -518.28f, 4.58f, 1190.76f);
    EV_CameraMoveB(EventCurve::Cosine, 60, 0x0255, 0x53C3, 0);
    EV_Wait(10);
    EV_MoveToPointEx(Ryn(), -534.2f, 0.0f, 1215.0f, 0.5f, 3.0f);
    BirdFollows(100);
    Face(Ryn(), "EAG");
    EV_PlayVoiceAfter(862);
    SayTimed(5, 60);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(60);
    Cut({-532.52f, 6.21f, 1206.87f}, 0x0A02, 0x76F0, 0);
    if (Task* r = Ryn(); r && r->work) {
        const Vec3 p = r->work->position;
        // The 100-frame follow may still be running and would pull the bird back to her shoulder,
        // so it is dropped before the bird is set almost on Ryn's own position.
        EV_ClearMoveObj(Bird());
        EV_SetPosition(Bird(), p.x - 0.3f, p.y, p.z);
    }
    EV_ClearMotionQueue(Bird());
    EV_ClearMotionQueue(Ryn());
    // Both queues were just cleared, and the two motions go in together at the same speed with no
    // blend, so that bird and girl stay in step. Each bird motion needs its own texture list:
    // birdShown takes the first, birdFollows the second.
    EV_QueueAction(Bird(), RynSceneFigureSlots.birdShown, BirdTexlists[0], 1.0f, kLoop, 0);
    EV_QueueAction(Ryn(), RynEvMotion(kRynShows), RynTexlist(), 1.0f, kLoop, 0);
    EV_Wait(15);
    EV_CameraMoveB(EventCurve::Cosine, 70, 0xF902, 0x76F0, 0);
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 0);
    EV_LookOff(Ryn());
    Face(Ryn(), "DACDECE");
    EV_PlayVoiceAfter(863);
    SayTimed(6, 80);
    SayTimed(7, 100);
    EV_MsgClose();
    EV_Wait(18);
    EV_ClearFaceAnim(Ryn());
}

// Steps 10 to 14: he refuses and runs off; she runs after him.
void HeRunsOff() {
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 7.0f, 0.0f);
    Cut({-509.2f, 11.52f, 1213.24f}, 0xF955, 0x33C3, 0);
    // Far longer than the rest of the scene, so the bird stays with her until CleanUp clears the
    // moves.
    BirdFollows(999999);
    EV_QueueAction(Bird(), RynSceneFigureSlots.birdFollows, BirdTexlists[1], 1.0f, kLoop, 8);
    FreshRyn(RynLibraryAction(kRynStands), 1.0f, 16);
    EV_CameraMoveA(EventCurve::Cosine, 30, -513.91f, 10.71f, 1211.78f);
    Face(Zibex(), "H");
    Say(8, 864);
    Zib(ZibexEvMotion(kZ4), 0.8f, kLoop, 4);
    EV_Wait(60);
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    Face(Ryn(), "FCAF");
    Say(9, 865);
    FreshRyn(RynLibraryAction(kRynWalks), 1.0f, 16);
    EV_ClearFaceAnim(Ryn());
    EV_CameraFollowTask(Ryn());
    EV_Wait(8);
    EV_MoveToPointEx(Ryn(), -534.0f, 0.0f, 1209.0f, 0.5f, 1.0f);
    Zib(ZibexEvMotion(kZ4), 0.8f, kLoop, 8);
    EV_CameraFollowOff();
    MoveEnds(Ryn);
    EV_MsgClose();
    FreshRyn(RynLibraryAction(kRynStands), 1.0f, 16);
    EV_Wait(60);
    Cut({-524.29f, 7.26f, 1217.85f}, 0xF955, 0x1BC3, 0);
    EV_ClearMotionQueue(Zibex());
    // The drift is never meant to arrive: the waits up to the next EV_CameraFollowTask add up to
    // 101 frames, about a sixth of the 600.
    EV_CameraMoveA(EventCurve::Linear, 600, -510.0f, 11.01f, 1235.47f);
    Face(Zibex(), "K");
    Say(10, 866);
    EV_Wait(30);
    Zib(ZibexEvMotion(kZ2), 1.0f, kLoop, 8);
    // Goes on from the point where the first retreat ended, 10 more units in 30 frames, matched by
    // the wait below.
    EV_SetMoveObj(Zibex(), kZibexBacksTo.x, kZibexBacksTo.y, kZibexBacksTo.z, -534.2f, 0.0f, 1184.0f, 30);
    EV_Wait(30);
    EV_ClearFaceAnim(Zibex());
    EV_ClearMotionQueue(Zibex());
    // From here the recorded stick drives him instead of a move to a point; his queue was cleared
    // just before.
    EV_StartThread(kEv0062ZibexSlot, &Ev0062ZibexRunsOff);
    EV_Wait(1);
    EV_MsgClose();
    EV_Wait(40);
    FreshRyn(RynLibraryAction(kRynRuns), 1.0f, 0);
    EV_CameraFollowTask(Ryn());
    // Her goal is the point where CleanUp places her, so a scene played to its end shows little or
    // no jump.
    EV_MoveToPointEx(Ryn(), kEv0062EndX, kEv0062EndY, kEv0062EndZ, 0.6f, 0.0f);
    EV_Wait(10);
    Say(11, 867);
    EV_Wait(70);
    EV_LookAtTaskPoint(Ryn(), Zibex(), 0.0f, 7.0f, 0.0f);
    EV_MsgClose();
    EV_CameraFollowOff();
    EV_Wait(40);
}

void CleanUp() {
    // Moves go first: one still running could carry Ryn off the spot she is about to be given, or
    // act on the bird once it is freed.
    EV_ClearMoveObjAll();
    PlaceRynToStay({kEv0062EndX, kEv0062EndY, kEv0062EndZ}, kEv0062EndHeading);
    Cut({-546.83f, 19.75f, 1079.1f}, 0xFB00, 0x87C3, 0);
    EV_RemovePlayer(kEv0062ZibexSlot);
    FreeTaskRef(Ev0062.bird);
    EV_StopPlayer(0);
    FreeEventSoundSlots();
    EV_Wait(1);
    EV_CameraOff();
    EV_EnableControl();
}

// The direction Zibex's stick points on recorded pass i (the high byte of
// a heading), turning as the recording runs.
constexpr int32_t RunDirection(int i) {
    // Goes in a straight line from a at pass i0 to b at pass i1, in whole numbers cut towards
    // zero. Pass 77 gives 0xBF + (0x95 - 0xBF) * 7 / 14 = 191 - 21 = 170, or 0xAA.
    const auto lerp = [](int i0, int i1, int32_t a, int32_t b, int i2) {
        return a + (b - a) * (i2 - i0) / (i1 - i0);
    };
    if (i <= 70) return lerp(0, 70, 0xB3, 0xBF, i);
    if (i <= 84) return lerp(70, 84, 0xBF, 0x95, i);
    if (i <= 110) return 0x95;
    if (i <= 121) return lerp(110, 121, 0x95, 0xC1, i);
    if (i <= 143) return lerp(121, 143, 0xC1, 0xC8, i);
    if (i <= 159) return 0xB5;
    // Passes 160 and 161 are held at the value of pass 162, which is still 0xBE after the
    // division.
    if (i <= 170) return lerp(160, 170, 0xBE, 0xC0, i < 162 ? 162 : i);
    // The direction climbs past 0xFF instead of wrapping, so the line stays straight through a
    // full turn; RunSteps cuts it to a byte. Pass 190 gives 0x101, stored as 1.
    if (i <= 193) return lerp(170, 193, 0xC0, 0x10B, i);
    if (i <= 220) return 0x10B + (i & 1);
    return lerp(220, 227, 0x10C, 0xFB, i);
}
constexpr std::array<PadInputRecord, 231> RunSteps() {
    std::array<PadInputRecord, 231> steps{};
    // Fills passes 0 to 227, the last one RunDirection covers; the three after them keep the zeros
    // from the initialiser, a stick at rest.
    for (int i = 0; i < 228; ++i) {
        PadInputRecord& s = steps[static_cast<size_t>(i)];
        s.buttons = 0;
        s.direction = static_cast<int8_t>(static_cast<uint8_t>(RunDirection(i) & 0xFF));
        // Varies the push from pass to pass between 212 and 248, so it cannot overflow the byte:
        // pass 5 gives 212 + 35 = 247, pass 6 gives 212 + 5 = 217.
        s.strength = static_cast<uint8_t>(0xD4 + (i * 7) % 37);
    }
    return steps;
}
constexpr auto kRunSteps = RunSteps();

} // namespace

const PadInputList Ev0062ZibexRunsOff = {kRunSteps.data(), static_cast<uint32_t>(kRunSteps.size())};

void Ev0062Main(int32_t mode) {
    // Modes other than play and clean-up do nothing.
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0062);
        SheSpotsHim();
        SheRunsUp();
        SheShowsTheBird();
        HeRunsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0062Header = {Ev0062Main, Packs};

void BindEv0062() {
    // Static, because Packs and BirdTexlists keep these addresses after the function returns.
    static TexList first, second;
    BirdTexlists[0] = &first;
    BirdTexlists[1] = &second;
    Packs[0] = {"ZIBEX", ProgramTexlist("ZIBEX")};
    Packs[1] = {"VER1_WING", BirdTexlists[0]};
    Packs[2] = {"VER2_WING", BirdTexlists[1]};
    Packs[3] = {nullptr, nullptr};
}

// Ryn and Q-702 on Skarnhold.
#include "events/scripts/ryn/ev0065.h"

#include <cstdint>

#include "characters/frame/character_frame.h"
#include "characters/q702/q702.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/event_trace.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "fields/orlumbra/story_flags.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a long talk between two characters as one straight run of calls, with camera, motions,
// voices and text timed by frame waits. Ev0065Main in play mode clears the work, sets the stage
// and runs five parts in order, each relying on the places, motions and looks the one before left
// behind. The clean-up mode then brings the world to the same end state wherever the scene
// stopped: Ryn's final place, the door's bit, the sounds and the actors. The small helpers keep a
// line's number tied to its voice and the bird's motions in step with Ryn's. BindEv0065 must run
// before any of it.
Ev0065Work Ev0065;

// The order matters: Say finds the voice as 885 plus the index, so a line put in the middle would
// shift the voices of those after it.
constexpr EventMessageTable<29> Ev0065Lines = EnglishInEverySlot<29>({
    "\x07" "There, there. You're safe now.",   // 0 Ryn, voice 885
    "\x07" "What do you want?",                // 1 Ryn, voice 886
    "\x07" "Hand over the bird.",              // 2 Q-702, voice 887
    "\x07" "No way!",                          // 3 Ryn, voice 888
    "\x07" "Hand it over.",                    // 4 Q-702, voice 889
    "\x07" "I said no!",                       // 5 Ryn, voice 890
    "\x07" "State your reason.",               // 6 Q-702, voice 891
    "\x07" "I don't have to tell you!",        // 7 Ryn, voice 892
    "\x07" "Why do you want it, anyway?",      // 8 Ryn, voice 893
    "\x07" "...",                              // 9 Q-702, voice 894
    "\x07" "You don't even know?",             // 10 Ryn, voice 895
    "\x07" "You'll hurt us both,\nwon't you?", // 11 Ryn, voice 896
    "\x07" "Please, leave us alone.",          // 12 Ryn, voice 897
    "\x07" "Won't you help us?",               // 13 Ryn, voice 898
    "\x07" "Insufficient data.",               // 14 Q-702, voice 899
    "\x07" "You care for what\nyou do not know.", // 15 Q-702, voice 900
    "\x07" "Illogical.",                       // 16 Q-702, voice 901
    "\x07" "You poor thing.",                  // 17 Ryn, voice 902
    "\x07" "Nobody gave you a heart.",         // 18 Ryn, voice 903
    "\x07" "Come back, little one!",           // 19 Ryn, voice 904
    "\x07" "Go. Fly away from here.",          // 20 Q-702, voice 905
    "\x07" "Huh?",                             // 21 Ryn, voice 906
    "\x07" "Are you sure?",                    // 22 Ryn, voice 907
    "\x07" "It is dangerous here.",            // 23 Q-702, voice 908
    "\x07" "Hurry. We will soon\nreach the base in Orlumbra.", // 24 Q-702, voice 909
    "\x07" "You're kind.",                     // 25 Ryn, voice 910
    "\x07" "Not like the other robots.",       // 26 Ryn, voice 911
    "\x07" "You've got a soft side.",          // 27 Ryn, voice 912
    "\x07" "Let's be friends!",                // 28 Ryn, voice 913
});
static_assert(Ev0065Lines.AllCentred());

namespace {

using namespace ryn_scene;

// Ryn's event records A to G (40, 5, 21, 5, 31, 5, 32 frames), each of A,
// C-F paired with the bird's of the same letter; Q-702's A to C (30, 40,
// 30); entries of the two action tables.
enum Letter : int { kA, kB, kC, kD, kE, kF, kG };
// Letters are added to these: Ryn's kG is 34 + 6 = record 40, and Q-702's kC is 1 + 2 = record 3.
constexpr int32_t kFirstRynRecord = 34, kFirstQ702Record = 1;
constexpr int32_t kRynRuns = 45, kRynStands = 69;
constexpr int32_t kQ702Turns = 0, kQ702Stands = 1, kQ702Idle = 2, kQ702Walks = 3, kQ702StepsBack = 29;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

constexpr int32_t kSoundSet = 96, kMusic = 27;
// His 30-frame turn is waited for twice its length at most.
constexpr int32_t kTurnWait = 60;
constexpr int32_t kCompute = 1326, kFlutter = 1336, kWings = 1337, kRelease = 1334, kHum = 1333, kBlast = 1335;
// Also the spot from which the blast is heard later, though she has moved on by then.
constexpr Vec3 kRynFirst = {-100.0f, 0.0f, -33.37f};

TexPackTableEntry Packs[3];
TexList* BirdTexlist = nullptr;

Task* Ryn() { return EV_GetPlayer(0); }
Task* Q702() { return EV_GetPlayer(kEv0065Q702Slot); }
Task* Bird() { return Ev0065.bird; }
TexList* Q702Texlist() { return CharacterMainTable[Character::Q702].texlist; }
// Makes a number into a pointer that serves purely as a tag for a sound; nothing here reads
// through it. Owner(1) is kEv0065FirstSoundOwner itself and Owner(8) is seven above it. CleanUp
// stops the tags from 1 to kEv0065SoundOwners, so a new sound needs a number in that range.
const void* Owner(uint32_t n) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(kEv0065FirstSoundOwner + n - 1));
}

void RynMotion(Letter l, float speed, uint8_t mode, uint8_t blend = 0) {
    EV_QueueAction(Ryn(), RynEvMotion(kFirstRynRecord + l), RynTexlist(), speed, mode, blend);
}
// The letter indexes the bird's own array directly, without the base number that Ryn's records
// need.
void BirdHeld(Letter l, float speed, uint8_t mode, uint8_t blend = 0) {
    EV_QueueAction(Bird(), RynSceneFigureSlots.skarnholdBird[l], BirdTexlist, speed, mode, blend);
}
// Ryn's motion and the bird's of the same letter in her arms.
void Both(Letter l, float speed, uint8_t mode) {
    // Queued together at one speed and mode, so the bird's motion keeps time with the arms that
    // hold it.
    RynMotion(l, speed, mode);
    BirdHeld(l, speed, mode);
}
// Takes an entry of his general action table; Q702Motion below takes this scene's own records
// instead, so the numbers of the two don't mix.
void Q702Plays(int32_t entry, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Q702(), Q702LibraryAction(entry), Q702Texlist(), speed, mode, blend);
}
void Q702Motion(int32_t n, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Q702(), Q702EvMotion(kFirstQ702Record + n), Q702Texlist(), speed, mode, blend);
}
// The bird on Ryn's place, turned as she stands.
void BirdInHerArms() {
    // The bird gets her position with no offset; the held motions do the rest. Nothing keeps it
    // there, so this is called again after she has turned or walked. Without Ryn the bird stays
    // where it is.
    Task* r = Ryn();
    if (!r || !r->work) return;
    const Vec3 p = r->work->position;
    EV_SetPosition(Bird(), p.x, p.y, p.z);
    TurnAsRyn(Bird(), 0);
}
const char* Text(int line) { return Ev0065Lines.Line(static_cast<std::size_t>(line)); }
// A line: Ryn's mouth (none for Q-702), the voice and the text, shown for
// `frames` when given.
void Say(int line, const char* face, int32_t frames = -1) {
    if (face) Face(Ryn(), face);
    EV_PlayVoiceAfter(885 + line);
    if (frames >= 0) EV_MsgShowTimed(frames, Text(line));
    else EV_MsgShow(Text(line));
}
// Closes as soon as Say returns, so it suits lines with a frame count, which every call here
// gives. An untimed line needs Say, a wait such as EV_WaitVoiceEnd, and then the close.
void SayAndClose(int line, const char* face, int32_t frames = -1) {
    Say(line, face, frames);
    EV_MsgClose();
}
// The projection angle changed at once (over its one frame).
void Angle(int32_t angle) { EV_CameraPerspective(EventCurve::Linear, 1, angle); }
void CutAt(Vec3 a, int32_t bx, int32_t by, int32_t bz) { Cut(a, bx, by, bz); }
// Moves the camera's place and leaves its angles as the last cut or glide set them.
void MoveA(int32_t frames, Vec3 a) { EV_CameraMoveA(EventCurve::Linear, frames, a.x, a.y, a.z); }

// The opening: Ryn with the bird in her arms, Q-702 far across the room.
void SetUp() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    Cut({100.2f, 24.2f, 72.55f}, 0xFF00, 0xFF00, 0, EventCurve::Cosine);
    EV_CameraMoveA(EventCurve::Cosine, 120, -100.0f, 24.2f, 72.55f);
    Place(Ryn(), kRynFirst, 0xF215);
    EV_Wait(1);
    EV_ClearMotionQueue(Ryn());
    RynMotion(kA, 1.0f, kLoop, 1);
    EV_CreatePlayer(kEv0065Q702Slot, Q702Main, 140.0f, 0.0f, 43.0f, 0, 0xC000, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Q702());
    Q702Plays(kQ702Idle, 0.5f, kLoop, 1);
    Ev0065.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Ev0065.bird, SceneMade::Named, nullptr, "bird");
    // A passing place; BirdInHerArms puts it on Ryn two frames later, once its ground flags are
    // cleared.
    Place(Bird(), {-100.0f, 5.5f, -5.5f}, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Bird(), 0);
    EV_Wait(1);
    BirdInHerArms();
    BirdHeld(kA, 1.0f, kLoop, 1);
    Place(Q702(), {140.0f, 0.0f, 43.0f}, 0xC000);
    SetMusic(kMusic);
}

// Beats 1 to 4: she soothes the bird; Q-702 comes across the room.
void Q702Comes() {
    // The camera's 120-frame move from the set-up is still running; this wait outlasts it, so the
    // glide starts from a camera at rest.
    EV_Wait(150);
    Glide(100, {-100.0f, 7.95f, -17.93f}, 0xF503, 0xFF00, 0, EventCurve::Cosine);
    EV_Wait(120);
    Say(0, nullptr);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    // Moves of 0 frames act as a cut; the 120-frame move below then drifts on from this same
    // point, 2 along z.
    EV_CameraMoveA(EventCurve::Linear, 0, -115.83f, 3.45f, -33.88f);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0xFF00, 0xC000, 0);
    Angle(0x1C72);
    MoveA(120, {-115.83f, 3.45f, -31.88f});
    EV_Wait(90);
    // This look holds through the following parts until SheRunsOff switches it off, apart from
    // being aimed a little higher when he steps back.
    EV_LookAtTaskPoint(Ryn(), Q702(), 0.0f, 10.0f, 0.0f);
    EV_Wait(20);
    Glide(80, {-115.83f, 3.45f, 49.12f}, 0xFF00, 0xC000, 0, EventCurve::Cosine);
    EV_Wait(100);
    Angle(0x238E);
    Cut({85.72f, 7.21f, 43.5f}, 0x0300, 0xC000, 0, EventCurve::Cosine);
    MoveA(60, {93.47f, 7.78f, 43.5f});
    EV_Wait(80);
    Q702Motion(kA, 1.0f, kOnce, 16);
    MotionsEnd(Q702, kTurnWait);
    // The motion shows the turn while his heading stays; the heading changes once the motion is
    // over, so the walk starts facing the new way.
    EV_SetAngle(Q702(), 0, 0x8000, 0);
    EV_ClearMotionQueue(Q702());
    Q702Plays(kQ702Walks, 1.0f, kLoop, 16);
    EV_MoveToPointEx(Q702(), 135.0f, 0.0f, 10.0f, 0.75f, 0.06f);
    EV_Wait(60);
    // Replaces the first goal after 60 frames, whether or not he has reached it.
    EV_MoveToPointEx(Q702(), -40.0f, 0.0f, 10.0f, 0.75f, 0.06f);
    EV_CameraMoveA(EventCurve::Linear, 0, 125.61f, 3.02f, 100.16f);
    EV_CameraMoveB(EventCurve::Cosine, 0, 0x0C00, 0x3600, 0);
    MoveA(90, {137.28f, 3.02f, 53.6f});
    EV_Wait(90);
    MoveA(150, {145.56f, 3.02f, 20.56f});
    EV_ClearMotionQueue(Ryn());
    RynMotion(kB, 1.0f, kLoop, 1);
    EV_Wait(120);
    Angle(0x3111);
    // Brings him most of the way across just as the view cuts, so his long walk needn't be shown
    // in full. The goal is set afresh below from this new place.
    Place(Q702(), {-18.67f, 0.0f, 13.77f}, 0xC000);
    Cut({-97.01f, 16.35f, -85.84f}, 0xFEE4, 0x829D, 0, EventCurve::Cosine);
    EV_CameraMoveA(EventCurve::Cosine, 300, -106.99f, 16.35f, -85.2f);
    EV_MoveToPointEx(Q702(), -100.0f, 0.0f, 20.0f, 0.75f, 0.06f);
    MoveEnds(Q702);
    Q702Motion(kA, 1.0f, kOnce, 16);
    MotionsEnd(Q702, kTurnWait);
    EV_ClearMotionQueue(Q702());
    Q702Plays(kQ702Stands, 0.5f, kOnce, 16);
    Q702Plays(kQ702Idle, 0.5f, kLoop, 16);
    EV_SetAngle(Q702(), 0, 0x8000, 0);
    EV_Wait(60);
}

// Beats 5 to 14: his demand, her refusals and questions.
void TheDemand() {
    CutAt({-99.52f, 0.24f, -26.35f}, 0x12E4, 0xF5F3, 0);
    MoveA(70, {-101.45f, 0.24f, -26.84f});
    // Done by hand and not through Say, since here the text comes up before the voice; 886 is
    // still 885 + 1.
    Face(Ryn(), "EEE");
    EV_MsgShow(Text(1));
    EV_PlayVoiceAfter(886);
    EV_Wait(40);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    BirdHeld(kB, 1.0f, kOnce);
    EV_Wait(30);
    Angle(0x1555);
    CutAt({-102.08f, 4.23f, -52.95f}, 0xFDE4, 0x7FF3, 0);
    MoveA(90, {-102.08f, 16.21f, -52.38f});
    EV_Wait(90);
    SayAndClose(2, nullptr, 55);
    Angle(0x0E39);
    CutAt({-108.74f, 18.3f, 11.14f}, 0xF3EC, 0xF4F3, 0);
    // Motion C is 21 frames long and D is queued after 20, so the loop is waiting when C ends and
    // the pose has no gap. E and F below work alike, with 31 frames and a wait of 31.
    Both(kC, 1.0f, kOnce);
    EV_Wait(20);
    Both(kD, 1.0f, kLoop);
    Say(3, "F");
    EV_Wait(32);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_Wait(10);
    CutAt({-100.11f, 2.06f, -27.07f}, 0x0AE4, 0x7FF3, 0);
    SayAndClose(4, nullptr, 60);
    EV_Wait(20);
    CutAt({-107.92f, 14.19f, -5.32f}, 0xEFF4, 0xF4F3, 0);
    SayAndClose(5, "FF", 45);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(10);
    Angle(0x1555);
    CutAt({-128.35f, 2.34f, -44.91f}, 0x03E4, 0x95F3, 0);
    EV_SetAngle(Ryn(), 0, 0, 0);
    MoveA(70, {-127.49f, 2.34f, -45.43f});
    SayAndClose(6, nullptr, 30);
    MoveA(20, {-119.13f, 1.76f, -57.38f});
    EV_Wait(20);
    MoveA(300, {-116.55f, 1.76f, -58.92f});
    EV_Wait(10);
    SayAndClose(7, "FF", 60);
    Both(kE, 1.0f, kOnce);
    EV_Wait(31);
    Both(kF, 1.0f, kLoop);
    SayAndClose(8, "FFF", 90);
    // She was turned to heading 0 a few shots earlier; this sets the bird on her place again,
    // turned as she now stands.
    BirdInHerArms();
    Angle(0x238E);
    CutAt({-108.49f, 13.74f, -2.05f}, 0x00E4, 0x93F3, 0);
    SayAndClose(9, nullptr, 40);
    EV_Wait(40);
    Angle(0x1C72);
    CutAt({-116.01f, 0.88f, -23.63f}, 0x0AE4, 0xD2F3, 0);
    SayAndClose(10, "FF", 40);
    // Narrows the view slowly over 60 frames, unlike Angle, which does it at once.
    EV_CameraPerspective(EventCurve::Linear, 60, 0x1555);
    EV_Wait(60);
    SayAndClose(11, "FFF", 90);
    CutAt({-116.06f, 9.46f, -5.28f}, 0xFCE4, 0xEBF3, 0);
    EV_Wait(60);
    SayAndClose(12, "FF", 60);
}

// Beats 15 to 18: she goes to him and he steps back; he cannot compute.
void HeCannotSay() {
    MoveA(70, {-115.91f, 10.39f, 15.97f});
    EV_ClearMotionQueue(Ryn());
    RynMotion(kG, 1.0f, kLoop);
    EV_MoveToPointEx(Ryn(), -100.0f, 0.0f, -10.0f, 0.75f, 0.06f);
    // A zero offset keeps the bird on her own place while she walks. It is ended by hand in the
    // loop below.
    EV_SetMoveObjFollow(Bird(), 0.0f, 0.0f, 0.0f, -1, Ryn());
    EV_Wait(20);
    EV_LookOff(Q702());
    Q702Plays(kQ702StepsBack, 1.0f, kLoop, 16);
    // Slides him back from z 20, where his walk ended, to z 31 in 22 steps of 0.5, two frames
    // apart: 44 frames in all. The last pass sets the final place and leaves before the wait.
    // After the wait at k = 16, when he is at z 28, Ryn's walking motion gives way to a standing
    // one.
    for (int k = 0; k <= 22; ++k) {
        const float z = 20.0f + 0.5f * static_cast<float>(k);
        EV_SetPosition(Q702(), -100.0f, 0.0f, z);
        if (k == 22) break;
        EV_Wait(2);
        if (k == 16) {
            RynMotion(kF, 1.0f, kLoop);
            EV_LookAtTaskPoint(Ryn(), Q702(), 0.0f, 14.0f, 0.0f);
            // The follow has to end before the bird is placed, or it would go on setting the
            // bird's position.
            EV_ClearMoveObj(Bird());
            BirdInHerArms();
        }
    }
    Q702Plays(kQ702Idle, 1.0f, kLoop, 16);
    EV_Wait(45);
    SayAndClose(13, "CDECDEC", 90);
    EV_Wait(30);
    CutAt({-100.03f, 21.86f, -57.11f}, 0xF8E4, 0x7FF3, 0);
    EV_Wait(45);
    // His idle motion runs at 2.5 while he computes and drops back to 1.0 once the line is over.
    // The same pattern is used for the next two lines, each with its own sound owner.
    Q702Plays(kQ702Idle, 2.5f, kLoop, 0);
    PlaySound3D(kCompute, Owner(1), 1, 0, 40);
    SayAndClose(14, nullptr, 40);
    Q702Plays(kQ702Idle, 1.0f, kLoop, 0);
    EV_Wait(30);
    EV_PlayVoiceAfter(900);
    Q702Plays(kQ702Idle, 2.5f, kLoop, 0);
    PlaySound3D(kCompute, Owner(2), 1, 0, 120);
    EV_MsgShow(Text(15));
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Q702Plays(kQ702Idle, 1.0f, kLoop, 0);
    EV_Wait(30);
    Q702Plays(kQ702Idle, 2.5f, kLoop, 0);
    EV_PlayVoiceAfter(901);
    PlaySound3D(kCompute, Owner(3), 1, 0, 50);
    EV_MsgShowTimed(40, Text(16));
    EV_MsgClose();
    Q702Plays(kQ702Idle, 1.0f, kLoop, 0);
    EV_Wait(20);
    CutAt({-102.11f, 30.96f, 47.47f}, 0xEBE4, 0xFCF3, 0);
    EV_Wait(30);
    Say(17, "E", 30);
    EV_ClearFaceAnim(Ryn());
    SayAndClose(18, "ECD", 90);
}

// Beats 19 to 24: the bird slips away to him and he lets it go.
void TheBirdFliesOff() {
    CutAt({-110.56f, 12.99f, 3.68f}, 0xEE0B, 0xE31A, 0);
    MoveA(60, {-104.08f, 8.3f, -3.87f});
    EV_Wait(30);
    BirdHeld(kG, 1.0f, kLoop);
    PlaySound3D(kFlutter, Owner(4), 1, 0, 120);
    EV_Wait(30);
    EV_MsgClose();
    Angle(0x3111);
    CutAt({-128.5f, 18.39f, -10.87f}, 0xF2E4, 0xC0F3, 0);
    EV_QueueAction(Bird(), RynSceneFigureSlots.birdFollows, BirdTexlist, 1.0f, kLoop, 0);
    Task* q = Q702();
    // His place is read live, with the end of his backward steps as the fallback. From (-100, 0,
    // 31) the bird's goal comes to (-100, 17, 16), above and in front of him, and SheRunsOff
    // starts its next flight from exactly there.
    const Vec3 qp = q && q->work ? q->work->position : Vec3{-100.0f, 0.0f, 31.0f};
    EV_SetMoveObj(Bird(), -100.0f, 0.0f, -11.0f, qp.x, qp.y + 17.0f, qp.z - 15.0f, 60);
    Q702Plays(kQ702Idle, 2.0f, kLoop, 0);
    Face(Ryn(), "EC");
    EV_PlayVoiceAfter(904);
    EV_MsgShow(Text(19));
    EV_ClearFaceAnim(Ryn());
    EV_WaitVoiceEnd();
    EV_MsgClose();
    PlaySound3D(kWings, Owner(5), 1, 0, 240);
    MoveA(60, {-127.69f, 18.39f, 24.12f});
    EV_Wait(60);
    EV_QueueAction(Ryn(), RynLibraryAction(kRynStands), RynTexlist(), 1.0f, kLoop, 0);
    EV_Wait(60);
    CutAt({-100.0f, 16.65f, 27.26f}, 0x03E4, 0, 0);
    EV_CameraPerspective(EventCurve::Linear, 60, 0x238E);
    EV_Wait(60);
    EV_Wait(30);
    CutAt({-91.66f, 17.67f, 15.83f}, 0xFBE4, 0x65F3, 0);
    Q702Plays(kQ702Idle, 3.0f, kLoop, 0);
    PlaySound3D(kCompute, Owner(6), 1, 0, 150);
    MoveA(90, {-79.78f, 19.69f, -0.14f});
    EV_Wait(90);
    CutAt({-143.59f, 22.68f, 26.86f}, 0xF1E4, 0xBDF3, 0);
    MoveA(180, {-150.17f, 25.06f, 26.53f});
    EV_Wait(60);
    EV_ClearMotionQueue(Q702());
    Q702Plays(kQ702Walks, 1.0f, kLoop, 0);
    // The hum at the end of this part is placed at this same goal; move one and the other has to
    // follow.
    EV_MoveToPointEx(Q702(), -123.0f, 0.0f, 31.0f, 0.75f, 0.06f);
    EV_Wait(30);
    EV_SetAngle(Bird(), 0, 0xCB27, 0);
    MoveA(180, {-150.17f, 25.06f, 26.53f});
    PlaySound3D(kRelease, Owner(7), 1, 0, 60);
    Q702Plays(kQ702Turns, 0.3f, kLoop, 16);
    EV_Wait(60);
    SayAndClose(20, nullptr, 60);
    Angle(0x0E39);
    CutAt({-130.14f, 9.18f, 69.27f}, 0xFDE4, 0x03F3, 0);
    MoveA(20, {-97.3f, 9.18f, 48.32f});
    EV_Wait(20);
    MoveA(80, {-94.91f, 9.18f, 48.32f});
    Say(21, "C");
    EV_Wait(10);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(50);
    EV_MsgClose();
    Angle(0x271C);
    CutAt({-145.76f, 3.59f, 41.21f}, 0x023A, 0xD65D, 0);
    MoveA(50, {-146.32f, 15.57f, 41.55f});
    EV_ClearMotionQueue(Q702());
    // At half speed the 40-frame record takes 80 frames, so motion C, queued 50 frames later,
    // waits behind it and follows without a break.
    Q702Motion(kB, 0.5f, kOnce, 32);
    EV_Wait(50);
    MoveA(80, {-146.32f, 20.0f, 41.59f});
    Q702Motion(kC, 1.0f, kLoop, 0);
    EV_Wait(30);
    PlaySoundAtPos(kHum, nullptr, 0, 120, -123.0f, 0.0f, 31.0f);
    EV_Wait(15);
}

// Beats 25 to 32: the blast; his warning; her thanks; she runs off.
void SheRunsOff() {
    CutAt({-111.76f, 2.42f, 10.19f}, 0x0370, 0xE667, 0);
    // Set with an OR so that the flag's other bits stay as they are. CleanUp sets the same bit, so
    // a scene stopped before the blast leaves the same door state.
    EventFlags[kSlidingDoorModeFlag] |= kEv0065DoorBit;
    PlaySoundAt(kBlast, Owner(8), 1, 120, 120, kRynFirst.x, 0.1f, kRynFirst.z);
    StartRumbleTimed(0, 3);
    Glide(120, {-120.68f, 2.21f, 22.47f}, 0x0E70, 0xE667, 0);
    EV_CameraPerspective(EventCurve::Linear, 120, 0x3111);
    EV_Wait(120);
    MoveA(270, {-123.99f, 2.21f, 27.02f});
    EV_Wait(60);
    Say(22, "E", 60);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_Wait(30);
    Glide(120, {-137.38f, 19.48f, 24.08f}, 0xF4E4, 0xBAF3, 0x0150);
    EV_LookOff(Ryn());
    EV_ClearMotionQueue(Ryn());
    EV_QueueAction(Ryn(), RynLibraryAction(kRynRuns), RynTexlist(), 1.5f, kLoop, 32);
    EV_MoveToPointEx(Ryn(), -74.0f, 0.0f, 15.0f, 0.75f, 0.06f);
    EV_SetAngle(Bird(), 0, 0x4000, 0);
    EV_Wait(1);
    // Starts where the flight to Q-702 ended and finishes 12 above and 2 beyond Ryn's goal of
    // (-74, 0, 15), the offset at which it follows her when she runs off.
    EV_SetMoveObj(Bird(), -100.0f, 17.0f, 16.0f, -74.0f, 12.0f, 17.0f, 80);
    EV_Wait(80);
    EV_ClearMotionQueue(Ryn());
    EV_QueueAction(Ryn(), RynLibraryAction(kRynStands), RynTexlist(), 1.0f, kLoop, 1);
    EV_SetAngle(Ryn(), 0, 0xD44C, 0);
    EV_LookAtTaskPoint(Ryn(), Q702(), 0.0f, 14.0f, 0.0f);
    EV_ClearMoveObj(Bird());
    EV_Wait(1);
    EV_SetAngle(Bird(), 0, 0xC000, 0);
    EV_Wait(30);
    EV_PlayVoiceAfter(908);
    EV_MsgShowTimed(60, Text(23));
    EV_Wait(15);
    Glide(150, {-139.29f, 20.02f, 23.84f}, 0xF4E4, 0xBAF3, 0x0150);
    EV_Wait(45);
    Say(24, nullptr, 120);
    // The text was timed at 120 frames, but the box isn't closed until the voice has ended too.
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Angle(0x1C72);
    CutAt({-87.57f, 3.9f, 9.86f}, 0x06E4, 0xA9F3, 0);
    MoveA(250, {-86.02f, 3.9f, 7.29f});
    EV_Wait(30);
    Say(25, "EE");
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ryn());
    Say(26, "CC", 90);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_Wait(30);
    CutAt({-35.45f, 8.35f, 18.92f}, 0xFEE4, 0x3FF3, 0);
    EV_LookOff(Ryn());
    MoveA(300, {-31.45f, 8.46f, 18.92f});
    Say(27, "FF0", 80);
    Say(28, "FFF", 60);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_Wait(20);
    EV_SetAngle(Bird(), 0, 0x4000, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Ryn());
    EV_MoveToPointEx(Ryn(), -10.0f, 0.0f, 15.0f, 0.75f, 0.06f);
    // The 200 frames cover both running shots, 90 before the next cut and 110 after it, so the
    // bird needs no placing when she is moved between them.
    EV_SetMoveObjFollow(Bird(), 0.0f, 12.0f, 2.0f, 200, Ryn());
    EV_QueueAction(Ryn(), RynLibraryAction(kRynRuns), RynTexlist(), 2.0f, kLoop, 16);
    EV_Wait(90);
    Angle(0x3111);
    CutAt({-136.71f, 18.85f, 11.68f}, 0xF2E4, 0xC0F3, 0x0500);
    // She is put back where this run began, so the new view shows it from the start; the goal is
    // then set far across the room.
    Place(Ryn(), {-74.0f, 0.0f, 15.0f}, 0x8000);
    EV_ClearMotionQueue(Ryn());
    EV_QueueAction(Ryn(), RynLibraryAction(kRynRuns), RynTexlist(), 2.0f, kLoop, 16);
    EV_MoveToPointEx(Ryn(), 137.5f, 0.0f, 10.0f, 0.75f, 0.06f);
    MoveA(80, {-136.35f, 18.85f, 26.67f});
    EV_Wait(110);
    CutAt({-104.83f, 11.15f, 4.3f}, 0xFFE4, 0x56F3, 0);
    MoveA(30, {-99.5f, 11.15f, 12.77f});
    EV_Wait(20);
    // The end place is already set here while the scene is still on; CleanUp sets it again for a
    // scene that was stopped early.
    EV_SetPosition(Ryn(), kEv0065EndX, kEv0065EndY, kEv0065EndZ);
    EV_Wait(2);
}

// Runs down in order: movers stop before the bird they move is freed, Ryn is stopped before she is
// placed, and the camera and control are given back last, when she already stands at her end
// place.
void CleanUp() {
    EV_ClearMoveObjAll();
    StopMusic();
    // The room's placed sounds end with the scene, however it ended; the
    // door's bit is set as the blast would have set it.
    for (uint32_t n = 1; n <= kEv0065SoundOwners; ++n) StopSoundByOwner(Owner(n));
    EventFlags[kSlidingDoorModeFlag] |= kEv0065DoorBit;
    EV_StopPlayer(0);
    PlaceRynToStay({kEv0065EndX, kEv0065EndY, kEv0065EndZ}, kEv0065EndHeading);
    FreeTaskRef(Ev0065.bird);
    EV_RemovePlayer(kEv0065Q702Slot);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

// Any mode other than these two does nothing. The work is cleared before the set-up so that no
// reference from an earlier run is taken for this one's.
void Ev0065Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0065);
        SetUp();
        Q702Comes();
        TheDemand();
        HeCannotSay();
        TheBirdFliesOff();
        SheRunsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0065Header = {Ev0065Main, Packs};

// Both lists are static because the pack table keeps their addresses after this returns; the null
// pair ends the table.
void BindEv0065() {
    static TexList held, flying;
    BirdTexlist = &held;
    Packs[0] = {"VER1_WING", BirdTexlist};
    Packs[1] = {"VER2_WING", &flying};
    Packs[2] = {nullptr, nullptr};
}

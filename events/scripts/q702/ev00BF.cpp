// Ryn and the bird.
#include "events/scripts/q702/ev00BF.h"

#include <cstdint>

#include "characters/ryn/ryn.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_trace.h"
#include "events/objects/actors/joined_actors.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/objects/effects/movers.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Runs a cutscene between Ryn, Q-702 and the bird. In play mode the main function calls one
// function per group of beats, and each blocks on waits while motions, camera glides and voices
// run. The beats share the players in their slots, the bird's task reference and the texture lists
// in Packs, and each starts from the places, looks and lens the one before it left, so their order
// is fixed. The motion helpers take their lists from Packs, so the bind function has to run before
// the scene plays. The clean-up mode sets the end state by itself and does not rely on how far
// play got.
Ev00BFWork Ev00BF;

constexpr EventMessageTable<28> Ev00BFLines = EnglishInEverySlot<28>({
    "\x07" "Stay back! Go away!",                          // 0 Ryn, voice 1242
    "\x07" "Give me the bird.",                            // 1 Q-702, voice 1243
    "\x07" "Never!",                                       // 2 Ryn, voice 1244
    "\x07" "Resistance is pointless.\nGive me the bird.",  // 3 Q-702, voice 1245
    "\x07" "I told you, no!",                              // 4 Ryn, voice 1246
    "\x07" "Why not?",                                     // 5 Q-702, voice 1247
    "\x07" "That's none of\nyour business!",               // 6 Ryn, voice 1248
    "\x07" "Why do you even\nwant this bird?",             // 7 Ryn, voice 1249
    "\x07" "I have no data\non that.",                     // 8 Q-702, voice 1250
    "\x07" "You don't even know why?",                     // 9 Ryn, voice 1251
    "\x07" "You mean to hurt it,\ndon't you?",             // 10 Ryn, voice 1252
    "\x07" "Please, help us instead.",                     // 11 Ryn, voice 1253
    "\x07" "Can't you tell\nhow I feel?",                  // 12 Ryn, voice 1254
    "\x07" "Cannot process.",                              // 13 Q-702, voice 1255
    "\x07" "Why save what is\nof no use to you?",          // 14 Q-702, voice 1256
    "\x07" "Cannot process...",                            // 15 Q-702, voice 1257
    "\x07" "I feel sorry for you.",                        // 16 Ryn, voice 1258
    "\x07" "Graxol never gave you\nany feelings.",         // 17 Ryn, voice 1259
    "\x07" "Wait! Come back!",                             // 18 Ryn, voice 1260
    "\x07" "Go. Both of you.",                             // 19 Q-702, voice 1261
    "\x07" "Huh?",                                         // 20 Ryn, voice 1262
    "\x07" "You're letting us go?\nWhy?",                  // 21 Ryn, voice 1263
    "\x07" "It is dangerous here.",                        // 22 Q-702, voice 1264
    "\x07" "Hurry. This ship will soon\nreach the Orlumbra base.", // 23 Q-702, voice 1265
    "\x07" "But...",                                       // 24 Ryn, voice 1266
    "\x07" "You're not like\nthe other robots.",           // 25 Ryn, voice 1267
    "\x07" "Deep down, you're\na good person.",            // 26 Ryn, voice 1268
    "\x07" "We can be friends.\nGoodbye!",                 // 27 Ryn, voice 1269
});
// Checked while compiling, so a line added without the centring mark stops the build.
static_assert(Ev00BFLines.AllCentred());

namespace {

using namespace q702_scene;

constexpr int32_t kSoundSet = 96, kMusic = 27, kFirstVoice = 1242;
// ___Q702_ACTIONS and ___RYN_ACTIONS entries.
constexpr int32_t kQ702Turns = 0, kQ702Stands = 1, kQ702Idle = 2, kQ702Walks = 3, kQ702StepsBack = 29;
constexpr int32_t kRynRuns = 45, kRynStands = 69;
// The bird's actions in her arms, A to F, and as it stirs.
constexpr int kCarryA = 0, kCarryB = 1, kCarryC = 2, kCarryD = 3, kCarryE = 4, kCarryF = 5, kMeet = 6;
constexpr int32_t kCompute = 1326, kFlutter = 1336, kWings = 1337, kRelease = 1334, kHum = 1333, kBlast = 1335;
// A walk's move values.
constexpr float kWalkA = 0.75f, kWalkB = 0.06f;
// Q-702's waits for its motions to play out, at most.
constexpr int32_t kMotionWait = 300;
constexpr auto Lin = EventCurve::Linear;

// Three packs and the null entry that ends the list. The getters below read fixed places in it, so
// the order BindEv00BF fills it in matters.
TexPackTableEntry Packs[4];
TexList* BirdList() { return Packs[0].list; }
TexList* RynList() { return Packs[2].list; }

Task* Ryn() { return EV_GetPlayer(kEv00BFRynSlot); }
// Can be null, so the beats test it before they move the bird.
Task* Bird() { return Ev00BF.bird.get(); }
// Makes a tag from a number, 1 to kEv00BFSoundOwners: Owner(1) is 0xCB80001 and Owner(8) is
// 0xCB80008. Nothing here reads through the pointer. It only names a sound so that CleanUp can
// stop it with the same number.
const void* Owner(uint32_t n) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(kEv00BFFirstSoundOwner + n - 1));
}
const char* Text(int line) { return Ev00BFLines.Line(static_cast<std::size_t>(line)); }

void RynPlays(const Action* a, float speed, uint8_t mode, uint8_t blend) { EV_QueueAction(Ryn(), a, RynList(), speed, mode, blend); }
void BirdPlays(const Action* a, float speed, uint8_t mode, uint8_t blend = 0) {
    EV_QueueAction(Bird(), a, BirdList(), speed, mode, blend);
}
// Here k picks from the figure table, kCarryA to kMeet. The bird's flight motion is a separate
// field and goes through BirdPlays.
void BirdHeld(int k, float speed, uint8_t mode, uint8_t blend = 0) {
    BirdPlays(RynSceneFigureSlots.skarnholdBird[k], speed, mode, blend);
}
// Ryn's motion with the bird's of the same beat in her arms.
void Both(SceneAction ryn, int bird, uint8_t mode) {
    // Both motions get the same speed and no blend, and are queued in the same frame, so that the
    // bird keeps step with her arms.
    RynPlays(Record(ryn), 1.0f, mode, 0);
    BirdHeld(bird, 1.0f, mode);
}
void Q702Idles(float speed, uint8_t blend = 0) { Q702Plays(Q702LibraryAction(kQ702Idle), kLoop, blend, speed); }
// With the default of one frame the lens changes at once, as a cut needs. A longer count zooms
// while the scene goes on.
void Angle(int32_t angle, int32_t frames = 1) { EV_CameraPerspective(Lin, frames, angle); }
// A glide of 0 frames is a cut. Position and angles are set together, so no frame shows the new
// place with the old direction.
void Shot(Vec3 a, int32_t bx, int32_t by, int32_t bz = 0) {
    GlideA(0, a);
    EV_CameraMoveB(Lin, 0, bx, by, bz);
}
// Only starts the move. The caller waits for its end or for a number of frames, and a second Walk
// may replace one still under way.
void Walk(Task* t, Vec3 to) { EV_MoveToPointEx(t, to.x, to.y, to.z, kWalkA, kWalkB); }
// Waits for Q-702's queue to play out: the loop in front ends its round,
// then what was appended plays once; a motion its body cannot play never
// leaves the queue, so the wait has an end.
void Q702MotionsEnd() { ryn_scene::MotionsEnd(Q702, kMotionWait); }

// The bird takes Ryn's angles: her tilts, and her heading from her stored yaw.
void BirdTurnsAsRyn() {
    // Without Ryn, her work or the bird there is nothing to copy, and the bird keeps the angles it
    // has.
    Task* r = Ryn();
    if (!r || !r->work || !Bird()) return;
    const auto& rot = r->work->rotation;
    // Her stored yaw is not counted the way EV_SetAngle counts a heading, so it is converted
    // first. The mask keeps the result within one turn, 0 to 0xFFFF.
    EV_SetAngle(Bird(), rot.x, Heading::FromPlayerYaw(PlayerYaw(rot.y)).Units() & 0xFFFF, rot.z);
}
// Copies her place and angles once. It does not tie the bird to her: if she walks on, the bird
// stays unless a follow move is set.
void BirdOnRyn() {
    Task* r = Ryn();
    if (!r || !r->work || !Bird()) return;
    const Vec3 p = r->work->position;
    EV_SetPosition(Bird(), p.x, p.y, p.z);
    BirdTurnsAsRyn();
}

// A line: the voice, then the text, shown for `frames` when given (and
// left open otherwise).
void Say(int line, int32_t frames = -1) {
    // Without a frame count the window stays open and the caller has to close it or put the next
    // line in it. Even a timed line stays open here; SayAndClose is the one that closes it.
    EV_PlayVoiceAfter(kFirstVoice + line);
    if (frames >= 0) EV_MsgShowTimed(frames, Text(line));
    else EV_MsgShow(Text(line));
}
void SayAndClose(int line, int32_t frames) {
    Say(line, frames);
    EV_MsgClose();
}
// One of Ryn's lines with her face string, cleared after it.
void RynSays(int line, const char* face, int32_t frames) {
    // The face string runs on its own, so it is cleared once the line is over.
    ryn_scene::Face(Ryn(), face);
    SayAndClose(line, frames);
    EV_ClearFaceAnim(Ryn());
}
// For lines that last as long as their voice instead of a set number of frames.
void SayAndWaitVoice(int line) {
    Say(line);
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

// Sets up everything the later beats look up. The one-frame waits let newly made tasks run before
// they are given motions and places.
void MakeTheCast() {
    StartQ702Scene();
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    Place(Q702(), kEv00BFQ702Start, kEv00BFLeftHeading);
    EV_CreatePlayer(static_cast<uint8_t>(kEv00BFRynSlot), RynMain, kEv00BFRynAt.x, kEv00BFRynAt.y, kEv00BFRynAt.z, 0,
                    kEv00BFRynHeading, 0);
    Ev00BF.bird = EV_CreateJoinedActorA();
    TraceSceneMade(Bird(), SceneMade::Named, nullptr, "bird");
    // A first place only; BirdOnRyn below moves the bird to Ryn before the scene's first shot.
    Place(Bird(), {-100.0f, 5.5f, -5.5f}, 0);
    EV_Wait(1);
    Q702Plays(Q702LibraryAction(kQ702Idle), kLoop, 0, 0.5f, true);
    EV_ClearMotionQueue(Ryn());
    RynPlays(Record(RynBirdActionA), 1.0f, kLoop, 1);
    Place(Ryn(), kEv00BFRynAt, kEv00BFRynHeading);
    EV_SetGroundFlags(Bird(), 0);
    EV_Wait(1);
    Place(Q702(), kEv00BFQ702Start, kEv00BFLeftHeading);
    // Has to come after Ryn is placed, since it copies where she stands at that moment.
    BirdOnRyn();
    BirdHeld(kCarryA, 1.0f, kLoop, 1);
    SetMusic(kMusic);
}

// Beats 3 to 5: the room from afar; Q-702 walks in and up to her.
void TheRobotWalksIn() {
    Angle(0x238E);
    Shot({-92.69f, 20.88f, 105.44f}, 0xFE00, 0xC000);
    // The glide runs by itself and the wait below matches its 90 frames. Where a wait is shorter
    // than its glide, the camera is still moving when the next step starts.
    GlideA(90, {-92.69f, 20.88f, 31.44f});
    EV_Wait(90);
    Shot({115.31f, 15.67f, 67.44f}, 0xFE00, 0xC000);
    GlideA(45, {115.31f, 15.67f, 44.44f});
    EV_Wait(45);
    GlideA(45, {115.31f, 15.67f, 41.44f});
    EV_Wait(30);
    Q702Plays(Record(Q702EventAction5), kOnce, 16);
    Q702MotionsEnd();
    // The heading jumps a quarter turn, from the 0xC000 it was placed with to 0x8000, only when
    // the motion has played out. Set sooner, the body would swing round in the middle of the
    // motion.
    EV_SetAngle(Q702(), 0, 0x8000, 0);
    Q702Plays(Q702LibraryAction(kQ702Walks), kLoop, 16, 1.0f, true);
    Walk(Q702(), {135.0f, 0.0f, 16.0f});
    EV_Wait(60);
    Shot({127.3f, 15.77f, 46.45f}, 0xFE00, 0);
    EV_CameraFollowTask(Q702());
    // Replaces the walk begun 60 frames earlier, whether or not that one has arrived.
    Walk(Q702(), {-100.0f, 0.0f, 20.0f});
    // The long walk from about x 135 to -100 is waited out by its end, not by frames, because the
    // camera follows the robot until it arrives. The follow is switched off before the next glide
    // so that the two don't both steer the camera.
    EV_WaitMoveEnd(Q702());
    EV_CameraFollowOff();
    Glide(45, {-129.52f, 16.45f, 42.86f}, 0xFC00, 0xE600);
    // Her gaze stays on the robot from here; she is not told to look away until ItWarnsHer.
    EV_LookAtTaskPoint(Ryn(), Q702(), 0.0f, 14.0f, 0.0f);
    Q702Plays(Record(Q702EventAction5), kOnce, 16);
    Q702MotionsEnd();
    EV_SetAngle(Q702(), 0, 0x8000, 0);
    EV_ClearMotionQueue(Q702());
    GlideA(60, {-134.85f, 17.33f, 50.06f});
    Q702Plays(Q702LibraryAction(kQ702Stands), kOnce, 0);
    Q702Plays(Q702LibraryAction(kQ702Idle), kLoop, 8, 0.5f);
    EV_Wait(60);
}

// Line 0: her face starts before the line for Japanese voices, after the
// voice request for English ones.
void SheTellsItToGo() {
    Angle(0x3111);
    Shot({-99.52f, 0.24f, -26.35f}, 0x12E4, 0xF5F3);
    GlideA(70, {-101.45f, 0.24f, -26.84f});
    // FaceFor gives back the string for the voice language in use, so passing null for the other
    // language turns it into a test of which one is playing.
    const bool japanese = FaceFor("EEE", nullptr) != nullptr, english = FaceFor(nullptr, "EEE") != nullptr;
    if (japanese) ryn_scene::Face(Ryn(), "EEE");
    EV_PlayVoiceAfter(kFirstVoice);
    if (english) ryn_scene::Face(Ryn(), "EEE");
    EV_MsgShow(Text(0));
    EV_Wait(40);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
}

// Beats 7 to 19: the demand, her refusals and questions.
void TheDemand() {
    BirdHeld(kCarryB, 1.0f, kOnce);
    EV_Wait(30);
    Angle(0x1555);
    Shot({-102.08f, 4.23f, -52.95f}, 0xFDE4, 0x7FF3);
    GlideA(90, {-102.08f, 16.21f, -52.38f});
    EV_Wait(90);
    SayAndClose(1, 55);
    Angle(0x0E39);
    Shot({-108.74f, 18.3f, 11.14f}, 0xF3EC, 0xF4F3);
    // The opening motion is given 20 frames before the looping one takes over, and she and the
    // bird change in the same frame. The D and E pair further down works the same way with 31.
    Both(RynBirdActionB, kCarryC, kOnce);
    EV_Wait(20);
    Both(RynBirdActionC, kCarryD, kLoop);
    ryn_scene::Face(Ryn(), "F");
    Say(2);
    EV_Wait(32);
    EV_ClearFaceAnim(Ryn());
    EV_MsgClose();
    EV_Wait(10);
    Shot({-100.11f, 2.06f, -27.07f}, 0x0AE4, 0x7FF3);
    SayAndWaitVoice(3);
    EV_Wait(20);
    Shot({-107.92f, 14.19f, -5.32f}, 0xEFF4, 0xF4F3);
    // The string depends on the voice language: "FF" for Japanese voices, "F" for English ones.
    ryn_scene::Face(Ryn(), FaceFor("FF", "F"));
    SayAndClose(4, 45);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(10);
    Angle(0x1555);
    Shot({-128.35f, 2.34f, -44.91f}, 0x03E4, 0x95F3);
    EV_SetAngle(Ryn(), 0, 0, 0);
    GlideA(70, {-127.49f, 2.34f, -45.43f});
    SayAndClose(5, 30);
    GlideA(20, {-119.13f, 1.76f, -57.38f});
    EV_Wait(20);
    GlideA(300, {-116.55f, 1.76f, -58.92f});
    EV_Wait(10);
    RynSays(6, "FF", 60);
    Both(RynBirdActionD, kCarryE, kOnce);
    EV_Wait(31);
    Both(RynBirdActionE, kCarryF, kLoop);
    RynSays(7, "FFF", 90);
    BirdTurnsAsRyn();
    Angle(0x238E);
    Shot({-108.49f, 13.74f, -2.05f}, 0x00E4, 0x93F3);
    SayAndClose(8, 40);
    EV_Wait(40);
    Angle(0x1C72);
    Shot({-116.01f, 0.88f, -23.63f}, 0x0AE4, 0xD2F3);
    RynSays(9, "FF", 40);
    Angle(0x1555, 60);
    EV_Wait(60);
    RynSays(10, "FFF", 90);
    Shot({-116.06f, 9.46f, -5.28f}, 0xFCE4, 0xEBF3);
    EV_Wait(60);
    RynSays(11, "FF", 60);
}

// Beats 20 and 21: she steps toward the robot with the bird and it backs
// away, 0.5 every two frames from z 20 to 31.
void ItBacksAway() {
    GlideA(70, {-115.91f, 10.39f, 15.97f});
    EV_ClearMotionQueue(Ryn());
    RynPlays(Record(RynBirdActionF), 1.0f, kLoop, 0);
    Walk(Ryn(), {-100.0f, 0.0f, -11.0f});
    // Keeps the bird on her while she walks. The -1 sets no end, so the follow lasts until it is
    // cleared in the loop below.
    if (Bird()) EV_SetMoveObjFollow(Bird(), 0.0f, 0.0f, 0.0f, -1, Ryn());
    EV_Wait(20);
    EV_LookOff(Q702());
    Q702Plays(Q702LibraryAction(kQ702StepsBack), kLoop, 16);
    // Step k puts the robot at z 20 + 0.5k. The last, k = 22, sets z 31 and leaves before the
    // wait, so the whole retreat takes 22 waits of 2 frames, 44 in all.
    for (int k = 0; k <= 22; ++k) {
        EV_SetPosition(Q702(), -100.0f, 0.0f, 20.0f + 0.5f * static_cast<float>(k));
        if (k == 22) break;
        EV_Wait(2);
        // Reached 34 frames into the retreat, with the robot at z 28: Ryn goes back to her
        // standing motion while it still has three units to go.
        if (k == 16) {
            RynPlays(Record(RynBirdActionE), 1.0f, kLoop, 0);
            EV_LookAtTaskPoint(Ryn(), Q702(), 0.0f, 14.0f, 0.0f);
            // The follow is dropped first, then the bird is set exactly on her, so it starts the
            // next beat from her place and angles.
            if (Bird()) EV_ClearMoveObj(Bird());
            BirdOnRyn();
        }
    }
    Q702Idles(1.0f, 16);
    EV_Wait(45);
}

// Beats 22 and 23: it cannot process what she asks; her pity.
void ItCannotProcess() {
    RynSays(12, "CDECDEC", 90);
    EV_Wait(30);
    Shot({-100.03f, 21.86f, -57.11f}, 0xF8E4, 0x7FF3);
    EV_Wait(45);
    // The idle loop runs at 2.5 while the robot tries to find an answer and goes back to 1.0 after
    // each reply. The compute sound marks the same stretches.
    Q702Idles(2.5f);
    PlaySound3D(kCompute, Owner(1), 1, 0, 40);
    SayAndClose(13, 40);
    Q702Idles(1.0f);
    EV_Wait(30);
    // Written out instead of using Say because the sound has to start between the voice and the
    // text.
    EV_PlayVoiceAfter(kFirstVoice + 14);
    Q702Idles(2.5f);
    PlaySound3D(kCompute, Owner(2), 1, 0, 120);
    EV_MsgShow(Text(14));
    EV_WaitVoiceEnd();
    EV_MsgClose();
    Q702Idles(1.0f);
    EV_Wait(30);
    Q702Idles(2.5f);
    EV_PlayVoiceAfter(kFirstVoice + 15);
    PlaySound3D(kCompute, Owner(3), 1, 0, 50);
    EV_MsgShowTimed(40, Text(15));
    EV_MsgClose();
    Q702Idles(1.0f);
    EV_Wait(20);
    Shot({-102.11f, 30.96f, 47.47f}, 0xEBE4, 0xFCF3);
    EV_Wait(30);
    ryn_scene::Face(Ryn(), "E");
    // The window is left open on purpose: the next line goes into it, and RynSays then closes it.
    Say(16, 30);
    EV_ClearFaceAnim(Ryn());
    RynSays(17, "ECD", 90);
}

// Beats 24 to 28: the bird stirs and flies over to the robot.
void TheBirdFliesToIt() {
    Shot({-110.56f, 12.99f, 3.68f}, 0xEE0B, 0xE31A);
    GlideA(60, {-104.08f, 8.3f, -3.87f});
    EV_Wait(30);
    BirdHeld(kMeet, 1.0f, kLoop);
    PlaySound3D(kFlutter, Owner(4), 1, 0, 120);
    EV_Wait(30);
    EV_MsgClose();
    Angle(0x3111);
    Shot({-128.5f, 18.39f, -10.87f}, 0xF2E4, 0xC0F3);
    BirdPlays(RynSceneFigureSlots.birdFollows, 1.0f, kLoop);
    Task* q = Q702();
    // The fallback is the spot where ItBacksAway leaves the robot, so the flight has the same goal
    // even if its work can't be read.
    const Vec3 qp = q && q->work ? q->work->position : Vec3{-100.0f, 0.0f, 31.0f};
    // Flies in 60 frames from where Ryn's walk ended to a point 17 above the robot and 15 short of
    // it in z. With the robot at (-100, 0, 31) that is (-100, 17, 16), the very point from which
    // ItWarnsHer starts the flight back. Changing one means changing the other.
    if (Bird()) EV_SetMoveObj(Bird(), -100.0f, 0.0f, -11.0f, qp.x, qp.y + 17.0f, qp.z - 15.0f, 60);
    Q702Idles(2.0f);
    ryn_scene::Face(Ryn(), "SK");
    SayAndWaitVoice(18);
    EV_ClearFaceAnim(Ryn());
    PlaySound3D(kWings, Owner(5), 1, 0, 240);
    GlideA(60, {-127.69f, 18.39f, 24.12f});
    EV_Wait(60);
    // Her arms are empty now, so she leaves the carrying motion for a plain stand.
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 0);
    EV_Wait(60);
    Shot({-100.0f, 16.65f, 27.26f}, 0x03E4, 0);
    Angle(0x238E, 60);
    EV_Wait(60);
    EV_Wait(30);
    Shot({-91.66f, 17.67f, 15.83f}, 0xFBE4, 0x65F3);
    Q702Idles(3.0f);
    PlaySound3D(kCompute, Owner(6), 1, 0, 150);
    GlideA(90, {-79.78f, 19.69f, -0.14f});
    EV_Wait(90);
}

// Beats 29 to 31: it turns away, tells them to go and lets Ryn out; the
// room shakes.
void ItLetsThemGo() {
    Shot({-143.59f, 22.68f, 26.86f}, 0xF1E4, 0xBDF3);
    GlideA(180, {-150.17f, 25.06f, 26.53f});
    EV_Wait(60);
    Q702Plays(Q702LibraryAction(kQ702Walks), kLoop, 0, 1.0f, true);
    // Ends at the place CleanUp also sets, so the robot doesn't jump when the played scene
    // finishes.
    Walk(Q702(), kEv00BFLeftAt);
    EV_Wait(30);
    EV_SetAngle(Bird(), 0, 0xCB27, 0);
    GlideA(180, {-150.17f, 25.06f, 26.53f});
    PlaySound3D(kRelease, Owner(7), 1, 0, 60);
    Q702Plays(Q702LibraryAction(kQ702Turns), kLoop, 16, 0.3f);
    EV_Wait(60);
    SayAndClose(19, 60);
    Angle(0x0E39);
    Shot({-130.14f, 9.18f, 69.27f}, 0xFDE4, 0x03F3);
    GlideA(20, {-97.3f, 9.18f, 48.32f});
    EV_Wait(20);
    GlideA(80, {-94.91f, 9.18f, 48.32f});
    ryn_scene::Face(Ryn(), "C");
    Say(20);
    EV_Wait(10);
    // Her face stops after 10 frames while the text stays up 50 more.
    EV_ClearFaceAnim(Ryn());
    EV_Wait(50);
    EV_MsgClose();
    Angle(0x271C);
    Shot({-145.76f, 3.59f, 41.21f}, 0x023A, 0xD65D);
    GlideA(50, {-146.32f, 15.57f, 41.55f});
    Q702Plays(Record(Q702EventAction7), kOnce, 32, 0.5f, true);
    EV_Wait(50);
    GlideA(80, {-146.32f, 20.0f, 41.59f});
    Q702Plays(Record(Q702EventAction8), kLoop, 0);
    EV_Wait(30);
    PlaySoundAtPos(kHum, nullptr, 0, 120, kEv00BFLeftAt.x, kEv00BFLeftAt.y, kEv00BFLeftAt.z);
    EV_Wait(15);
    Shot({-111.76f, 2.42f, 10.19f}, 0x0370, 0xE667);
    // The bit is added with OR because the byte holds other bits that have to survive. Setting it
    // again in CleanUp changes nothing.
    EventFlags[kEv00BFDoorFlag] |= kEv00BFDoorBit;
    PlaySoundAt(kBlast, Owner(8), 1, 120, 120, kEv00BFRynAt.x, kEv00BFRynAt.y, kEv00BFRynAt.z);
    StartRumbleTimed(0, 3);
    Glide(120, {-120.68f, 2.21f, 22.47f}, 0x0E70, 0xE667);
    // The zoom, the glide above and the wait below all last 120 frames, so they end together.
    Angle(0x3111, 120);
    EV_Wait(120);
    GlideA(270, {-123.99f, 2.21f, 27.02f});
    EV_Wait(60);
    RynSays(21, "E", 60);
    EV_Wait(30);
}

// Beats 33 and 34: she steps off with the bird back on her; its warning.
void ItWarnsHer() {
    GlideA(120, {-137.38f, 19.48f, 24.08f});
    EV_CameraMoveB(Lin, 120, 0xF4E4, 0xBAF3, 0x0150);
    // Her gaze is released before she runs, otherwise her head would stay turned to the robot. It
    // is aimed again once she stops.
    EV_LookOff(Ryn());
    EV_ClearMotionQueue(Ryn());
    RynPlays(ryn_scene::RynLibraryAction(kRynRuns), 1.5f, kLoop, 32);
    Walk(Ryn(), {-74.0f, 0.0f, 15.0f});
    EV_SetAngle(Bird(), 0, 0x4000, 0);
    EV_Wait(1);
    // Starts where the first flight ended and lands 12 above and 2 beside Ryn's goal of (-74, 0,
    // 15). SheRunsOff uses the same 12 and 2 as its follow offset, so the bird doesn't jump when
    // she sets off.
    if (Bird()) EV_SetMoveObj(Bird(), -100.0f, 17.0f, 16.0f, -74.0f, 12.0f, 17.0f, 80);
    EV_Wait(80);
    EV_ClearMotionQueue(Ryn());
    RynPlays(ryn_scene::RynLibraryAction(kRynStands), 1.0f, kLoop, 1);
    EV_SetAngle(Ryn(), 0, 0xD44C, 0);
    EV_LookAtTaskPoint(Ryn(), Q702(), 0.0f, 14.0f, 0.0f);
    // The finished move is cleared, and a frame passes, before the bird's angle is set by hand.
    if (Bird()) EV_ClearMoveObj(Bird());
    EV_Wait(1);
    EV_SetAngle(Bird(), 0, 0xC000, 0);
    EV_Wait(30);
    Say(22, 60);
    EV_Wait(15);
    GlideA(150, {-139.29f, 20.02f, 23.84f});
    EV_CameraMoveB(Lin, 150, 0xF4E4, 0xBAF3, 0x0150);
    EV_Wait(45);
    Say(23, 120);
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

// Beats 35 to 39: her thanks and her offer; she runs off with the bird.
void SheRunsOff() {
    Angle(0x1C72);
    Shot({-87.57f, 3.9f, 9.86f}, 0x06E4, 0xA9F3);
    GlideA(250, {-86.02f, 3.9f, 7.29f});
    EV_Wait(30);
    ryn_scene::Face(Ryn(), "EE");
    Say(24);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Ryn());
    RynSays(25, "CC", 90);
    EV_Wait(30);
    Shot({-35.45f, 8.35f, 18.92f}, 0xFEE4, 0x3FF3);
    EV_LookOff(Ryn());
    GlideA(300, {-31.45f, 8.46f, 18.92f});
    ryn_scene::Face(Ryn(), "FF0");
    Say(26, 80);
    EV_SetFaceAnim(Ryn(), "FFF"); // over line 26's, never cleared between
    SayAndClose(27, 60);
    EV_ClearFaceAnim(Ryn());
    EV_Wait(20);
    EV_SetAngle(Bird(), 0, 0x4000, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Ryn());
    Walk(Ryn(), {-10.0f, 0.0f, 15.0f});
    // The 200 covers both runs, the 90 frames waited in this shot and the 110 in the next, so the
    // bird stays with her across the cut.
    if (Bird()) EV_SetMoveObjFollow(Bird(), 0.0f, 12.0f, 2.0f, 200, Ryn());
    RynPlays(ryn_scene::RynLibraryAction(kRynRuns), 2.0f, kLoop, 16);
    EV_Wait(90);
    Angle(0x3111);
    Shot({-136.71f, 18.85f, 11.68f}, 0xF2E4, 0xC0F3, 0x0500);
    // Puts her back where the first run began, so the new angle shows the run again from its
    // start, this time to the far side of the room.
    Place(Ryn(), {-74.0f, 0.0f, 15.0f}, 0x8000);
    EV_ClearMotionQueue(Ryn());
    RynPlays(ryn_scene::RynLibraryAction(kRynRuns), 2.0f, kLoop, 16);
    Walk(Ryn(), {137.5f, 0.0f, 10.0f});
    GlideA(80, {-136.35f, 18.85f, 26.67f});
    EV_Wait(110);
    Shot({-104.83f, 11.15f, 4.3f}, 0xFFE4, 0x56F3);
    GlideA(30, {-99.5f, 11.15f, 12.77f});
    EV_Wait(30);
}

// Played or skipped: the robot at its last walk's end facing -x, Ryn and
// the bird gone, no music, the door's bit set as the blast sets it.
void CleanUp() {
    // A skip can come while the bird is flying or following Ryn, so the moves are dropped before
    // either of them is removed.
    EV_ClearMoveObjAll();
    StopMusic();
    // Goes through all eight owners, because a skip can come after any number of the sounds has
    // started.
    for (uint32_t n = 1; n <= kEv00BFSoundOwners; ++n) StopSoundByOwner(Owner(n));
    EV_StopPlayer(0);
    PlaceQ702ToStay(kEv00BFLeftAt, kEv00BFLeftHeading);
    FreeTaskRef(Ev00BF.bird);
    EV_RemovePlayer(kEv00BFRynSlot);
    EventFlags[kEv00BFDoorFlag] |= kEv00BFDoorBit;
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

// Play spans many frames inside the beats' waits, while clean-up is a call of its own. A mode
// other than these two does nothing.
void Ev00BFMain(int32_t mode) {
    if (mode == EventMode::Play) {
        MakeTheCast();
        TheRobotWalksIn();
        SheTellsItToGo();
        TheDemand();
        ItBacksAway();
        ItCannotProcess();
        TheBirdFliesToIt();
        ItLetsThemGo();
        ItWarnsHer();
        SheRunsOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// A const object at namespace scope is private to its source file by default; the extern
// declaration in the header is what lets other code link to it.
const EventHeader Ev00BFHeader = {Ev00BFMain, Packs};

void BindEv00BF() {
    // The bird's packs are the scene's own lists; Ryn's is her character's.
    static TexList held, flying;
    // The two lists are static because Packs keeps their addresses after this function returns.
    Packs[0] = {"VER1_WING", &held};
    Packs[1] = {"VER2_WING", &flying};
    // Looked up by name at this moment, which is why the libraries have to be bound first.
    Packs[2] = {"RYN", ProgramTexlist("RYN")};
    Packs[3] = {nullptr, nullptr};
}

// The fallen robot and the freed birds.
#include "events/scripts/q702/ev00C7.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>

#include "core/flow/sound_sets.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_trace.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a long scene of a robot, a wreck and three birds, or cleans up after it, by the mode given
// to Ev00C7Main. Eight functions run the beats in a fixed order, sharing actors, fades, bolts and
// spark emitters through the Ev00C7 work. Movement is mostly timed carries with explicit start
// points, so a beat often begins where an earlier one ended, and waits must match carry lengths.
// Small helpers skip actors that are absent and pair actions with their texture lists. CleanUp
// handles both a full run and a skip, and leaves the robot where its last carry ends.
Ev00C7Work Ev00C7;

void Ev00C7Q702StaggersTo(Vec3 to) { EV_MoveToPointEx(q702_scene::Q702(), to.x, to.y, to.z, 0.3f, 0.2f); }

namespace {

using namespace q702_scene;

constexpr int32_t kSoundSet = 109, kSlots = 5, kLongSound = 1800;
constexpr int32_t kMusicBlast = 27, kMusicSky = 38;
constexpr int32_t kCreak = 810, kThud = 827, kHum = 1333, kBlast = 1335;
constexpr int32_t kQ702Idle = 2; // ___Q702_ACTIONS entry
// The limit handed to the waits for Q-702's motions and moves to end.
constexpr int32_t kMostWait = 600;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

// In list order: the upgraded Q-701's, the grey, pink and blue birds', the
// memory picture's.
TexPackTableEntry Packs[6];
// These read Packs when called, by position, so the indices must follow the order in BindEv00C7
// and give nothing useful before it has run.
TexList* KaiList() { return Packs[0].list; }
TexList* GreyList() { return Packs[1].list; }
TexList* PinkList() { return Packs[2].list; }
TexList* BlueList() { return Packs[3].list; }
TexList* PictureList() { return Packs[4].list; }

// The eight-picture strips of the common effect pack the two sprite slots
// play: a burst on the robot (32-39) and the sparks at the wreck (70-77).
TexList Strip(uint32_t first) {
    TexList* eff = GetLevelSetTexlist(1);
    // A pack that is absent or too short gives an empty strip. First picture 70 needs a count of
    // at least 78.
    if (!eff || eff->count < first + 8) return {};
    // The strip points into the pack's own entries, so the pack must stay loaded while the strip
    // plays.
    return {eff->entries + first, 8};
}
// Kept outside the beats because the sprite slots are given their addresses, and a skip can leave
// a beat while its slot is still in use.
TexList BurstStrip, SparkStrip;

Task* Robot() { return Ev00C7.robot.get(); }
Task* Grey() { return Ev00C7.grey.get(); }
Task* Blue() { return Ev00C7.blue.get(); }
Task* Pink() { return Ev00C7.pink.get(); }

// With `replace` the queue is emptied first and the action starts afresh; otherwise it lines up
// behind what is queued. A once action followed by a loop relies on this.
void Plays(Task* t, SceneAction a, TexList* list, float speed, uint8_t mode, uint8_t blend, bool replace = false) {
    if (!t) return;
    if (replace) EV_ClearMotionQueue(t);
    EV_QueueAction(t, Record(a), list, speed, mode, blend);
}
void RobotPlays(SceneAction a, float speed, uint8_t mode, uint8_t blend, bool replace = false) {
    Plays(Robot(), a, KaiList(), speed, mode, blend, replace);
}
void GreyPlays(SceneAction a, float speed, uint8_t mode, uint8_t blend, bool replace = false) {
    Plays(Grey(), a, GreyList(), speed, mode, blend, replace);
}
// Takes speed before mode and blend, like the helpers above, and reorders them for Q702Plays,
// which wants speed after both.
void Q702Last(SceneAction a, float speed, uint8_t mode, uint8_t blend, bool replace = false) {
    Q702Plays(Record(a), mode, blend, speed, replace);
}

// One length and one curve for position and angle, so the two start and stop together.
void Both(int32_t frames, Vec3 a, int32_t bx, int32_t by, int32_t bz, uint8_t curve = Lin) {
    CameraA(curve, frames, a);
    CameraB(curve, frames, bx, by, bz);
}

// The start is given, not read from the actor. A carry that continues another must repeat its end
// point or the actor jumps.
void Carry(Task* t, Vec3 from, Vec3 to, int32_t frames) {
    if (t) EV_SetMoveObj(t, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
void CarryTurning(Task* t, Vec3 from, Vec3 to, int32_t rx0, int32_t ry0, int32_t rz0, int32_t rx1, int32_t ry1, int32_t rz1,
                  int32_t frames) {
    if (t) EV_SetMoveObjRot(t, from.x, from.y, from.z, to.x, to.y, to.z, rx0, ry0, rz0, rx1, ry1, rz1, frames);
}
void Turned(Task* t, Vec3 at, int32_t ax, int32_t heading, int32_t az) {
    if (!t) return;
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, ax, heading, az);
}
// A fade not yet made, or already gone, is passed over.
void Step(EventTaskRef& fade, float step) {
    if (Task* f = fade) EV_SetScreenFadeStep(f, step);
}
void Free(EventTaskRef& ref) {
    if (ref.get()) FreeTaskRef(ref);
}
void SparkPieces(Vec3 at) {
    // The two floats travel through integer parameters as raw bits: 2.0f goes as 0x40000000. An
    // ordinary conversion would pass 2, and turn 0.3 into 0.
    EV_CreateMurkoBitEmitter(at.x, at.y, at.z, 2, 20, std::bit_cast<int32_t>(0.3f), std::bit_cast<int32_t>(2.0f), -1,
                             0x00FFFFFF);
}
// A spark emitter, made only while its word is empty, coloured and idle.
void MakeSparks(EventTaskRef& ref, float a, float grey) {
    if (!ref) ref = EV_CreateSpinFxEmitter();
    if (SpriteFxParams* d = SpinFxEmitterDesc(ref)) {
        d->a = a;
        // One value for red, green and blue keeps the sparks grey.
        d->r = d->g = d->b = grey;
    }
}
void SparksAt(EventTaskRef& ref, Vec3 at) {
    if (SpriteFxParams* d = SpinFxEmitterDesc(ref)) d->position = at;
}
void SparksEvery(EventTaskRef& ref, int32_t frames) {
    if (ref.get()) SetSpinFxEmitterPeriod(ref, frames);
}
void Q702MotionsEnd() { ryn_scene::MotionsEnd(Q702, kMostWait); }
Task* MakeBird(EventTaskRef& into, Task* (*make)(), float y, const char* name) {
    into = make();
    TraceSceneMade(into, SceneMade::Named, nullptr, name);
    // The birds wait near height 0 to 5, some 740 below the action at about 745, until a carry or
    // placing brings them in.
    Turned(into, {-100.0f, y, -5.5f}, 0, 0x2000, 0);
    EV_SetGroundFlags(into, 0);
    return into;
}

// Beats 1 and 2: the set-up; the wreck hanging in the air.
void SetUp() {
    StartQ702Scene();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    Ev00C7.picture = EV_CreateScreenSprite(PictureList(), 0);
    if (Task* p = Ev00C7.picture) {
        EV_SetScreenSpriteParam(p, 0);
        EV_SetScreenSpriteDepth(p, -1.14f);
    }
    Ev00C7.bolt1 = EV_CreateLightningBolt(-110.4f, 749.0f, -305.0f, 290, 2.0f, 380.0f);
    Ev00C7.bolt2 = EV_CreateLightningBolt(36.5f, 745.0f, -194.4f, 550, 2.0f, 350.0f);
    Lens(0x31C7, Ease, 1);
    MakeSparks(Ev00C7.sparks1, 0.2f, 0.5f);
    MakeSparks(Ev00C7.sparks2, 0.5f, 0.3f);
    EV_CreateScreenNoiseB();
    Place(Q702(), {-6.33f, 745.6f, -219.78f}, 0xA620, 0x0317);
    EV_StopPlayer(0);
    Q702Plays(Q702LibraryAction(kQ702Idle), kLoop, 8, 0.4f, true);
    // Done before the first bird action below asks for its record.
    BindBirdRecords();
    MakeBird(Ev00C7.grey, EV_CreateJoinedActorB, 5.5f, "greybird");
    MakeBird(Ev00C7.blue, EV_CreateJoinedActorA, 0.5f, "bluebird");
    MakeBird(Ev00C7.pink, EV_CreateJoinedActorC, 0.5f, "pinkbird");
    MakeUpgradedQ701(Ev00C7.robot, {-108.23f, 747.3f, -306.56f}, 0x01D0, 0x20FB, 0x028B);
    EV_Wait(1);
    EV_SetGroundFlags(Robot(), 0);
    // After one pass the wreck is raised 50, from 747.3 to 797.3. This is the pose TheWreckFalls
    // starts from as kHung, so the two must agree.
    Turned(Robot(), {-108.23f, 797.3f, -306.56f}, 0x01D0, 0x2420, 0x028B);
    GreyPlays(BirdGreyA, 1.0f, kLoop, 0);
    EV_SetAngle(Q702(), 0x0317, 0xA620, 0);
    CameraCut({10.408f, 757.247f, -206.845f}, 0x0E00, 0x2C20, 0x0600);
    Both(90, {13.8f, 745.376f, -220.75f}, 0x1200, 0x3520, 0x0600);
    EV_Wait(30);
}

// Beats 3 to 6: the wreck stirs, tumbles and crashes.
void TheWreckFalls() {
    PlayEventSoundOneShot(kCreak, -50, 0, 0);
    RobotPlays(Q701KaiActionA, 1.3f, kOnce, 0);
    EV_Wait(20);
    RobotPlays(Q701KaiActionA, 0.9f, kLoop, 0);
    EV_Wait(30);
    RobotPlays(Q701KaiActionB, 0.4f, kLoop, 8);
    EV_Wait(10);
    Both(120, {15.24f, 746.3f, -225.17f}, 0x11EA, 0x3AEF, 0x0700);
    EV_Wait(90);
    constexpr Vec3 kHung = {-108.23f, 797.3f, -306.56f}, kTipped = {-108.23f, 785.3f, -306.56f};
    // The tip takes 17 passes and the wait is 20, so the wreck hangs tipped for 3 before it drops.
    CarryTurning(Robot(), kHung, kTipped, 0x01D0, 0x2420, 0x028B, 0x9000, 0x9000, 0xE000, 17);
    EV_Wait(20);
    Carry(Robot(), kTipped, {-108.23f, 757.0f, -306.56f}, 8);
    EV_Wait(8);
    PlayEventSoundOneShot(kThud, 0, 0, 0);
    // A small bounce, up 3 and back 1, leaves the wreck at height 759, which the later beats take
    // as its resting place.
    Carry(Robot(), {-108.23f, 757.0f, -306.56f}, {-108.23f, 760.0f, -306.56f}, 2);
    // The camera shakes with the bounce: 0x12EA, then 0x10EA, then back to 0x11EA, the angle its
    // last move was heading for.
    CameraB(Lin, 1, 0x12EA, 0x3AEF, 0x0700);
    EV_Wait(2);
    Carry(Robot(), {-108.23f, 760.0f, -306.56f}, {-108.23f, 759.0f, -306.56f}, 1);
    CameraB(Lin, 1, 0x10EA, 0x3AEF, 0x0700);
    EV_Wait(1);
    CameraB(Lin, 1, 0x11EA, 0x3AEF, 0x0700);
    RobotPlays(Q701KaiActionA, 1.0f, kOnce, 8, true);
    RobotPlays(Q701KaiActionB, 0.4f, kLoop, 8);
    EV_Wait(70);
}

// Beats 7 to 11: Q-702 walks up; the wreck rises; the blast throws it back.
void TheBlast() {
    CameraA(Lin, 50, {18.3f, 748.78f, -240.937f});
    Q702Last(Q702LastActionA, 0.65f, kLoop, 0, true);
    // The sound holds slot 0 through the walk until the blast stops it.
    StartEventSound(0, kThud, kLongSound);
    EV_MoveToPointEx(Q702(), -72.7f, 745.6f, -276.3f, 0.58f, 0.6f);
    EV_Wait(50);
    Lens(0x2AAB, Lin, 66);
    CameraCut({-32.7f, 762.6f, -243.6f}, 0xF400, 0x2400, 0);
    EV_Wait(1);
    EV_CameraFollowTask(Q702());
    EV_Wait(70);
    // The wreck turns on the spot. -0x7000 is the same 16-bit angle as the 0x9000 it fell to,
    // written negative so that the turn to 0x01D0 covers 0x71D0 upward, not 0x8E30 downward.
    CarryTurning(Robot(), {-108.23f, 759.0f, -307.0f}, {-108.23f, 759.0f, -307.0f}, -0x7000, 0x9000, -0x2000, 0x01D0,
                 0x1D00, 0x028B, 10);
    RobotPlays(Q701KaiActionC, 1.0f, kOnce, 0, true);
    EV_Wait(44);
    PlayEventSoundOneShot(kBlast, 0, 0, 0);
    StopEventSound(0);
    SetMusic(kMusicBlast);
    SparksAt(Ev00C7.sparks1, {-103.37f, 766.4f, -302.23f});
    SparksAt(Ev00C7.sparks2, {-103.3f, 757.7f, -295.39f});
    // Looked up at the moment of use, when the effect pack is needed, not at set-up.
    BurstStrip = Strip(32);
    EV_CreateSpriteOnTask(Q702(), 0, -4.0f, 15.0f, 4.0f, &BurstStrip);
    EV_SetSpriteSlotSize(0, 0.8f, 0.8f);
    // The walk toward the wreck is ended first, so it does not work against the carry that throws
    // the robot back.
    EV_MoveOff(Q702());
    Q702Last(Q702LastActionB, 0.8f, kOnce, 0, true);
    EV_Wait(2);
    // The throw lasts 35 passes, matched by the waits of 16 and 19 below; the burst is removed
    // partway through.
    Carry(Q702(), {-72.116f, 752.6f, -275.8f}, {-26.85f, 746.0f, -231.91f}, 35);
    EV_CameraFollowOff();
    Lens(0x3111, Ease, 1);
    CameraCut({-6.584f, 749.29f, -228.23f}, 0x0C00, 0x3500, 0);
    EV_Wait(16);
    EV_DeleteSpriteSlot(0);
    EV_Wait(19);
}

// Beats 12 to 15: sparks and the strip over the wreck; the grey bird flies
// out of it.
void TheBirdFliesOut() {
    SparkStrip = Strip(70);
    // With no task to ride on, the position is the wreck's own place in the world, where the burst
    // in TheBlast used an offset from the robot.
    EV_CreateSpriteOnTask(nullptr, 1, -108.23f, 759.0f, -306.56f, &SparkStrip);
    // The emitters made idle in SetUp are given their periods here. Periods of 3 and 4 keep them
    // from firing in step.
    SparksEvery(Ev00C7.sparks1, 3);
    SparksEvery(Ev00C7.sparks2, 4);
    // The start angles are the wreck's pose in SetUp as decimals: 464 is 0x01D0, 9248 is 0x2420
    // and 651 is 0x028B. Only the heading changes, by 256.
    if (Robot())
        EV_SetMoveObjRotDeg(Robot(), -108.23f, 759.0f, -306.56f, -108.23f, 759.0f, -306.56f, 464.0f, 9248.0f, 651.0f,
                            464.0f, 9504.0f, 651.0f, 60);
    RobotPlays(Q701KaiActionA, 0.7f, kLoop, 18);
    Both(100, {-8.4f, 749.29f, -223.42f}, 0x0C00, 0x2C00, 0);
    // Waits for the thrown-back motion to finish before the strip goes and the next loop is
    // queued.
    Q702MotionsEnd();
    SparkPieces({-110.4f, 758.0f, -305.0f});
    EV_DeleteSpriteSlot(1);
    Q702Last(Q702LastActionC, 1.0f, kLoop, 12);
    EV_Wait(10);
    Both(60, {-5.4f, 752.57f, -224.76f}, 0x0C00, 0x2F00, 0);
    GreyPlays(BirdGreyA, 1.2f, kOnce, 0, true);
    GreyPlays(BirdGreyB, 1.0f, kLoop, 8);
    EV_Wait(40);
    // Positions go back to zero here; the next beat has the emitters follow Q-702 at small
    // offsets.
    SparksAt(Ev00C7.sparks1, {});
    SparksAt(Ev00C7.sparks2, {});
    if (Task* b = Ev00C7.bolt1) EV_SetTaskMode(b, 1);
    EV_Wait(52);
    StartEventSound(1, kThud, kLongSound);
    Q702Last(Q702LastActionD, 0.3f, kOnce, 16);
    EV_Wait(25);
    // The wreck is not used again after this, and the bird's first carry starts close to where it
    // lay.
    FreeTaskRef(Ev00C7.robot);
    Carry(Grey(), {-91.1f, 769.7f, -300.48f}, {-39.1f, 780.84f, -263.0f}, 55);
    Q702MotionsEnd();
    // Placed after its motion has ended, then given a fresh loop to hold the new pose.
    Place(Q702(), {-21.6f, 744.0f, -228.1f}, 0x2200);
    Q702Last(Q702LastActionC, 1.0f, kLoop, 0);
    Both(50, {-3.1266f, 749.27f, -223.434f}, 0x0D00, 0x3400, 0x0100);
    EV_FreeMurkoBitEmitter();
    EV_Wait(20);
    Q702Last(Q702LastActionE, 0.6f, kLoop, 6);
    EV_Wait(30);
}

// Beats 16 to 19: Q-702 follows the bird, which lands beside it; close-ups;
// it staggers on.
void ItFollowsTheBird() {
    EV_CameraFollowTask(Q702());
    Carry(Grey(), {-39.1f, 780.84f, -263.0f}, {-39.1f, 800.84f, -280.0f}, 60);
    // 9999 passes outlast this beat; EV_ClearMoveObjAll at the start of TheMemories ends the
    // following.
    if (Task* s = Ev00C7.sparks1) EV_SetMoveObjFollow(s, -6.0f, 20.0f, 0.0f, 9999, Q702());
    if (Task* s = Ev00C7.sparks2) EV_SetMoveObjFollow(s, 6.0f, 10.0f, 3.0f, 9999, Q702());
    Ev00C7Q702StaggersTo({5.5f, 745.0f, -201.54f});
    EV_Wait(80);
    Carry(Grey(), {-39.1f, 800.84f, -280.0f}, {17.7f, 780.0f, -206.5f}, 60);
    // The walk's length is not fixed here, so the beat waits for it to end before stopping the
    // sound in slot 1.
    ryn_scene::MoveEnds(Q702, kMostWait);
    StopEventSound(1);
    // The motion plays once at 0.5, then loops at 0.1, so the robot seems to slow almost to a
    // halt.
    Q702Last(Q702LastActionF, 0.5f, kOnce, 4);
    Q702Last(Q702LastActionF, 0.1f, kLoop, 0);
    EV_Wait(40);
    Both(60, {13.9f, 756.75f, -199.0f}, 0x0D00, 0x3A00, 0x0100);
    EV_Wait(10);
    FreeTaskRef(Ev00C7.bolt1);
    Turned(Grey(), {17.4f, 755.0f, -188.4f}, 0, 0xA000, 0);
    GreyPlays(BirdGreyB, 1.0f, kLoop, 8);
    EV_Wait(55);

    EV_CameraFollowOff();
    Both(20, {20.4f, 754.0f, -187.37f}, 0x1000, 0x2200, 0, Ease);
    EV_Wait(20);
    CameraA(Lin, 80, {21.7845f, 753.22f, -186.13f});
    EV_Wait(80);
    Q702Last(Q702LastActionF, 0.4f, kLoop, 0, true);
    CameraCut({-4.6f, 744.9f, -178.6f}, 0x1000, 0xE000, 0);
    CameraA(Lin, 80, {-9.0f, 744.9f, -182.77f});
    EV_Wait(80);
    CameraCut({15.26f, 750.51f, -196.0f}, 0x1700, 0x8A00, 0);
    CameraA(Lin, 55, {16.287f, 753.186f, -191.888f});
    EV_Wait(55);
    CameraCut({11.46f, 758.3f, -200.113f}, 0x0E00, 0x4200, 0);
    EV_Wait(40);

    Q702Last(Q702LastActionE, 0.5f, kLoop, 4);
    StartEventSound(1, kThud, kLongSound);
    EV_Wait(15);
    Both(60, {12.95f, 755.85f, -217.0f}, 0x1000, 0x7000, 0);
    EV_Wait(20);
    if (Grey()) EV_SetAngle(Grey(), 0, 0x1000, 0);
    // The bird's 150 passes are used up by the waits of 20 and 130 that follow.
    Carry(Grey(), {31.9f, 758.0f, -205.47f}, {8.35f, 758.0f, -213.8f}, 150);
    EV_Wait(20);
    // Set to 180 passes but given 130: the next beat clears the carries and places the robot anew.
    CarryTurning(Q702(), {4.97f, 743.684f, -202.06f}, {25.5f, 744.0f, -202.2f}, 0x0317, 0x1500, 0, 0x0317, 0, 0, 180);
    EV_Wait(130);
}

// A white flash: in over 3 frames, out over 3.
void WhiteFlash(EventTaskRef& fade, int32_t after) {
    // The first call makes the fade, and a later call with the same reference restarts it. Three
    // steps of a third reach full white, so the wait of 5 holds it for about 2 passes.
    if (!fade) fade = EV_CreateScreenFade(1.0f / 3.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    else Step(fade, 1.0f / 3.0f);
    EV_Wait(5);
    Step(fade, -1.0f / 3.0f);
    EV_Wait(after);
}
// The memory picture over black with static and scan lines.
void MemoryOn(EventTaskRef& black, int32_t noise) {
    EV_CreateScanlineFx(128, 0, 80, 85, 5);
    if (Task* p = Ev00C7.picture) EV_FadeScreenSprite(p, 1.0f, 5);
    // Full black would take four steps of a quarter. The caller stops it after 3 passes, at about
    // three quarters.
    black = EV_CreateScreenFade(0.25f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_SetScreenNoise(noise, 255);
}
void PictureTo(float alpha) {
    if (Task* p = Ev00C7.picture) EV_FadeScreenSprite(p, alpha, 5);
}

// Beats 20 to 26: the long shot; white flashes and the first memory; the
// bird's flight.
void TheMemories() {
    // Ends the unfinished carries, the sparks' following among them, before new ones are set for
    // the long shot.
    EV_ClearMoveObjAll();
    StopEventSound(1);
    EV_Wait(1);
    if (Grey()) EV_SetAngle(Grey(), 0, 0x1000, 0);
    Carry(Grey(), {8.37f, 772.07f, -247.0f}, {-38.64f, 789.0f, -282.1f}, 150);
    Place(Q702(), {0.8f, 743.0f, -231.4f}, 0x2000);
    CameraCut({11.37f, 762.26f, -227.8f}, 0x0200, 0x2A00, 0x0100);
    Both(400, {47.5f, 761.0f, -191.0f}, 0xFD00, 0x3000, 0x0100);
    StartEventSound(3, kThud, kLongSound);
    // Ends at the spot CleanUp uses. The waits in this beat add up to 394 passes, so the 360 of
    // the carry are done before the beat is.
    CarryTurning(Q702(), {0.8f, 743.0f, -231.4f}, kEv00C7LeftAt, 0, kEv00C7LeftYaw, 0, 0, kEv00C7LeftYaw, 0, 360);
    EV_Wait(50);
    WhiteFlash(Ev00C7.whiteFlash1, 40);

    PlayEventSoundOneShot(kHum, 0, 0, 0);
    PictureTo(1.0f);
    Ev00C7.blackFade1 = EV_CreateScreenFade(0.25f, 0.1f, 0.0f, 0.0f, 0.0f);
    if (Task* b = Ev00C7.blackFade1) EV_SetScreenFadeDepth(b, -1.3f);
    if (Task* p = Ev00C7.picture) EV_SetScreenSpriteDepth(p, -1.4f);
    EV_CreateScanlineFx(128, 0, 80, 85, 5);
    EV_SetScreenNoise(20, 255);
    EV_Wait(3);
    // A zero step holds the black at about three quarters while the picture shows.
    Step(Ev00C7.blackFade1, 0.0f);
    EV_Wait(17);
    PictureTo(0.0f);
    EV_Wait(4);
    EV_FreeScanlineFx();
    Step(Ev00C7.blackFade1, -1.0f);
    EV_Wait(31);

    // The bird's 150-pass carry has just run out (50 + 45 + 55), and the path begins within half a
    // unit of its end.
    if (Grey()) EV_MoveAlongPath(Grey(), &Ev00C7GreyPath1, 0.2f, 0);
    CameraCut({-31.266f, 783.627f, -275.66f}, 0x1600, 0x2800, 0x0100, Ease);
    EV_Wait(56);
    CameraCut({31.5f, 761.06f, -206.4f}, 0xFDC0, 0x2F00, 0x0100);
    // Resumes the 400-pass move that the close-up broke into: 150 + 56 = 206 have gone, leaving
    // 194.
    Both(194, {47.5f, 761.0f, -191.0f}, 0xFD00, 0x3000, 0x0100);
    EV_Wait(30);
    WhiteFlash(Ev00C7.whiteFlash2, 10);
    CameraCut({-46.33f, 788.4f, -297.546f}, 0x0B00, 0x0300, 0, Ease);
    EV_Wait(53);
    CameraCut({41.57f, 761.2f, -197.037f}, 0xFDD2, 0x2EFD, 0x0100);
    Both(80, {47.5f, 761.0f, -191.0f}, 0xFD00, 0x3000, 0x0100);
    // The same white fade is run again by hand, so that the robot's next action can start as the
    // white begins to clear.
    Step(Ev00C7.whiteFlash2, 1.0f / 3.0f);
    EV_Wait(5);
    Step(Ev00C7.whiteFlash2, -1.0f / 3.0f);
    Q702Last(Q702LastActionE, 2.5f, kLoop, 5);
    EV_Wait(35);
    StopEventSound(3);
    Q702Last(Q702LastActionF, 0.1f, kLoop, 5);
    EV_Wait(50);
}

// Beats 27 to 30: glints; the second memory; the robot's last motion.
void TheLastMotion() {
    Both(100, {45.545f, 761.72f, -191.78f}, 0xF800, 0x3000, 0x0100);
    EV_CreateGlints(34.0f, 741.0f, -196.0f, 4);
    EV_Wait(100);
    MemoryOn(Ev00C7.blackFade2, 21);
    EV_Wait(3);
    Step(Ev00C7.blackFade2, 0.0f);
    EV_Wait(17);
    // The black goes in one step, but the picture and scan lines stay on over the scene for 66
    // passes more.
    Step(Ev00C7.blackFade2, -1.0f);
    EV_Wait(1);
    StopMusic();
    EV_Wait(65);
    PictureTo(0.0f);
    FreeTaskRef(Ev00C7.sparks1);
    FreeTaskRef(Ev00C7.sparks2);
    EV_FreeScanlineFx();
    // Replaces the slow loop at once; the closing loop is queued behind this single play.
    Q702Last(Q702LastActionG, 1.0f, kOnce, 0, true);
    Q702Last(Q702LastActionH, 1.0f, kLoop, 0);
    EV_Wait(100);
    CameraCut({48.76f, 746.4f, -183.023f}, 0x0E00, 0x2B00, 0x0100, Ease);
    CameraA(Ease, 20, {48.48f, 745.456f, -183.21f});
    EV_Wait(30);
    PlayEventSoundOneShot(kThud, 0, 0, 0);
    EV_Wait(160);
    // The move is 10 passes longer than the wait, so the camera is still drifting when the scene
    // cuts to the sky.
    Both(230, {34.835f, 745.04f, -172.88f}, 0x0E00, 0x0500, 0);
    EV_Wait(220);
}

// Beats 31 to 33: the birds fly up into the sky; black.
void TheBirdsGoUp() {
    for (Task* t : {Grey(), Blue()})
        if (t) EV_ClearMotionQueue(t);
    GreyPlays(BirdGreyB, 0.5f, kLoop, 0);
    Plays(Blue(), BirdBlueA, BlueList(), 1.0f, kLoop, 0);
    CameraCut({-50.9f, 801.9f, -351.544f}, 0xF7A0, 0x8760, 0, Ease);
    EV_CameraFollowTask(Grey());
    EV_Wait(1);
    // Starts where the first path left the bird, so its flight goes on unbroken.
    Carry(Grey(), {-48.52f, 798.84f, -335.426f}, {-55.8f, 802.0f, -363.3f}, 120);
    EV_Wait(120);
    SetMusic(kMusicSky);
    EV_CameraFollowOff();
    CameraCut({41.825f, 762.28f, -89.1f}, 0x05E0, 0x0C90, 0, Ease);
    Both(200, {45.2f, 770.39f, -49.177f}, 0x0200, 0x1000, 0);
    EV_Wait(50);
    SparkPieces({36.5f, 745.0f, -194.4f});
    EV_Wait(50);
    if (Task* b = Ev00C7.bolt2) EV_SetTaskMode(b, 1);
    EV_Wait(100);
    CameraCut({-60.87f, 804.76f, -367.03f}, 0xF500, 0xA700, 0x0700, Ease);
    EV_CameraFollowTask(Grey());
    EV_Wait(1);
    Carry(Blue(), {-51.8f, 800.0f, -357.3f}, {-52.36f, 804.8f, -376.657f}, 150);
    // Picks up from the grey bird's previous end point while the blue one is brought in from its
    // waiting place, both over the same 150 passes.
    Carry(Grey(), {-55.8f, 802.0f, -363.3f}, {-56.36f, 806.8f, -382.657f}, 150);
    EV_Wait(150);

    EV_CameraFollowOff();
    Turned(Pink(), {-47.5f, 769.6f, -254.55f}, 0, 0x8000, 0);
    Plays(Pink(), BirdPinkA, PinkList(), 0.7f, kLoop, 0);
    CameraCut({-56.18f, 803.0f, -367.55f}, 0x0E00, 0xF800, 0x0700, Ease);
    // This carry runs on through several camera cuts. The 430 passes before the second path cover
    // its 350.
    Carry(Grey(), {-56.36f, 806.8f, -382.657f}, {-54.0f, 834.0f, -420.0f}, 350);
    CameraA(Lin, 360, {-65.16f, 788.08f, -303.3f});
    EV_Wait(120);
    CameraCut({-56.0f, 819.42f, -405.69f}, 0xF200, 0x8900, 0x0600, Ease);
    EV_CameraFollowTask(Grey());
    EV_Wait(120);
    EV_CameraFollowOff();
    CameraCut({-57.276f, 823.0f, -399.8f}, 0x0E00, 0xFA00, 0x0600, Ease);
    EV_Wait(130);
    Both(100, {-59.4f, 831.78f, -414.176f}, 0x1000, 0xEB00, 0x0600);
    EV_Wait(60);
    if (Grey()) EV_MoveAlongPath(Grey(), &Ev00C7GreyPath2, 1.0f, 0);
    // The 213 passes fit within the 215 left in the beat.
    Carry(Pink(), {-54.55f, 827.6f, -392.55f}, {-55.9f, 835.6f, -424.4f}, 213);
    EV_Wait(100);
    FreeTaskRef(Ev00C7.bolt2);
    // At 0.01 a pass, black is full after 100 passes, and the last 15 of the wait are held in the
    // dark. The cover stays until CleanUp.
    Ev00C7.finalFade = EV_CreateScreenFade(0.01f, 0.1f, 0.0f, 0.0f, 0.0f);
    EV_Wait(115);
}

// Played or skipped: nothing of the scene left, the robot where its last
// carry ends, the controls still off.
void CleanUp() {
    EV_CameraOff();
    // Carries are stopped before the actors are freed and before the robot is placed, so none goes
    // on moving them.
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    for (EventTaskRef* r : {&Ev00C7.robot, &Ev00C7.grey, &Ev00C7.blue, &Ev00C7.pink}) FreeTaskRef(*r);
    EV_FreeScanlineFx();
    EV_FreeScreenNoise();
    EV_FreeGlints();
    // A skip can come before some of these were made, so Free tests each reference first.
    for (EventTaskRef* r : {&Ev00C7.sparks1, &Ev00C7.sparks2, &Ev00C7.picture, &Ev00C7.whiteFlash1, &Ev00C7.whiteFlash2,
                            &Ev00C7.blackFade1, &Ev00C7.blackFade2, &Ev00C7.finalFade, &Ev00C7.bolt1, &Ev00C7.bolt2})
        Free(*r);
    EV_FreeMurkoBitEmitter();
    FreeEventSoundSlots();
    EV_DeleteSpriteSlot(0);
    EV_DeleteSpriteSlot(1);
    // The final carry uses this yaw as it stands, while placing wants heading units, hence the
    // conversion.
    PlaceQ702ToStay(kEv00C7LeftAt, Heading::FromPlayerYaw(PlayerYaw(kEv00C7LeftYaw)).Units());
}

// The paths, ours between the points given: a smooth arc from the first to
// the last, headings turning between theirs, the first three points of
// the first one alike.
struct PathEnds {
    Vec3 from, to;
    int8_t ax0, ay0, ax1, ay1;
    float rise; // the arc's lift at its middle
    // How many extra points repeat the first: 2 makes points 0, 1 and 2 alike.
    std::size_t still;
};
template <std::size_t N>
constexpr std::array<ActorPathPoint, N> PathOf(PathEnds e) {
    std::array<ActorPathPoint, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t k = i < e.still ? 0 : i - e.still;
        // t reaches 1 at the last point: with 32 points and 2 still, k ends at 29 and so does the
        // divisor. N must be greater than `still` + 1, or this divides by zero.
        const float t = static_cast<float>(k) / static_cast<float>(N - 1 - e.still);
        // `s` eases the position in and out, and `arc` is a parabola, zero at both ends. In the
        // second path, point 29 has t = 0.5, so the height is 835.12 + 6 = 841.12.
        const float s = t * t * (3.0f - 2.0f * t), arc = 4.0f * t * (1.0f - t) * e.rise;
        auto lerp = [&](float a, float b) { return a + (b - a) * s; };
        // Turns follow plain t, not the eased value, and run straight between the two numbers
        // without wrapping: -58 to 63 passes through zero, and halfway 2.5 is cut to 2.
        auto turn = [&](int8_t a, int8_t b) { return static_cast<int8_t>(static_cast<float>(a) + static_cast<float>(b - a) * t); };
        out[i] = {turn(e.ax0, e.ax1), turn(e.ay0, e.ay1), 0, 0, lerp(e.from.x, e.to.x), lerp(e.from.y, e.to.y) + arc,
                  lerp(e.from.z, e.to.z)};
    }
    return out;
}
constexpr auto kGreyPath1 =
    PathOf<32>({{-38.26f, 789.38f, -282.2f}, {-48.52f, 798.84f, -335.43f}, 0, 64, -3, -59, 4.0f, 2});
constexpr auto kGreyPath2 =
    PathOf<59>({{-53.56f, 835.12f, -420.37f}, {-55.9f, 835.12f, -424.42f}, -11, -58, 0, 63, 6.0f, 0});

} // namespace

// The path keeps a pointer into the table, which must therefore outlive it. Taking the count from
// the table keeps the two in agreement.
const ActorPath Ev00C7GreyPath1 = {static_cast<int32_t>(kGreyPath1.size()), kGreyPath1.data()};
const ActorPath Ev00C7GreyPath2 = {static_cast<int32_t>(kGreyPath2.size()), kGreyPath2.data()};

void Ev00C7Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // The work starts empty so that WhiteFlash and MakeSparks create new tasks and do not
        // reuse references from an earlier run.
        ClearEventWork(Ev00C7);
        SetUp();
        TheWreckFalls();
        TheBlast();
        TheBirdFliesOut();
        ItFollowsTheBird();
        TheMemories();
        TheLastMotion();
        TheBirdsGoUp();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00C7Header = {Ev00C7Main, Packs};

void BindEv00C7() {
    // Static, because Packs keeps their addresses after this returns. The order here is what
    // KaiList and its neighbours index by, and the null entry ends the list.
    static TexList kai, grey, pink, blue, picture;
    Packs[0] = {"EV_Q701KAI", &kai};
    Packs[1] = {"WING_T", &grey};
    Packs[2] = {"WING_P", &pink};
    Packs[3] = {"VER2_WING", &blue};
    Packs[4] = {"ICM00C7", &picture};
    Packs[5] = {nullptr, nullptr};
}

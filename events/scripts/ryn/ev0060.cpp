// Ryn's daydream in Vellgrove.
#include "events/scripts/ryn/ev0060.h"

#include <array>

#include "characters/frame/character_frame.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/scripts/ryn/ryn_scene_kit.h"
#include "events/objects/effects/effect_models.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays one cutscene as a fixed timeline: Ev0060Main calls seven step functions in order, and they
// cue actors, camera, faces, voices and text, with frame waits between the cues. Tasks made in one
// step are kept in the shared Ev0060 work, so that later steps can move, replace or free them and
// CleanUp can release what is left. The texture lists, models and motions sit in file-level
// pointers which BindEv0060 fills, so it has to run before the scene plays. Several steps rely on
// where and when the one before them ended, so a changed wait or position usually has to be
// matched elsewhere.
Ev0060Work Ev0060;

constexpr EventMessageTable<12> Ev0060Lines = EnglishInEverySlot<12>({
    "\x07" "Boring...",                                   // 0 voice 833
    "\x07" "Every day is just like the last.",            // 1 voice 834
    "\x07" "Same street, same shops, day after day.",     // 2 voice 835
    "\x07" "I miss the old days...",                      // 3 voice 836
    "\x07" "The days I ran around with Zibex!",           // 4 voice 837
    "\x07" "We chased the bad guys all over town,",       // 5 voice 838
    "\x07" "and beating them was the best fun ever!",     // 6 voice 839
    "\x07" "Now he's gone, and there's nothing to do.",   // 7 voice 840
    "\x07" "Nothing but shopping...",                     // 8 voice 841
    "\x07" "Zibex... where are you?",                     // 9 voice 841 still
    "\x07" "Huh? What's going on?\nAn eclipse?",          // 10 voice 842
    "\x07" "But nobody said a storm was coming...",       // 11 voice 843
});
static_assert(Ev0060Lines.AllCentred());

namespace {

using namespace ryn_scene;

// Ryn's event actions A to K and the bag's counterparts (none for F, her
// run in the daydream).
enum RynAction : int { kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK };
// Indexed by RynAction. As F has no bag figure, the numbers fall one behind from G on: kG is 6 but
// takes figure 5, kK is 10 but takes 9. Act tests for the -1 before using an entry as an index.
constexpr int kBagOf[kEv0060RynRecords] = {0, 1, 2, 3, 4, -1, 5, 6, 7, 8, 9};
constexpr int32_t kFirstRynRecord = 1; // A is her event record 1, K record 11
constexpr int32_t kZibexRunRecord = 63;
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;

constexpr int32_t kSoundSet = 93, kSlots = 5, kMusic = 89, kWind = 1333, kGust = 1335, kLoopParameter = 1800;
constexpr int32_t kNormalAngle = 0x31C7, kNarrowAngle = 0x1C72;
// Equal to the y of both run paths, so the plates attached in TheDaydream lie at the height where
// the two run.
constexpr float kDaydreamHeight = 250.0f;

// A straight path of N points, each turned by the rotation bytes given.
template <int N>
constexpr std::array<ActorPathPoint, N> Straight(Vec3 from, Vec3 to, int8_t rx, int8_t ry, int8_t rz) {
    // Both ends are included, since the divisor is N - 1: the first point is exactly the start and
    // the last the end. N must be at least 2, because 1 would divide by zero. The first run's 44
    // points cover 238.23 in x, so each is 238.23 / 43, about 5.54, past the one before.
    std::array<ActorPathPoint, N> points{};
    for (int i = 0; i < N; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(N - 1);
        points[static_cast<size_t>(i)] = {rx, ry, rz, 0, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                                          from.z + (to.z - from.z) * t};
    }
    return points;
}
// The run over the rooftops heads about 0x1F00; the robot comes after them.
constexpr auto kRun1Points = Straight<44>({2618.0f, 250.0f, 592.0f}, {2856.23f, 250.0f, 845.73f}, 0, 0x1F, 0);
// Same start as the first run and nearly the same end, but with 32 points instead of 44, so they
// lie further apart: 234.19 / 31, about 7.55 in x.
constexpr auto kRun2Points = Straight<32>({2618.0f, 250.0f, 592.0f}, {2852.19f, 250.0f, 844.95f}, 0, 0x1F, 0);
// Sinks from 290 to 263 while the runners stay at 250, so the robot is above them all the way. Its
// bytes 0x27 and 0x40 agree with the angles 0x2700 and 0x4000 set by the first RobotChases call.
constexpr auto kRobotPoints = Straight<51>({2608.59f, 290.0f, 580.92f}, {2851.18f, 263.0f, 843.87f}, 0, 0x27, 0x40);
// A path holds a pointer to its points, not the points themselves, so the arrays have to outlive
// the movement; at namespace scope they do.
constexpr ActorPath kRun1 = {static_cast<int32_t>(kRun1Points.size()), kRun1Points.data()};
constexpr ActorPath kRun2 = {static_cast<int32_t>(kRun2Points.size()), kRun2Points.data()};
constexpr ActorPath kRobotPath = {static_cast<int32_t>(kRobotPoints.size()), kRobotPoints.data()};

// The pedestrians: the people's object and motion, where each is made and
// where it stands once placed.
struct Pedestrian {
    // Export numbers for BindEv0060 to look up, not indexes into the arrays here. Rows may share
    // them: the third and fourth people both use object 0 and motion 1.
    int32_t object, motion;
    Vec3 made;
    int32_t madeAngleY, madeAngleZ;
    // Takes over from the creation place ten frames after the actors are made (waits of 1, 1 and 8
    // in ThePeople).
    Vec3 at;
    int32_t heading;
    float speed;
};
// ThePeople moves, turns and frees these people by row number, so reordering the rows would send
// the wrong ones walking.
constexpr Pedestrian kPeople[kEv0060People] = {
    {15, 20, {129.7f, 0.0f, 840.78f}, 0x8000, 0, {129.7f, 5.0f, 840.78f}, 0x8000, 1.0f},
    {4, 5, {116.0f, 0.0f, 707.0f}, 0, 0x8000, {116.0f, 0.0f, 707.0f}, 0, 1.0f},
    {0, 1, {116.0f, 0.0f, 707.0f}, 0, 0x8000, {284.4f, 8.5f, 697.7f}, 0x4300, 1.0f},
    {0, 1, {412.5f, 0.0f, 929.0f}, 0x528C, 0, {412.5f, 8.5f, 929.0f}, 0x528C, 1.0f},
    {17, 25, {292.7f, 0.0f, 729.7f}, 0x3B98, 0, {240.6f, 5.5f, 778.1f}, 0xB871, 1.0f},
    {8, 11, {292.7f, 0.0f, 729.7f}, 0x3B98, 0, {232.48f, 5.5f, 650.73f}, 0x045D, 1.5f},
};
constexpr int32_t kLaterMotion = 12; // the sixth pedestrian's, after its walk

TexPackTableEntry Packs[5];
TexList* BagTexlist = nullptr;
TexList* RobotTexlist = nullptr;
TexList* PictureTexlist = nullptr;
TexList* PeopleTexlist = nullptr;
ObjectNode* PeopleObjects[kEv0060People] = {};
// Index 6, one past the people, holds the motion that pedestrian 5 changes to when its walk is
// over.
Motion* PeopleMotions[kEv0060People + 1] = {}; // the last the later motion

Task* Ryn() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv0060ZibexSlot); }
// Gives the first bag while its ref is set and the second after that, so callers need not know
// which half of the scene they are in. Between TheDaydream freeing one and BackInTheStreet making
// the other there is no bag at all.
Task* Bag() { return Ev0060.bags[0] ? static_cast<Task*>(Ev0060.bags[0]) : static_cast<Task*>(Ev0060.bags[1]); }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }


// Ryn plays her action, the bag its counterpart with the same speed, mode
// and blend; `fresh` clears both queues first.
void Act(RynAction a, float speed, uint8_t mode, bool fresh = false) {
    // Without fresh the action is added to what is already queued. The steps use this in pairs: a
    // one-shot with fresh set, then a loop without it, such as B followed by C in SheStops.
    if (fresh) {
        EV_ClearMotionQueue(Ryn());
        EV_ClearMotionQueue(Bag());
    }
    // The enum value is added to the first record number: kC is 2, so it plays record 3.
    EV_QueueAction(Ryn(), RynEvMotion(kFirstRynRecord + a), RynTexlist(), speed, mode, 0);
    if (kBagOf[a] >= 0) EV_QueueAction(Bag(), RynSceneFigureSlots.bag[kBagOf[a]], BagTexlist, speed, mode, 0);
}
void Face(const char* letters) { ryn_scene::Face(Ryn(), letters); }
void Show(int line) { EV_MsgShow(Ev0060Lines.Line(static_cast<std::size_t>(line))); }
void Say(int line, int32_t voice) {
    EV_PlayVoiceAfter(voice);
    Show(line);
}
void VoiceRunsOut() {
    // The voice has only just been requested when this is called, so one frame passes before the
    // wait for its end begins.
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

// A burst of sparks: the emitter moved to `at` spawning every frame, a
// sprite burst in `slot`, then the emitter parked out of the way.
void Burst(EventTaskRef& emitter, Vec3 at, int16_t slot, Task* on, Vec3 offset, float size, Vec3 parked,
           int32_t linger, int32_t after) {
    // The emitter's description may be missing, so each write to it sits behind a null test.
    if (SpriteFxParams* d = SpinFxEmitterDesc(emitter)) d->position = at;
    SetSpinFxEmitterPeriod(emitter, 1);
    // The offset has two meanings: relative to the task when one is given, a world position when
    // it is null. The call on Ryn passes 3, 3, 3, while the others pass full street or rooftop
    // coordinates.
    if (on) {
        EV_CreateSpriteOnTask(on, slot, offset.x, offset.y, offset.z, EffectModelSlots.sparkTexlist);
    } else {
        EV_CreateSpriteAt(nullptr, slot, offset.x, offset.y, offset.z, EffectModelSlots.sparkTexlist);
    }
    EV_SetSpriteSlotSize(slot, size, size);
    // The caller is held for 2 + linger + after frames, so these numbers are part of the scene's
    // timing. The first burst, with 6 and 44, takes 52 frames.
    EV_Wait(2);
    if (SpriteFxParams* d = SpinFxEmitterDesc(emitter)) d->position = parked;
    EV_Wait(linger);
    EV_DeleteSpriteSlot(slot);
    EV_Wait(after);
}

// The robot after the two along its path, turned (x, y, 0x4000), shown.
void RobotChases(int32_t angleX, int32_t angleY, float speed) {
    EV_SetAngle(Ev0060.robot, angleX, angleY, 0x4000);
    EV_MoveAlongPath(Ev0060.robot, &kRobotPath, speed, 0);
    EV_QueueAction(Ev0060.robot, RynSceneFigureSlots.robotFigure, RobotTexlist, 1.0f, kLoop, 0);
}

void MakeEmitter(EventTaskRef& ref, float size) {
    // TheStreet has already made both emitters when it calls this, so normally just the settings
    // are written; the test keeps a second emitter from replacing the first.
    if (!ref) ref = EV_CreateSpinFxEmitter();
    if (SpriteFxParams* d = SpinFxEmitterDesc(ref)) {
        d->size = size;
        d->frameStep = 0.3f;
        d->growth = 0.3f;
    }
}

// Steps 1 and 2: the street from high above, Ryn walking in with her bag.
void TheStreet() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSlots);
    if (!Ev0060.sparksA) Ev0060.sparksA = EV_CreateSpinFxEmitter();
    if (!Ev0060.sparksB) Ev0060.sparksB = EV_CreateSpinFxEmitter();
    Place(Ryn(), {127.0f, 0.0f, 868.0f}, 0x8000);
    EV_LookOff(Ryn());
    EV_StopPlayer(0);
    EV_CreateActor(Ev0060.robot.Into(), 130.0f, 0.0f, 850.0f, 0, 0, 0);
    EV_CreateActor(Ev0060.bags[0].Into(), 130.0f, 0.0f, 850.0f, 0, 0, 0);
    // New actors get one frame before their ground flags are cleared; ThePeople and
    // BackInTheStreet keep the same order.
    EV_Wait(1);
    EV_SetGroundFlags(Ev0060.robot, 0);
    EV_SetGroundFlags(Ev0060.bags[0], 0);
    MakeEmitter(Ev0060.sparksA, 6.0f);
    MakeEmitter(Ev0060.sparksB, 2.0f);
    if (SpriteFxParams* d = SpinFxEmitterDesc(Ev0060.sparksA)) d->position = {2847.0f, 252.0f, 820.6f};
    if (SpriteFxParams* d = SpinFxEmitterDesc(Ev0060.sparksB)) d->position = {2868.0f, 259.0f, 848.0f};
    Place(Ev0060.bags[0], {127.0f, 0.0f, 868.0f}, 0x8000);
    // Act queues on the bag as well, so this has to come after bags[0] has been created.
    Act(kA, 1.1f, kLoop);
    // Made long before he is needed and kept away from the street shots; he is used only from
    // TheDaydream on, and NothingToDo removes him.
    EV_CreatePlayer(kEv0060ZibexSlot, ZibexMain, 142.0f, 20.0f, 400.0f, 0, 0, 0);
    EV_CameraLookOff();
    Cut({120.12f, 227.1f, 792.18f}, 0xFA00, 0xC100, 0);
    Glide(210, {106.7f, 7.51f, 792.97f}, 0, 0xC100, 0);
}

// Steps 3 to 5: the pedestrians about her, her walk down the street.
void ThePeople() {
    for (int i = 0; i < kEv0060People; ++i) {
        const Pedestrian& p = kPeople[i];
        EV_CreateActor(Ev0060.people[i].Into(), p.made.x, p.made.y, p.made.z, 0, p.madeAngleY, p.madeAngleZ);
    }
    EV_Wait(1);
    for (EventTaskRef& p : Ev0060.people) EV_SetGroundFlags(p, 0);
    EV_Wait(1);
    for (EventTaskRef& p : Ev0060.people) EV_SetShadowScale(p, 1.0f);
    EV_Wait(8);
    for (int i = 0; i < kEv0060People; ++i) {
        Task* t = Ev0060.people[i];
        Place(t, kPeople[i].at, kPeople[i].heading);
        EV_ClearMotionQueue(t);
        EV_QueueMotion(t, PeopleObjects[i], PeopleMotions[i], PeopleTexlist, kPeople[i].speed, kLoop, 0);
    }
    EV_SetMoveObj(Ev0060.people[3], 412.5f, 9.0f, 929.0f, 563.67f, 9.0f, 858.0f, 350);
    EV_Wait(190);
    EV_SetMoveObj(Ev0060.people[1], 116.0f, 10.0f, 757.0f, 116.5f, 10.0f, 850.0f, 300);
    EV_SetMoveObj(Ev0060.people[0], 129.7f, 8.5f, 840.78f, 129.7f, 8.5f, 700.78f, 300);
    EV_SetMoveObj(Ev0060.people[5], 232.48f, 5.5f, 660.73f, 240.0f, 5.5f, 763.53f, 193);
    EV_Wait(10);
    // The waits up to here, 1 + 1 + 8 + 190 + 10, come to 210 frames, the length of the Glide at
    // the end of TheStreet, so her walk is timed to the camera's arrival. She covers 128 in 320
    // frames, or 0.4 a frame.
    EV_SetMoveObj(Ryn(), 127.0f, 0.0f, 868.0f, 127.0f, 0.0f, 740.0f, 320);
    // The bag is a separate task, so it is told to follow her at no offset for the same 320
    // frames; a shorter count would leave it behind.
    EV_SetMoveObjFollow(Ev0060.bags[0], 0.0f, 0.0f, 0.0f, 320, Ryn());
    EV_Wait(70);
    SetMusic(kMusic);
    EV_Wait(123);
    EV_SetAngle(Ev0060.people[4], 0, 0x8000, 0);
    // Its walk of 193 frames began 10 + 70 + 123 = 203 frames ago, so it has arrived and can
    // change motion.
    EV_QueueMotion(Ev0060.people[5], PeopleObjects[5], PeopleMotions[kEv0060People], PeopleTexlist, 1.0f, kLoop, 0);
    EV_CameraMoveA(EventCurve::Linear, 185, 105.4f, 7.54f, 717.8f);
    // People 0 and 1 are 203 frames into moves of 300, so the moves are cleared before the tasks
    // they act on are freed. The other three people stay until CleanUp.
    for (int i : {0, 1, 3}) {
        EV_ClearMoveObj(Ev0060.people[i]);
        FreeTaskRef(Ev0060.people[i]);
    }
    EV_SetPosition(Zibex(), 271.5f, 3.5f, 273.5f);
    // Completes the 320 frames of her walk (70 + 123 + 127), so SheStops begins with her standing
    // at z 740.
    EV_Wait(127);
}

// Steps 6 to 9: she stops and grumbles, close up.
void SheStops() {
    Act(kB, 1.0f, kOnce, true);
    Act(kC, 1.0f, kLoop);
    EV_Wait(12);
    EV_CameraMoveA(EventCurve::Cosine, 6, 105.97f, 7.54f, 740.8f);
    // Puts the bag exactly where she stands, whatever the follow left. Her task and its work are
    // tested first, since the position is read through both.
    if (Task* r = Ryn(); r && r->work) EV_SetPosition(Bag(), r->work->position.x, r->work->position.y, r->work->position.z);
    EV_Wait(14);
    Face("T");
    Cut({123.57f, 16.76f, 735.26f}, 0xD600, 0x9C00, 0xFF00);
    Glide(125, {120.4f, 12.04f, 731.13f}, 0xE700, 0x9C00, 0xFF00);
    EV_Wait(30);
    Face("DI");
    Say(0, 833);
    EV_Wait(78);
    Cut({125.8f, 7.4f, 736.03f}, 0x0F00, 0xD900, 0);
    EV_CameraMoveB(EventCurve::Linear, 60, 0x0F00, 0xCA8F, 0);
    Say(1, 834);
    VoiceRunsOut();
    EV_Wait(17);
    Cut({126.69f, 7.8f, 738.0f}, 0x0A00, 0x1700, 0);
    EV_CameraMoveB(EventCurve::Linear, 50, 0x0A00, 0x2700, 0);
    Say(2, 835);
    VoiceRunsOut();
    EV_Wait(17);
    Cut({118.14f, 6.39f, 734.32f}, 0x0400, 0xA700, 0);
    Glide(105, {121.48f, 6.39f, 732.08f}, 0x0400, 0x9A00, 0);
    Act(kD, 0.7f, kOnce, true);
    Act(kE, 0.6f, kLoop);
    EV_Wait(20);
    Face("CE");
    Say(3, 836);
    EV_Wait(40);
    EV_WaitVoiceEnd();
    Cut({122.49f, 4.54f, 734.87f}, 0x0E00, 0x9F00, 0);
    Glide(95, {124.37f, 4.54f, 734.2f}, 0x0E00, 0x8E00, 0);
    Face("DEDC");
    Say(4, 837);
    EV_Wait(20);
    // Set on both runners before the daydream and cleared again in BackInTheStreet; the two places
    // belong together.
    EV_SetCollisionEntryBits(Ryn());
    EV_SetCollisionEntryBits(Zibex());
    EV_SetGroundFlags(Ryn(), 0);
    EV_SetGroundFlags(Zibex(), 0);
    EV_Wait(40);
    EV_MsgClose();
}

Task* Picture(uint16_t texture, int32_t frames) {
    // The picture comes in by fading to 1.0, and BackInTheStreet uses the same call with 0.0 to
    // take it away. The caller must store the returned task in Ev0060.pictures, as that is how it
    // gets freed.
    Task* t = EV_CreateScreenSprite(PictureTexlist, 0);
    EV_SetScreenSpriteParam(t, texture);
    EV_FadeScreenSprite(t, 1.0f, frames);
    return t;
}

// Steps 10 to 12: the two run over the rooftops of her memory.
void TheDaydream() {
    Glide(75, {123.575f, 11.15f, 732.0f}, 0x0E00, 0x8E00, 0);
    Ev0060.pictures[0] = Picture(0, 60);
    EV_SetScreenSpriteBlend(Ev0060.pictures[0], 0, 8);
    EV_SetScreenSpriteBlend(Ev0060.pictures[0], 1, 10);
    Ev0060.pictures[1] = Picture(1, 60);
    EV_SetScreenSpriteDepth(Ev0060.pictures[1], -1.1f);
    // As long as the pictures' fade, so the changes below to the floor, the bag and the runners'
    // place start when both are fully in.
    EV_Wait(60);
    EV_SetScreenSpriteDepth(Ev0060.pictures[1], -200.0f);
    Ev0060.plates[0] = EV_AttachDynamicCollision(Ryn(), kDaydreamHeight);
    Ev0060.plates[1] = EV_AttachDynamicCollision(Zibex(), kDaydreamHeight);
    // The follow is cleared before the bag it moves is freed. From here Bag() yields nothing until
    // the second bag is made.
    EV_ClearMoveObj(Ev0060.bags[0]);
    FreeTaskRef(Ev0060.bags[0]);
    // Queued directly and not through Act, because Act with fresh set would also clear the queue
    // of a bag that does not exist at this point.
    EV_ClearMotionQueue(Ryn());
    EV_QueueAction(Ryn(), RynEvMotion(kFirstRynRecord + kF), RynTexlist(), 2.0f, kLoop, 0);
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexEvMotion(kZibexRunRecord), ZibexList(), 2.0f, kLoop, 0);
    Face("JJ");
    Cut({2868.9f, 257.48f, 850.33f}, 0xFF00, 0x2A25, 0xF900, EventCurve::Cosine);
    EV_MoveAlongPath(Ryn(), &kRun1, 0.35f, 0);
    EV_MoveAlongPath(Zibex(), &kRun1, 0.35f, 0);
    Show(5);
    EV_PlayVoiceAfter(838);
    RobotChases(0, 0x2700, 0.51f);
    EV_Wait(22);
    Ev0060.pictures[2] = Picture(2, 62);
    // One step beyond the -200 of picture 1, which it replaces.
    EV_SetScreenSpriteDepth(Ev0060.pictures[2], -201.0f);
    EV_Wait(6);
    Burst(Ev0060.sparksB, {2868.0f, 259.0f, 848.0f}, 3, Ryn(), {3.0f, 3.0f, 3.0f}, 0.5f, {100.0f, 10.0f, 10.0f}, 6, 44);
    // The voice starts 20 frames (2 + 8 + 10 in the burst below) before its text, which waits for
    // the new camera angle.
    EV_PlayVoiceAfter(839);
    Burst(Ev0060.sparksA, {2847.0f, 252.0f, 820.6f}, 2, nullptr, {2846.5f, 252.0f, 820.0f}, 1.5f, {0, 0, 0}, 8, 10);
    EV_ClearMotionQueue(Ev0060.robot);
    // Picture 2 was given 62 frames to fade in and has had 6 + 52 + 20 = 78, so picture 1 is no
    // longer needed.
    FreeTaskRef(Ev0060.pictures[1]);
    // Drops whatever remains of the first run, so that the second path is not queued behind it.
    EV_ClearPathQueue(Ryn());
    EV_ClearPathQueue(Zibex());
    Cut({2845.0f, 263.0f, 861.0f}, 0, 0x1025, 0, EventCurve::Cosine);
    Glide(80, {2855.1f, 254.0f, 856.0f}, 0x0300, 0x1025, 0xFD00);
    EV_MoveAlongPath(Ryn(), &kRun2, 0.34f, 0);
    EV_MoveAlongPath(Zibex(), &kRun2, 0.34f, 0);
    Show(6);
    EV_Wait(10);
    RobotChases(0x8000, 0x8000, 0.64f);
    Burst(Ev0060.sparksB, {2704.0f, 255.0f, 658.0f}, 0, nullptr, {2704.0f, 255.0f, 658.0f}, 0.5f, {0, 10.0f, 0}, 6, 40);
    Burst(Ev0060.sparksA, {2830.0f, 253.0f, 825.6f}, 1, nullptr, {2830.0f, 252.0f, 825.6f}, 1.5f,
          {10.0f, 10.0f, 10.0f}, 6, 9);
}

// Step 13: back in the street, the pictures fading.
void BackInTheStreet() {
    EV_FadeScreenSprite(Ev0060.pictures[0], 0.0f, 60);
    EV_FadeScreenSprite(Ev0060.pictures[2], 0.0f, 60);
    EV_StopPlayer(0);
    // The floors at height 250 go before Ryn is placed back at street level.
    FreeTaskRef(Ev0060.plates[0]);
    FreeTaskRef(Ev0060.plates[1]);
    Face("BBBBBBB");
    EV_LookAlong(Ryn(), 127.0f, 11.0f, 720.0f);
    // The second bag must exist before Act is called again further down, since Bag() now has
    // nothing else to return.
    EV_CreateActor(Ev0060.bags[1].Into(), 130.0f, 0.0f, 850.0f, 0, 0, 0);
    EV_Wait(1);
    EV_SetGroundFlags(Ev0060.bags[1], 0);
    Place(Ryn(), {127.0f, 0.0f, 740.0f}, 0x8000);
    Place(Ev0060.bags[1], {127.0f, 0.0f, 740.0f}, 0x8000);
    // The same view the Glide at the start of TheDaydream moved to, and she stands where her walk
    // ended, so the street resumes just as it was left.
    Cut({123.575f, 11.15f, 732.0f}, 0x0E00, 0x8E00, 0);
    EV_SetGroundFlags(Ryn(), 0);
    Act(kC, 1.0f, kLoop, true);
    EV_ClearCollisionEntryBit(Ryn());
    EV_ClearCollisionEntryBit(Zibex());
    FreeTaskRef(Ev0060.sparksA);
    FreeTaskRef(Ev0060.sparksB);
    Glide(55, {127.05f, 5.08f, 732.36f}, 0x0A00, 0x7F00, 0);
    EV_MsgClose();
    EV_Wait(35);
    FreeTaskRef(Ev0060.pictures[0]);
    FreeTaskRef(Ev0060.pictures[2]);
}

// Steps 14 and 15: nothing left but shopping.
void NothingToDo() {
    EV_LookOff(Ryn());
    Face("T");
    EV_Wait(5);
    Act(kA, 1.0f, kLoop, true);
    // 45 in 135 frames, a third of a unit each, a little slower than the 0.4 of her first walk.
    // The waits of 120 and 18 below outlast it.
    EV_SetMoveObj(Ryn(), 127.0f, 0.0f, 740.0f, 127.0f, 0.0f, 695.0f, 135);
    EV_SetMoveObjFollow(Bag(), 0.0f, 0.0f, 0.0f, 135, Ryn());
    Cut({124.83f, 9.16f, 751.29f}, 0xF300, 0xF500, 0);
    Glide(180, {127.36f, 8.8f, 701.97f}, 0xF400, 0xFE00, 0);
    EV_RemovePlayer(kEv0060ZibexSlot);
    Say(7, 840);
    EV_Wait(120);
    Act(kG, 1.3f, kOnce);
    EV_Wait(18);
    EV_CameraMoveA(EventCurve::Linear, 8, 127.36f, 9.39f, 703.88f);
    // Waiting on the bag serves for both, as Act gave the two the same action letter, speed and
    // mode.
    EV_WaitMotionQueueEmpty(Bag());
    // The z is the one her walk just reached; x shifts by 0.72 and the heading goes from 0x8000 to
    // 0. Both figures are placed alike, or the bag would part from her hand.
    Place(Ryn(), {kEv0060EndX, 0.0f, kEv0060EndZ}, 0);
    Place(Bag(), {kEv0060EndX, 0.0f, kEv0060EndZ}, 0);
    Act(kB, 1.0f, kOnce, true);
    Act(kC, 1.0f, kLoop);
    Face("AEACADEACVVVVVVV");
    EV_PlayVoiceAfter(841);
    EV_MsgShowTimed(120, Ev0060Lines.Line(8));
    Show(9);
    EV_CameraPerspective(EventCurve::Linear, 160, kNarrowAngle);
    Glide(160, {134.0f, 8.5f, 702.9f}, 0xF800, 0x1C00, 0);
    EV_Wait(20);
    EV_LookAlong(Ryn(), 127.0f, 11.0f, 720.0f);
    EV_WaitVoiceEnd();
}

// Steps 16 to 19: the sky darkens; the camera rises away.
void TheSkyDarkens() {
    Ev0060.fade = EV_CreateScreenFade(0.0f, 0.4f, 0.0f, 0.0f, 0.0f);
    EV_Wait(1);
    StopMusic();
    EV_Wait(25);
    Face(FaceFor("HEFE", "HEFEFF"));
    EV_CameraMoveA(EventCurve::Linear, 140, 140.0f, 6.4f, 701.0f);
    EV_CameraMoveB(EventCurve::Linear, 140, 0x0200, 0x2E00, 0x0200);
    EV_Wait(16);
    Say(10, 842);
    VoiceRunsOut();
    EV_ClearFaceAnim(Ryn());
    // Undoes the narrowing begun in NothingToDo, in a single frame so that it falls together with
    // the cut below.
    EV_CameraPerspective(EventCurve::Linear, 1, kNormalAngle);
    Act(kE, 1.0f, kLoop);
    Cut({131.9f, 9.66f, 690.27f}, 0xF800, 0x5E00, 0, EventCurve::Cosine);
    Glide(180, {132.62f, 5.77f, 689.64f}, 0x0200, 0x5E00, 0, EventCurve::Cosine);
    Face("FEFFL");
    Say(11, 843);
    EV_Wait(10);
    Act(kH, 0.3f, kOnce, true);
    StartEventSound(0, kWind, kLoopParameter);
    SetEventSoundParamA(0, -40, 1);
    Act(kI, 1.0f, kLoop);
    EV_Wait(1);
    SetEventSoundParamA(0, 80, 90);
    EV_WaitVoiceEnd();
    EV_Wait(5);
    Face("JZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ");
    EV_Wait(40);
    Glide(50, {132.6f, 8.75f, 689.67f}, 0xF300, 0x5E00, 0);
    Act(kJ, 1.0f, kOnce, true);
    PlayEventSoundOneShot(kGust, 40, 0, 0);
    Act(kK, 0.3f, kLoop);
    EV_Wait(40);
    // The move is given 65 frames but only 40 are waited, so the step ends with the camera still
    // on its way.
    EV_CameraMoveA(EventCurve::Linear, 65, 203.64f, 40.44f, 625.26f);
    EV_Wait(40);
    StopEventSound(0);
    EV_MsgClose();
}

void CleanUp() {
    // Also has to work when the scene is skipped, so it releases everything a step may have made,
    // however far Play got. Some refs were already freed by the steps, so FreeTaskRef has to
    // accept an empty one.
    EV_CameraOff();
    EV_EnableControl();
    // Moves and follows are dropped before the tasks they act on are freed below.
    EV_ClearMoveObjAll();
    FreeEventSoundSlots();
    FreeTaskRef(Ev0060.plates[0]);
    FreeTaskRef(Ev0060.plates[1]);
    EV_ClearCollisionEntryBit(Ryn());
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0060ZibexSlot);
    for (EventTaskRef& bag : Ev0060.bags) FreeTaskRef(bag);
    for (EventTaskRef& person : Ev0060.people) FreeTaskRef(person);
    FreeTaskRef(Ev0060.robot);
    for (EventTaskRef& picture : Ev0060.pictures) FreeTaskRef(picture);
    // The four slots used by the bursts; each burst deletes its own, but a skip in the middle of
    // one would leave it behind.
    for (int16_t slot = 0; slot < 4; ++slot) EV_DeleteSpriteSlot(slot);
    FreeTaskRef(Ev0060.sparksA);
    FreeTaskRef(Ev0060.sparksB);
    FreeTaskRef(Ev0060.fade);
}

} // namespace

void Ev0060Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Must come first: TheStreet creates the emitters only if their refs are empty, and Bag()
        // chooses by whether bags[0] is set.
        ClearEventWork(Ev0060);
        TheStreet();
        ThePeople();
        SheStops();
        TheDaydream();
        BackInTheStreet();
        NothingToDo();
        TheSkyDarkens();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Holds the address of Packs, not its contents, so the table can still be filled later by
// BindEv0060.
const EventHeader Ev0060Header = {Ev0060Main, Packs};

void BindEv0060() {
    // Static, because Packs and the pointers above go on referring to these lists after the
    // function returns.
    static TexList bag, robot, pictures;
    BagTexlist = &bag;
    RobotTexlist = &robot;
    PictureTexlist = &pictures;
    Packs[0] = {"FPACK", BagTexlist};
    Packs[1] = {"EV_Z_MZBODY", RobotTexlist};
    Packs[2] = {"ICM0060", PictureTexlist};
    Packs[3] = {"ZIBEX", ProgramTexlist("ZIBEX")};
    // The null name closes the table, so a further pack needs a larger array as well as a new
    // entry before this one.
    Packs[4] = {nullptr, nullptr};
    // Without the field's library the pedestrians stand without a model.
    if (!AreDataModulesLoaded()) return;
    PeopleTexlist = BoundExport<TexList>(DataModule::Dad00, "___DAD00_TEXLISTS", 6);
    for (int i = 0; i < kEv0060People; ++i) {
        PeopleObjects[i] = BoundExport<ObjectNode>(DataModule::Dad00, "___MODEL_VG_PEOPLE_OBJECTS", kPeople[i].object);
        PeopleMotions[i] = BoundExport<Motion>(DataModule::Dad00, "___MODEL_VG_PEOPLE_MOTIONS", kPeople[i].motion);
    }
    PeopleMotions[kEv0060People] = BoundExport<Motion>(DataModule::Dad00, "___MODEL_VG_PEOPLE_MOTIONS", kLaterMotion);
}

// Zibex and Brakklod collide in Orlumbra, Graxol takes their gems and the
// water creature takes its fourth form.
#include "events/scripts/zibex/ev000B.h"

#include <array>
#include <bit>
#include <cstdint>

#include "characters/brakklod/brakklod.h"
#include "characters/torvy/torvy.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a long cutscene as nine timed functions called in order by Ev000BMain, each leaving
// actors, camera and running moves where the next one picks them up. Most positions are fixed
// world points, and moves and waits are matched by frame count, so a changed wait can cut a move
// short in a later function. Ev000B holds the gems, the beam, the emitters and the fades; the
// heroes, the pod and the creature are reached through the event calls. CleanUp is a mode of its
// own and undoes the scene from any point. BindEv000B must have run before, to supply the actions
// and textures.
Ev000BWork Ev000B;

constexpr EventMessageTable<15> Ev000BLines = EnglishInEverySlot<15>({
    "\x07" "Oh no, the gems!",                            // 0 Zibex, voice 473
    "\x07" "Look out,\nsomething's coming up!",            // 1 voice 475
    "\x07" "Ho ho!\nThat was almost too easy.",            // 2 Graxol, voice 477
    "\x07" "That gem...\nit's one of the Murko gems!",     // 3 Brakklod, voice 478
    "\x07" "Still guarding rocks\nfor me, Brakklod?",      // 4 Graxol, voice 479
    "\x07" "You two fools did\nall the work for me!",      // 5 Graxol, voice 480
    "\x07" "Graxol, stop right there!",                   // 6 Zibex, voice 481
    "\x07" "Brakklod,\ndid he fool you again?",            // 7 Zibex, voice 482
    "\x07" "Mind your own business!",                     // 8 Brakklod, voice 483
    "\x07" "Some guardian you\nturned out to be.",         // 9 Zibex, voice 484
    "\x07" "One, two...\nthat makes four gems!",           // 10 Graxol, voice 485
    "\x07" "Rise, Murko!\nYour meal is served!",           // 11 Graxol, voice 486
    "\x07" "Take them, my pet!",                          // 12 Graxol, voice 487
    "\x07" "It's changing!",                              // 13 voice 488
    "\x07" "Not this again...",                           // 14 voice 489
});
static_assert(Ev000BLines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 77, kMusic = 33, kMurkoMusic = 37;
// The cry of the clash, the pod coming into view and the beam, with no line.
constexpr int32_t kClashCry = 472, kPodCry = 474, kBeamCry = 476;
constexpr int32_t kThud = 1338, kGemLands = 1334, kPodRises = 1337, kPodFlies = 1341, kBeamHum = 1336;
constexpr int32_t kMurkoRises = 1339, kChange = 1340;
// Made-up owner values, used only as labels for the longer sounds. They must differ from one
// another, as CleanUp stops each sound by its owner.
constexpr uintptr_t kRiseKey = 0x0CB80001, kBeamKey = 0x0CB80002, kMurkoKey = 0x0CB80003;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;

// Entries of the action tables: Zibex's charge, his wait and his stance;
// Brakklod's charge and his stance.
constexpr int32_t kZibexCharges = 6, kZibexWaits = 123, kZibexStands = 1;
constexpr int32_t kBrakklodCharges = 56, kBrakklodStands = 82;
// Event records: Zibex's bounce (60, 15, 15), his shrug (60) and jibe (15);
// Brakklod's bounce and his fuming (40, 30); Torvy's wait (30).
constexpr int32_t kZibexBounce[3] = {25, 26, 27}, kZibexShrugs = 28, kZibexJibes = 29;
constexpr int32_t kBrakklodBounce[3] = {7, 8, 9}, kBrakklodFumes = 10, kBrakklodFumesOn = 11;
constexpr int32_t kTorvyWaits = 14;
// The pod's actions: hovering, holding the gems, throwing them.
constexpr int kPodHovers = 5, kPodHolds = 6, kPodThrows = 7;
// The gems' four motions: falling, resting, hanging and thrown.
constexpr uint32_t kGemFrames[4] = {65, 2, 32, 49};
// The order is shared with kGemFrames and gemMotions: kFalls picks the 65-frame entry, kThrown the
// 49-frame one. Reordering one means reordering all.
enum GemMotion : int { kFalls, kRests, kHangs, kThrown };

// The line: Zibex's start mark, Brakklod 210.6 down it; where their runs
// end, where they clash; the gems' spots by the start; the creature's pool.
constexpr Vec3 kZibexMark = {73.0f, 72.0f, 170.0f};
constexpr Vec3 kBrakklodMark = {73.0f, 73.1f, 380.6f};
// Both runs are 60 long, 170 to 230 here and 380.6 to 320.6 for Brakklod, so in 30 frames both
// cover 2 a frame.
constexpr Vec3 kZibexRunEnd = {73.0f, 72.2f, 230.0f};
constexpr Vec3 kBrakklodRunEnd = {73.0f, 73.1f, 320.6f};
// How far each leaps along z. From the run ends at 230 and 320.6 they reach 278 and 272.6, which
// takes them 5.4 past each other, so their bodies meet before the leaps are over.
constexpr float kLeap = 48.0f;
constexpr Vec3 kBlueSpot = {81.0f, 72.1f, 180.0f}, kGreenSpot = {73.0f, 72.1f, 190.0f};
constexpr Vec3 kPodBelow = {85.0f, 40.0f, 80.0f}, kPodUp = {85.0f, 80.0f, 80.0f}, kPodOverGems = {80.0f, 80.0f, 160.0f};
constexpr Vec3 kMurko = {26.8f, 69.8f, 160.0f};
// The fourth form is placed this much lower than the pool point, at 69.8 - 9.8 = 60.
constexpr float kFourthFormBelow = 9.8f;

// Angles in units of 65536 to a full turn, rounded to the nearest: 50 degrees is 50 * 65536 / 360
// = 9102.2, kept as 9102.
constexpr int32_t kDegrees69 = 12561, kDegrees50 = 9102, kDegrees40 = 7282, kDegrees35 = 6372, kDegrees30 = 5461;
constexpr int32_t kDegrees25 = 4551, kDegrees22 = 4005, kDegrees20 = 3641, kDegrees10 = 1820, kDegrees60 = 10923;

// Room for the ten names in BindEv000B and the null entry that ends the list.
TexPackTableEntry Packs[11];
TexList* BlueTexlist = nullptr;
TexList* GreenTexlist = nullptr;
TexList* PodTexlist = nullptr;
TexList* BrakklodTexlist = nullptr;
// Entry 0 is the charge, entry 1 the stance; both stay null if the data modules are not loaded at
// bind time.
const Action* BrakklodLibrary[2] = {};
const Action* gemMotions[4] = {};

Task* Zibex() { return ZibexInScene(); }
Task* Brakklod() { return EV_GetPlayer(kEv000BBrakklodSlot); }
Task* Torvy() { return EV_GetPlayer(kEv000BTorvySlot); }
Task* Pod() { return EV_GetHoverPod(); }
const void* Owner(uintptr_t key) { return reinterpret_cast<const void*>(key); } // NOLINT: sounds keyed by number
// Gives the task's present position, or the planned one if the task or its work is gone, so a move
// can still be set up from a sensible start.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }

// The gems are the program's own stones, one stand-in held for each motion's length.
const Action* GemAction(GemMotion m) {
    // Built on first use and kept for later runs. Testing entry 0 is enough because the four are
    // filled together, all of them holding the same stone.
    if (gemMotions[0] == nullptr) {
        // Centre height and radius are both 1.5, so the stone's lowest point is at 0 and it sits
        // on the ground at the actor's own position.
        ObjectNode* stone = stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 1.5f, 0.0f}, 1.5f), 0);
        for (int i = 0; i < 4; ++i) gemMotions[i] = stand_in::Held(stone, kGemFrames[i]);
    }
    return gemMotions[m];
}
void Blue(GemMotion m, float speed, uint8_t mode) { EV_QueueAction(Ev000B.blueGem, GemAction(m), BlueTexlist, speed, mode, 0); }
void Green(GemMotion m, float speed, uint8_t mode) {
    EV_QueueAction(Ev000B.greenGem, GemAction(m), GreenTexlist, speed, mode, 0);
}
void PodPlays(int number, float speed, uint8_t mode, uint8_t blend) {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    // The pod's numbers count from 1 and the table from 0, so kPodHovers, 5, reads entry 4. With
    // no table a null action is queued.
    EV_QueueAction(Pod(), motions ? motions[number - 1].action : nullptr, PodTexlist, speed, mode, blend);
}
void Brak(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), a, BrakklodTexlist, speed, mode, blend);
}
// For a change of pose with no lead-in: the queue is emptied and the blend is 0. The queueing
// helpers above add to what is already waiting.
void Fresh(Task* t, const Action* a, TexList* list, float speed, uint8_t mode) {
    EV_ClearMotionQueue(t);
    EV_QueueAction(t, a, list, speed, mode, 0);
}
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), a, ZibexSceneTexlist(), speed, mode, blend);
}
// Line k's voice: 473 and 475 for the first two, then one a line from 477.
void Voice(int line) { EV_PlayVoiceAfter(line == 0 ? 473 : line == 1 ? 475 : 475 + line); }
void Line(int line) { EV_MsgShow(Ev000BLines.Line(static_cast<std::size_t>(line))); }
// Voice and text are separate helpers so that a beat can do something between them, as TheQuarrel
// does with Brakklod's mouth.
void Say(int line) {
    Voice(line);
    Line(line);
}
// Takes one frame, so a slower zoom that should start from this angle needs a wait of a frame in
// between.
void Lens(int32_t angle) { EV_CameraPerspective(EventCurve::Linear, 1, angle); }
void Move(Task* t, Vec3 from, Vec3 to, int32_t frames) { EV_SetMoveObj(t, from.x, from.y, from.z, to.x, to.y, to.z, frames); }
void Sound(int32_t id, Vec3 at) { PlaySoundAtPos(id, nullptr, 0, 120, at.x, at.y, at.z); }
void Shadows(float gems, float pod) {
    EV_SetShadowScale(Ev000B.blueGem, gems);
    EV_SetShadowScale(Ev000B.greenGem, gems);
    EV_SetShadowScale(Pod(), pod);
}
// The pod and the gems are props: they keep the rotation they are given.
void Turn(Task* t, int32_t rx, int32_t ry, int32_t rz) {
    // Written straight into the work and not through EV_SetAngle; a missing task or work is passed
    // over.
    if (t != nullptr && t->work != nullptr) t->work->rotation = {rx, ry, rz};
}

// Beats 1 to 6: the three placed, the pod below the ground, the charge.
void Setting() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(8);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    EV_SetPosition(Zibex(), kZibexMark.x, kZibexMark.y, kZibexMark.z);
    EV_SetAngle(Zibex(), 0xF924, 0, 0);
    EV_CreatePlayer(kEv000BBrakklodSlot, BrakklodMain, kBrakklodMark.x, kBrakklodMark.y, kBrakklodMark.z, 0xFF96,
                    0x8000, 18);
    EV_CreatePlayer(kEv000BTorvySlot, TorvyMain, -104.1f, 75.5f, 349.4f, 0, 0x6D73, 0);
    EV_CreateHoverPod(kPodBelow.x, kPodBelow.y, kPodBelow.z, 0, 0x3B00, 0);
    // The beam stands midway between the gems' spots: x is (81 + 73) / 2 = 77 and z is (180 + 190)
    // / 2 = 185. Moving a gem spot means moving this too.
    Ev000B.beam = EV_CreateCaptureBeam(77.0f, 72.1f, 185.0f, 0, 0, 0);
    // Goes through pointers to the references so that the assignment fills Ev000B itself; an
    // emitter already held is not made a second time.
    for (EventTaskRef* sparkles : {&Ev000B.sparklesA, &Ev000B.sparklesB})
        if (!*sparkles) *sparkles = EV_CreateSpinFxEmitter();
    EV_Wait(1);
    Fresh(Zibex(), ZibexLibraryAction(kZibexCharges), ZibexSceneTexlist(), 2.0f, kLoop);
    Fresh(Brakklod(), BrakklodLibrary[0], BrakklodTexlist, 2.0f, kLoop);
    Fresh(Torvy(), TorvyEvMotion(kTorvyWaits), TorvyTexlist(), 1.0f, kLoop);
    EV_Wait(1);
    EV_ClearMotionQueue(Pod());
    PodPlays(kPodHovers, 1.0f, kLoop, 0);
    SetUpCaptureBeam(Ev000B.beam, 0.1f, 5.0f, 0.001f, 0.001f);
    EV_Wait(1);
    EV_SetHoverPodBob(0.5f, 256);
    EV_SetHoverPodMode(HoverPodMode::Still);
    // The gems are created where Zibex stands and reach their own spots only after his run, 30
    // frames later.
    const Vec3 z = At(Zibex(), kZibexMark);
    EV_CreateActorAt(Ev000B.blueGem.Into(), z.x, z.y, z.z, 0, 0, 0);
    EV_CreateActorAt(Ev000B.greenGem.Into(), z.x, z.y, z.z, 0, 0, 0);
    Lens(kDegrees69);
    EventShot(EventCurve::Linear, 0, 78.5f, 76.2f, 154.4f, 0x0189, 0x7D6D, 0xF400);
    EV_CameraFollowTask(Zibex());
    EV_CameraPerspective(EventCurve::Linear, 30, kDegrees50);
    // Both moves last 30 frames, the same as the two waits of 15 that follow, so the runners have
    // arrived when their moves are cleared.
    Move(Zibex(), kZibexMark, kZibexRunEnd, 30);
    Move(Brakklod(), kBrakklodMark, kBrakklodRunEnd, 30);
    EV_Wait(15);
    EV_SetGroundFlags(Ev000B.blueGem, 0);
    EV_SetGroundFlags(Ev000B.greenGem, 0);
    EV_Wait(15);
    EV_SetPosition(Ev000B.blueGem, kBlueSpot.x, kBlueSpot.y, kBlueSpot.z);
    EV_SetAngle(Ev000B.blueGem, 0, 0, 0);
    EV_SetPosition(Ev000B.greenGem, kGreenSpot.x, kGreenSpot.y, kGreenSpot.z);
    EV_SetAngle(Ev000B.greenGem, 0, 0x6000, 0);
    EV_ClearMoveObj(Zibex());
    EV_ClearMoveObj(Brakklod());
    // Given once the scripted runs are over. CleanUp takes both bits away again, so a skip from
    // here on leaves neither on the heroes.
    EV_SetCollisionEntryBits(Zibex());
    EV_SetCollisionEntryBits(Brakklod());
    EV_Wait(1);
}

// Beats 7 to 11: the leap, the clash, both thrown back.
void TheClash() {
    // Following Zibex is switched off first, so that the fixed shots of the clash are not pulled
    // along by him.
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_CameraPerspective(EventCurve::Linear, 30, kDegrees40);
    EventShot(EventCurve::Linear, 0, 65.4f, 77.9f, 346.8f, 0xFF89, 0xFC6D, 0xFB00);
    EV_CameraMoveA(EventCurve::Linear, 15, 69.9f, 77.3f, 296.0f);
    EV_ClearMotionQueue(Zibex());
    // The first two parts of the bounce play once and the third loops, which keeps him in a pose
    // until a later beat clears the queue.
    for (int i = 0; i < 3; ++i) Zib(ZibexEvMotion(kZibexBounce[i]), 1.0f, i == 2 ? kLoop : kOnce, 0);
    // Start points are read from where the two really are, with the planned run ends as the
    // fallback, so the leap does not begin with a jump.
    const Vec3 z = At(Zibex(), kZibexRunEnd), b = At(Brakklod(), kBrakklodRunEnd);
    Move(Zibex(), z, {z.x, 72.35f, z.z + kLeap}, 15);
    EV_ClearMotionQueue(Brakklod());
    for (int i = 0; i < 3; ++i) Brak(BrakklodEvMotion(kBrakklodBounce[i]), 1.0f, i == 2 ? kLoop : kOnce, 0);
    Move(Brakklod(), b, {b.x, b.y, b.z - kLeap}, 15);
    EV_Wait(10);
    const Vec3 now = At(Zibex(), z);
    Sound(kThud, {now.x, now.y, now.z + kLeap});
    EV_Wait(5);
    Shadows(0.3f, 1.35f);
    StartRumbleTimed(0, 1);
    // The leap's 15 frames, 10 + 5, are used up, so its moves are cleared before the throw back
    // gives the same two tasks new ones.
    EV_ClearMoveObj(Zibex());
    EV_ClearMoveObj(Brakklod());
    EV_Wait(5);
    EV_CameraPerspective(EventCurve::Linear, 30, kDegrees69);
    EventShot(EventCurve::Linear, 0, 61.8f, 77.9f, 268.5f, 0xFE89, 0x866D, 0xFD00);
    Move(Zibex(), At(Zibex(), z), kZibexRunEnd, 30);
    Move(Brakklod(), At(Brakklod(), b), kBrakklodRunEnd, 30);
    // The emitters follow the same paths as the heroes but take 35 frames to the heroes' 30, so
    // they trail a little behind.
    Move(Ev000B.sparklesA, At(Zibex(), z), kZibexRunEnd, 35);
    Move(Ev000B.sparklesB, At(Brakklod(), b), kBrakklodRunEnd, 35);
    EV_PlayVoiceAfter(kClashCry);
    EV_Wait(10);
}

// Beats 12 to 17: the gems fall to the ground by Zibex's mark.
void TheGemsFall() {
    EV_SetPosition(Ev000B.blueGem, 73.0f, 75.0f, 250.0f);
    // The fall plays once and the rest loops after it. The motion only animates the stone; its
    // path through the air comes from the Move below.
    Blue(kFalls, 1.0f, kOnce);
    Blue(kRests, 1.0f, kLoop);
    Move(Ev000B.blueGem, {73.0f, 75.0f, 250.0f}, kBlueSpot, 30);
    Sound(kGemLands, kBlueSpot);
    // The emitters have been travelling since the clash; a period of 5 is set here and goes back
    // to 0 when Zibex speaks, a few frames before they are freed.
    SetSpinFxEmitterPeriod(Ev000B.sparklesA, 5);
    SetSpinFxEmitterPeriod(Ev000B.sparklesB, 5);
    EV_Wait(15);
    Sound(kGemLands, kBlueSpot);
    // The green gem starts 15 frames after the blue one and from 15 nearer the spots, so the two
    // land one after the other.
    EV_SetPosition(Ev000B.greenGem, 73.0f, 75.0f, 235.0f);
    Green(kFalls, 1.0f, kOnce);
    Green(kRests, 1.0f, kLoop);
    Move(Ev000B.greenGem, {73.0f, 75.0f, 235.0f}, kGreenSpot, 30);
    EV_Wait(5);
    EV_CameraLookOff();
    EV_CameraLookAtTask(EventCurve::Linear, 30, Ev000B.blueGem, 0.0f, 0.0f, 0.0f, 0);
    // The heroes' 30-frame throw back, set in TheClash, ends here: 10 frames there, then 15 and 5.
    // The cast gives the braced list a single element type, which the loop needs.
    for (Task* t : {Zibex(), Brakklod(), static_cast<Task*>(Ev000B.sparklesA)}) EV_ClearMoveObj(t);
    Say(0);
    SetSpinFxEmitterPeriod(Ev000B.sparklesA, 0);
    SetSpinFxEmitterPeriod(Ev000B.sparklesB, 0);
    EV_LookOff(Zibex());
    const Vec3 z = At(Zibex(), kZibexRunEnd);
    // The look point lies 10 behind him along -z, the side where the gems came down: he is near z
    // 230, they are at 180 and 190.
    EV_LookAtPos(Zibex(), z.x, z.y + 2.0f, z.z - 10.0f);
    EV_ClearCollisionEntryBit(Zibex());
    EV_ClearCollisionEntryBit(Brakklod());
    EV_Wait(5);
    FreeTaskRef(Ev000B.sparklesA);
    FreeTaskRef(Ev000B.sparklesB);
    EV_Wait(5);
    // The blue gem's 30 frames are up: 15 + 5 + 5 + 5.
    EV_ClearMoveObj(Ev000B.blueGem);
    EV_Wait(15);
    EV_ClearFaceAnim(Zibex());
    EV_SetFaceAnim(Zibex(), "EEI");
    // The green gem's 30 frames are up, counted from its later start: 5 + 5 + 5 + 15. Clearing
    // either move sooner would leave that gem short of its spot.
    EV_ClearMoveObj(Ev000B.greenGem);
    EV_Wait(5);
}

// Beats 18 to 28: the pod rises from below the ground and flies up to the gems.
void ThePodRises() {
    EV_MsgClose();
    EV_CameraLookOff();
    Lens(kDegrees10);
    EventShot(EventCurve::Linear, 0, 64.7f, 80.6f, 89.6f, 0xFE5D, 0x84A3, 0);
    EV_Wait(15);
    SetMusic(kMusic);
    EventShot(EventCurve::Linear, 45, 126.8f, 100.1f, -68.6f, 0xFE5D, 0x7800, 0);
    EV_Wait(15);
    EV_ClearFaceAnim(Zibex());
    // The pod climbs from 40 to 80 in 50 frames, and the two waits of 30 let it arrive 10 frames
    // before its mode is changed.
    EV_MoveHoverPodNoBob(kPodUp.x, kPodUp.y, kPodUp.z, 50);
    // Played under an owner key, so that CleanUp can silence it if the scene is skipped while it
    // sounds.
    PlaySoundAt(kPodRises, Owner(kRiseKey), 1, 120, 70, kPodUp.x, kPodUp.y, kPodUp.z);
    EV_Wait(30);
    EV_PlayVoiceAfter(kPodCry);
    EV_Wait(30);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(10);
    Lens(kDegrees50);
    EventShot(EventCurve::Linear, 0, 84.1f, 111.2f, 85.1f, 0, 0xFD00, 0);
    EV_CameraMoveA(EventCurve::Linear, 15, 84.1f, 94.2f, 85.1f);
    EV_Wait(15);
    EV_CameraMoveA(EventCurve::Linear, 45, 84.1f, 93.2f, 85.1f);
    EV_Wait(30);
    EventShot(EventCurve::Linear, 30, 103.1f, 102.2f, 110.8f, 0xF100, 0x1800, 0);
    EV_SetHoverPodMode(HoverPodMode::Hover);
    EV_Wait(30);
    EV_CameraMoveA(EventCurve::Linear, 45, 106.2f, 104.4f, 115.5f);
    EV_Wait(15);
    EV_MoveHoverPodNoBob(kPodOverGems.x, kPodOverGems.y, kPodOverGems.z, 45);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    Sound(kPodFlies, kPodOverGems);
    EventShot(EventCurve::Cosine, 45, 103.1f, 102.2f, 110.8f, 0xF500, 0x7000, 0);
    // As long as the pod's flight to the gems; the beam and HangGems both count on it having
    // arrived.
    EV_Wait(45);
    EV_CameraMoveA(EventCurve::Cosine, 80, 107.2f, 105.2f, 101.0f);
    Say(1);
    EV_Wait(15);
}

// Beats 29 to 35: the beam lifts the gems up to the pod.
void TheBeamLiftsThem() {
    EV_MsgClose();
    Lens(kDegrees30);
    EventShot(EventCurve::Linear, 0, 83.6f, 73.7f, 120.2f, 0x0200, 0x7C00, 0);
    PlaySoundAt(kBeamHum, Owner(kBeamKey), 1, 120, 60, kPodOverGems.x, kPodOverGems.y, kPodOverGems.z);
    Turn(Pod(), 0, 0, 18);
    EV_Wait(10);
    EV_SetCaptureBeamMode(Ev000B.beam, CaptureBeamMode::Widen);
    EV_Wait(10);
    const Vec3 blue = At(Ev000B.blueGem, kBlueSpot), green = At(Ev000B.greenGem, kGreenSpot);
    // Blue takes 30 frames and green 35 for the same rise of 10. The waits of 20, 10 and 5 add up
    // to 35, so both are up before their moves are cleared and the beam narrows.
    Move(Ev000B.blueGem, blue, {blue.x, blue.y + 10.0f, blue.z}, 30);
    Move(Ev000B.greenGem, green, {green.x, green.y + 10.0f, green.z}, 35);
    EV_Wait(20);
    EV_PlayVoiceAfter(kBeamCry);
    EV_SetHoverPodJet(HoverPodJet::None);
    EV_Wait(10);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(5);
    EV_ClearMoveObj(Ev000B.blueGem);
    EV_ClearMoveObj(Ev000B.greenGem);
    EV_SetCaptureBeamMode(Ev000B.beam, CaptureBeamMode::Narrow);
    StopSoundById(kBeamHum);
    EV_Wait(5);
    // The pod's looping hover is cleared along with the gems' rests, so that holding and hanging
    // start together.
    EV_ClearMotionQueue(Pod());
    PodPlays(kPodHolds, 1.0f, kLoop, 0);
    EV_ClearMotionQueue(Ev000B.greenGem);
    Green(kHangs, 1.0f, kLoop);
    EV_ClearMotionQueue(Ev000B.blueGem);
    Blue(kHangs, 1.0f, kLoop);
    EV_Wait(10);
}

// Zibex turns half round, to the pod behind him: his stored yaw turned by
// half a turn.
void TurnAbout(Task* t) {
    if (t == nullptr || t->work == nullptr) return;
    // A player's stored yaw is not a plain heading, so it is converted before half a turn, 0x8000,
    // is added. A sum past 0x10000 is only a full turn over: 0xC000 gives 0x14000, the same
    // direction as 0x4000. Pitch and roll are kept.
    const Heading now = Heading::FromPlayerYaw(PlayerYaw(t->work->rotation.y));
    EV_SetAngle(t, t->work->rotation.x, now.Units() + 0x8000, t->work->rotation.z);
}

// The gems hang under the pod, turned as it is.
void HangGems() {
    Task* pod = Pod();
    if (pod == nullptr) return;
    const TaskWork* p = pod->work;
    // Both gems are put 9.2 below the pod, at 70.8 when it hovers at 80, with green 1 to the side
    // so the two do not coincide. This is done once and not each frame, so it must come after the
    // pod has stopped; a later move of the pod would leave them behind.
    EV_SetPosition(Ev000B.greenGem, p->position.x + 1.0f, p->position.y - 9.2f, p->position.z);
    EV_SetPosition(Ev000B.blueGem, p->position.x, p->position.y - 9.2f, p->position.z);
    Turn(Ev000B.greenGem, p->rotation.x, p->rotation.y, p->rotation.z);
    Turn(Ev000B.blueGem, p->rotation.x, p->rotation.y, p->rotation.z);
}

// Beats 36 to 45: Graxol gloats, Brakklod knows the gem, Graxol mocks him.
void GraxolGloats() {
    Lens(kDegrees50);
    EventShot(EventCurve::Linear, 0, 82.3f, 95.1f, 166.4f, 0xF500, 0x1300, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, 89.7f, 99.6f, 181.1f);
    HangGems();
    const Vec3 z = At(Zibex(), kZibexRunEnd);
    // Torvy has been waiting far off since Setting; he is brought to 40 from Zibex during the cut.
    EV_SetPosition(Torvy(), z.x - 40.0f, 72.0f, z.z - 5.0f);
    EV_LookOff(Zibex());
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexWaits), 1.0f, kLoop, 0);
    TurnAbout(Zibex());
    EV_SetPosition(Brakklod(), 105.8f, 72.1f, 349.7f);
    EV_SetAngle(Brakklod(), 0xFF96, 0x9000, 18);
    // He runs on the spot out of the way until the Move further down brings him into view.
    Fresh(Brakklod(), BrakklodLibrary[0], BrakklodTexlist, 2.0f, kLoop);
    Say(2);
    EV_Wait(70);
    EV_MsgClose();
    EV_Wait(10);
    Lens(kDegrees35);
    EventShot(EventCurve::Linear, 0, 99.2f, 109.2f, 135.9f, 0xEE00, 0x6D00, 0);
    EV_CameraMoveA(EventCurve::Linear, 90, 108.6f, 119.0f, 117.4f);
    EV_Wait(60);
    Lens(kDegrees40);
    EventShot(EventCurve::Linear, 0, 59.4f, 76.2f, 233.2f, 0x0200, 0xC000, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, 59.4f, 76.2f, 220.7f);
    // The move names its own start point, so he jumps there from z 349.7; the cut just above hides
    // it. The run is about 39 long, 1.3 a frame.
    Move(Brakklod(), {107.8f, 72.5f, 258.7f}, {102.5f, 72.2f, 220.0f}, 30);
    EV_Wait(30);
    Brak(BrakklodLibrary[1], 1.0f, kLoop, 0);
    EV_Wait(30);
    Lens(kDegrees40);
    EV_CameraMoveA(EventCurve::Linear, 0, 101.0f, 72.9f, 209.2f);
    EventShot(EventCurve::Linear, 0, 103.9f, 72.9f, 209.7f, 0x1600, 0x7900, 0);
    EV_SetFaceAnim(Brakklod(), "F");
    EV_Wait(5);
    Say(3);
    EV_Wait(30);
    EV_ClearFaceAnim(Brakklod());
    Lens(kDegrees60);
    EventShot(EventCurve::Linear, 0, 88.4f, 94.3f, 175.3f, 0x0400, 0x0E00, 0);
    EV_LookAtTaskPoint(Brakklod(), Pod(), 0.0f, 12.0f, 0.0f);
    EV_CameraMoveA(EventCurve::Cosine, 15, 86.7f, 94.8f, 170.6f);
    EV_Wait(60);
    EventShot(EventCurve::Cosine, 60, 85.3f, 104.2f, 182.9f, 0xED00, 0x0D00, 0);
    Say(4);
    EV_Wait(60);
    Lens(kDegrees35);
    EventShot(EventCurve::Linear, 0, 53.7f, 111.6f, 139.7f, 0xED00, 0x9D00, 0);
    EV_CameraMoveA(EventCurve::Linear, 90, 59.5f, 107.2f, 146.4f);
    Say(5);
    EV_Wait(90);
}

// Beats 46 to 59: Zibex tells Graxol off and teases Brakklod, who snaps
// back; the mouths run on the voices' own timing, the waits the same.
void TheQuarrel() {
    // Scaled to nothing for the length of the quarrel; MurkoIsCalled sets the clash's 0.3 and 1.35
    // again.
    Shadows(0.0f, 0.0f);
    Lens(kDegrees50);
    EventShot(EventCurve::Linear, 0, 31.7f, 74.8f, 180.8f, 0x0200, 0xA400, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, 29.7f, 74.8f, 190.8f);
    EV_SetFaceAnim(Zibex(), "FF");
    EV_Wait(5);
    Say(6);
    EV_Wait(20);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(30);
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 6.0f, 0.0f);
    NewFace(Zibex(), "EEFEE");
    EV_Wait(30);
    EV_CameraPerspective(EventCurve::Linear, 45, kDegrees40);
    EventShot(EventCurve::Linear, 45, 20.0f, 76.0f, 205.0f, 0x0200, 0xB000, 0);
    EV_Wait(30);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(15);
    // Given 240 frames but not meant to arrive: the waits up to the next cut come to 109, so the
    // camera is still drifting slowly when the view changes.
    EV_CameraMoveA(EventCurve::Linear, 240, -1.9f, 75.0f, 164.9f);
    EV_LookOff(Zibex());
    // The 60-frame shrug at speed 0.4 stretches to 150 frames, with the stance queued to follow
    // it.
    Zib(ZibexEvMotion(kZibexShrugs), 0.4f, kOnce, 4);
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 8);
    Say(7);
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), kEv000BFooledFaceJapanese, kEv000BFooledFaceEnglish);
    EV_Wait(60);
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 6.0f, 0.0f);
    EV_Wait(15);
    // Read once, so that the three tests below agree. With 1 Brakklod's mouth starts before the
    // text, with 0 it starts 5 frames after; any other value gets only the shared change 5 frames
    // later still.
    const uint32_t voices = SpeechLanguage;
    Brak(BrakklodEvMotion(kBrakklodFumes), 1.0f, kOnce, 4);
    Brak(BrakklodEvMotion(kBrakklodFumesOn), 1.0f, kLoop, 0);
    Voice(8);
    EV_ClearFaceAnim(Brakklod());
    if (voices == 1) EV_SetFaceAnim(Brakklod(), "C");
    // Text and voice are split here, so the mouth for language 1 is set between them and before
    // the first wait.
    Line(8);
    EV_Wait(5);
    if (voices == 0) EV_SetFaceAnim(Brakklod(), "F");
    EV_Wait(5);
    NewFace(Brakklod(), "F");
    EV_Wait(20);
    if (voices == 0) NewFace(Brakklod(), "I");
    Say(9);
    // The jibe is a 15-frame record, so at quarter speed it fills 60 frames before the stance
    // queued below follows.
    Zib(ZibexEvMotion(kZibexJibes), 0.25f, kOnce, 16);
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 6.0f, 0.0f);
    EV_Wait(4);
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 8);
    Lens(kDegrees22);
    EventShot(EventCurve::Linear, 0, 108.8f, 76.4f, 204.0f, 0, 0x63F4, 0);
    EV_CameraMoveA(EventCurve::Linear, 120, 117.0f, 76.4f, 197.7f);
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), kEv000BTeaseFaceJapanese, kEv000BTeaseFaceEnglish);
    EV_Wait(30);
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    EV_Wait(60);
}

// Beats 60 to 72: Graxol counts his gems and calls the creature up.
void MurkoIsCalled() {
    Lens(kDegrees20);
    EventShot(EventCurve::Linear, 0, 79.9f, 97.4f, 177.2f, 0xF500, 0, 0);
    // Lets the one-frame lens change take hold before the slow widening starts from it.
    EV_Wait(1);
    StopMusic();
    // Opens from 20 to 69 degrees over 100 frames, which the waits of 90 and 10 below match.
    EV_CameraPerspective(EventCurve::Linear, 100, kDegrees69);
    Say(10);
    EV_Wait(90);
    EV_MsgClose();
    EV_Wait(10);
    // The three stop looking at their targets before the creature appears, as the looks set in the
    // quarrel would otherwise stay on.
    for (Task* t : {Zibex(), Brakklod(), Torvy()}) EV_LookOff(t);
    EventShot(EventCurve::Linear, 30, 93.5f, 106.0f, 258.9f, 0xEF00, 0x0F00, 0);
    EV_Wait(20);
    Say(11);
    SetMusic(kMurkoMusic);
    EV_Wait(10);
    EV_CameraMoveA(EventCurve::Linear, 60, 97.1f, 110.5f, 268.3f);
    EV_Wait(60);
    EV_MsgClose();
    Lens(kDegrees69);
    EventShot(EventCurve::Linear, 0, 66.1f, 76.3f, 223.8f, 0x06F8, 0xAA00, 0);
    EV_Wait(10);
    EV_CreateMurko2(kMurko.x, kMurko.y, kMurko.z, 0, 0x5500, 0, 240);
    EV_Wait(1);
    EV_SetMurko2Pos(kMurko.x, kMurko.y, kMurko.z);
    EV_SetMurko2Ang(0, 0x5500, 0);
    EV_SpinMurko2();
    EV_SetMurko2Param(0.5f);
    EventShot(EventCurve::Linear, 20, 43.0f, 76.2f, 196.6f, 0x0400, 0xAA00, 0);
    EV_Murko2State2();
    EV_Wait(20);
    PlaySoundAt(kMurkoRises, Owner(kMurkoKey), 1, 120, 265, kMurko.x, kMurko.y, kMurko.z);
    EventShot(EventCurve::Linear, 45, 8.4f, 91.1f, 149.0f, 0xF700, 0xAA00, 0);
    EV_Wait(45);
    EV_CameraMoveA(EventCurve::Linear, 120, -14.2f, 97.0f, 135.5f);
    EV_Wait(45);
    Shadows(0.3f, 1.35f);
    // The pod faces a quarter turn and the gems three quarters, half a turn apart; HangGems had
    // given them the pod's own angles.
    Turn(Pod(), 0, 0x4000, 0);
    Turn(Ev000B.blueGem, 0, 0xC000, 0);
    Turn(Ev000B.greenGem, 0, 0xC000, 0);
    Lens(kDegrees25);
    EventShot(EventCurve::Linear, 0, 76.1f, 74.2f, 293.9f, 0x0300, 0x0D00, 0);
    EventShot(EventCurve::Linear, 130, 134.2f, 74.2f, 275.7f, 0x0300, 0x2200, 0);
    EV_Wait(130);
}

// Beats 73 to 83: the gems dropped into the creature, the flash, the
// fourth form, and the fade to black.
void TheFourthForm() {
    Lens(kDegrees30);
    EventShot(EventCurve::Linear, 0, 38.2f, 110.2f, 180.1f, 0xF000, 0xD200, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, 22.4f, 117.5f, 187.6f);
    // The holding and hanging loops are emptied first, so that the throw starts at once for the
    // pod and both stones.
    for (Task* t : {Pod(), static_cast<Task*>(Ev000B.greenGem), static_cast<Task*>(Ev000B.blueGem)})
        EV_ClearMotionQueue(t);
    PodPlays(kPodThrows, 1.0f, kOnce, 0);
    PodPlays(kPodHovers, 1.0f, kLoop, 8);
    // Blue and Green have the same signature, so the loop runs over the two functions and gives
    // both stones the same sequence: thrown, falling slowly, at rest.
    for (auto gem : {Green, Blue}) {
        gem(kThrown, 1.0f, kLoop);
        gem(kFalls, 0.3f, kOnce);
        gem(kRests, 1.0f, kLoop);
    }
    Voice(12);
    EV_MsgShowTimed(50, Ev000BLines.Line(12));
    EV_MsgClose();
    EventShot(EventCurve::Linear, 0, 63.0f, 82.4f, 245.3f, 0x0100, 0x0F00, 0);
    EV_CameraMoveA(EventCurve::Cosine, 90, 47.6f, 83.4f, 208.3f);
    // Each move starts from a fixed point above the pool, not from where the stone hangs. Blue
    // sinks 14 and green 9.5 in 60 frames, inside the wait of 90.
    Move(Ev000B.blueGem, {30.0f, 100.0f, 163.0f}, {30.0f, 86.0f, 163.0f}, 60);
    Move(Ev000B.greenGem, {26.0f, 95.0f, 162.0f}, {26.0f, 85.5f, 162.0f}, 60);
    EV_SetAngle(Zibex(), 0, 0x9400, 0);
    EV_SetAngle(Torvy(), 0, 0x8200, 0);
    EV_Wait(90);
    EventShot(EventCurve::Linear, 0, 73.2f, 81.2f, 252.2f, 0, 0x1300, 0);
    EV_CameraMoveA(EventCurve::Cosine, 60, 94.7f, 81.2f, 297.7f);
    EV_Wait(10);
    // The emitter takes these two floats as raw 32-bit patterns in integer parameters. An ordinary
    // conversion would turn 0.2 into 0 and 4.0 into the integer 4, so the bits are carried over
    // instead.
    EV_CreateMurkoBitEmitter(kMurko.x, 85.5f, kMurko.z, 3, 5, std::bit_cast<int32_t>(0.2f),
                             std::bit_cast<int32_t>(4.0f), static_cast<int32_t>(0xB4FFFF91u), 0x00FFFF32);
    EV_Wait(30);
    Ev000B.flash = EV_CreateScreenFade(1.0f / 90.0f, 0.2f, 1.0f, 1.0f, 0.88f);
    EV_Wait(70);
    Sound(kChange, {kMurko.x, kMurko.y - kFourthFormBelow, kMurko.z});
    // The exchange happens behind the flash, 70 frames after it began: the old form and the gems
    // go first, then the new form is made. Doing this earlier would show the swap.
    EV_FreeMurko2();
    FreeTaskRef(Ev000B.blueGem);
    FreeTaskRef(Ev000B.greenGem);
    EV_CreateMurko4(kMurko.x, kMurko.y - kFourthFormBelow, kMurko.z, 0, 0x5500, 0, 120);
    EV_Wait(1);
    EV_SetMurko4Param(0.5f);
    EV_Wait(10);
    EV_FreeMurkoBitEmitter();
    // A negative step makes the flash clear again, a full range in 60 frames, the same as the wait
    // before it is freed. The test covers a flash that was not created.
    if (Ev000B.flash) EV_SetScreenFadeStep(Ev000B.flash, -1.0f / 60.0f);
    EV_Wait(60);
    FreeTaskRef(Ev000B.flash);
    EV_Wait(10);
    Voice(13);
    EV_MsgShowTimed(50, Ev000BLines.Line(13));
    Voice(14);
    EV_CameraMoveA(EventCurve::Cosine, 90, 101.0f, 81.2f, 310.2f);
    EV_MsgShowTimed(50, Ev000BLines.Line(14));
    EV_Wait(50);
    EV_MsgClose();
    // Black this time, and not freed here: 60 frames cover a full range, the wait is 90, and the
    // screen stays dark until CleanUp.
    Ev000B.endFade = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

// Zibex is not placed: the fight with the fourth form places him. Both
// collision bits the scene gave go again, so none is left on him, and the
// keyed sounds a skip cut short stop with it.
void CleanUp() {
    EV_StopPlayer(0);
    // Runs after a skip as well, when moves may still be under way, so they are all cleared before
    // the tasks they act on are freed.
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev000B.flash);
    FreeTaskRef(Ev000B.endFade);
    EV_FreeMurkoBitEmitter();
    ClearBothSceneCollisionBits(Zibex());
    ClearBothSceneCollisionBits(Brakklod());
    // Both forms are freed because a skip can come before or after the exchange, or before either
    // exists.
    EV_FreeMurko2();
    EV_FreeMurko4();
    EV_RemovePlayer(kEv000BBrakklodSlot);
    EV_RemovePlayer(kEv000BTorvySlot);
    FreeTaskRef(Ev000B.blueGem);
    FreeTaskRef(Ev000B.greenGem);
    EV_FreeHoverPod();
    EV_FreeTaskSafe(Ev000B.beam);
    FreeTaskRef(Ev000B.beam);
    FreeTaskRef(Ev000B.sparklesA);
    FreeTaskRef(Ev000B.sparklesB);
    // Covers the rise, the beam's hum and the creature's rise. A full play stops only the hum by
    // itself, by its number.
    for (uintptr_t key : {kRiseKey, kBeamKey, kMurkoKey}) StopSoundByOwner(Owner(key));
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

// Modes other than Play and CleanUp do nothing. Clearing the work first matters for a second
// showing: Setting makes the sparkle emitters only where the references are empty.
void Ev000BMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev000B);
        Setting();
        TheClash();
        TheGemsFall();
        ThePodRises();
        TheBeamLiftsThem();
        GraxolGloats();
        TheQuarrel();
        MurkoIsCalled();
        TheFourthForm();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev000BHeader = {Ev000BMain, Packs};

void BindEv000B() {
    BlueTexlist = ProgramTexlist("GEM_BLUE");
    GreenTexlist = ProgramTexlist("GEM_GREEN");
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    BrakklodTexlist = ProgramTexlist("BRAKKLOD");
    // The scene's packs in their order, those the program knows.
    std::size_t n = 0;
    // The index moves on only for a name that is found, so the table has no gaps that could end it
    // early: with two names unknown, the null entry stands at index 8.
    for (const char* name : {"EV_GRAXMOBLE0", "CAPTUREBEAM", "GEM_BLUE", "GEM_GREEN", "FENNO", "BRAKKLOD", "MURKO2",
                             "MURKO4_COMMON", "EV_MURKO0_MANJU", "MURKO_SURFACE"})
        if (TexList* list = ProgramTexlist(name)) Packs[n++] = {name, list};
    Packs[n] = {nullptr, nullptr};
    // The exports are asked for only when the modules are loaded. Otherwise both entries are set
    // to null, which also clears pointers from an earlier bind.
    const bool loaded = AreDataModulesLoaded();
    BrakklodLibrary[0] = loaded ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kBrakklodCharges) : nullptr;
    BrakklodLibrary[1] = loaded ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", kBrakklodStands) : nullptr;
}

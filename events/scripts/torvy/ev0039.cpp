// Torvy and Brakklod collide in Orlumbra, Graxol takes their gems and the
// water creature takes its fourth form.
#include "events/scripts/torvy/ev0039.h"

#include <array>
#include <bit>
#include <cstdint>

#include "characters/brakklod/brakklod.h"
#include "characters/zibex/zibex.h"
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
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a long scripted scene in nine steps after its setting, and removes all its props
// afterwards. The steps pass their state on through Ev0039, which holds the gems, beam, sparkles,
// fades and Torvy's saved collision bytes, and through the players, pod and creatures that the
// event calls keep. Timing is a matter of fixed waits, so the length of a move and the waits
// behind it have to be changed together. The clean-up runs as a separate call and frees things
// again that a full play has already freed. BindEv0039 must have filled the texture lists and
// Brakklod's motions before.
Ev0039Work Ev0039;

namespace {

constexpr std::array<const char*, 17> kEnglish = {
    "\x07" "Oh no! The gems!",                          // 0 Torvy, voice 685
    "\x07" "Ha ha ha! Now they're all mine!",           // 1 Graxol, voice 686
    "\x07" "Graxol's back!",                            // 2 Zibex, voice 687
    "\x07" "He's got the gems!",                        // 3 Torvy, voice 688
    "\x07" "Thank you, you bumbling fools!",            // 4 Graxol, voice 689
    "\x07" "Those are Murko Emeralds...",               // 5 Brakklod, voice 690
    "\x07" "You were so easy to trick.",                // 6 Graxol, voice 691
    "\x07" "I only had to wait for you to bring them.", // 7 Graxol, voice 692
    "\x07" "What's he talking about?",                  // 8 Torvy, voice 693
    "\x07" "Brakklod, he played you.",                  // 9 Zibex, voice 694
    "\x07" "Nobody makes a fool of me!",                // 10 Brakklod, voice 695
    "\x07" "Looks like somebody just did.",             // 11 Zibex, voice 696
    "\x07" "One, two, three, four gems!",               // 12 Graxol, voice 697
    "\x07" "Come forth, Murko!",                        // 13 Graxol, voice 698
    "\x07" "Feast on these!",                           // 14 Graxol, voice 699
    "\x07" "It's changing again!",                      // 15 Zibex, voice 700
    "\x07" "We have to stop it, fast!",                 // 16 Torvy, voice 701
};
// Slot 0 has no text for Graxol's laugh.
constexpr std::array<const char*, 17> SlotZero() {
    std::array<const char*, 17> lines = kEnglish;
    lines[1] = nullptr;
    return lines;
}
constexpr std::array<const char*, 17> kSlotZero = SlotZero();

} // namespace

constexpr EventMessageTable<17> Ev0039Lines = {{kSlotZero, kEnglish, kEnglish, kEnglish, kEnglish}};
// The check is made on a table with the English text in each slot, so the null line in slot 0
// plays no part in it.
static_assert(EnglishInEverySlot<17>(kEnglish).AllCentred());

namespace {

constexpr int32_t kSoundSet = 77, kCry = 684, kFirstVoice = 685, kMusic = 33, kMurkoMusic = 37;
constexpr int32_t kThud = 1338, kGemLands = 1334, kPodRises = 1337, kPodFlies = 1341, kBeamHum = 1336;
constexpr int32_t kMurkoHum = 1339, kChange = 1340;
// Made-up owners for sounds that may have to be stopped one by one. They must differ from each
// other, or stopping the beam's hum would take another sound with it.
constexpr uintptr_t kRiseKey = 0x0CB80001, kBeamKey = 0x0CB80002, kMurkoKey = 0x0CB80003;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Event records: Torvy's, Brakklod's and Zibex's; the libraries' entries.
constexpr int32_t kTorvyStands = 10, kTorvyBounces[3] = {59, 60, 61};
constexpr int32_t kBrakklodBounces[3] = {7, 8, 9}, kBrakklodFumes = 10, kBrakklodFumesOn = 11;
constexpr int32_t kZibexShrugs = 28, kZibexJibes = 70;
constexpr int32_t kTorvyCharges = 48, kBrakklodCharges = 56, kBrakklodStands = 82, kZibexWaits = 123, kZibexIdle = 1;
// The pod's records GraxolPodAction05-07 by number.
constexpr int kPodHovers = 5, kPodHolds = 6, kPodThrows = 7;
// The gems' four motions, by their lengths.
constexpr uint32_t kGemFrames[4] = {65, 2, 32, 49};
// The order must match kGemFrames, which is indexed by the same numbers: kFalls lasts 65 frames,
// kRests 2, kHangs 32 and kThrown 49.
enum GemMotion : int { kFalls, kRests, kHangs, kThrown };

TexPackTableEntry Packs[11];
TexList* BlueTexlist = nullptr;
TexList* GreenTexlist = nullptr;
TexList* PodTexlist = nullptr;
TexList* BrakklodTexlist = nullptr;
// The charge first and the stand second; both are null when the data modules were not loaded at
// binding time.
const Action* BrakklodLibrary[2] = {};
// The two stones' motions, made the first time a scene needs them.
const Action* gemMotions[4] = {};

Task* Torvy() { return EV_GetPlayer(0); }
Task* Brakklod() { return EV_GetPlayer(kEv0039BrakklodSlot); }
Task* Zibex() { return EV_GetPlayer(kEv0039ZibexSlot); }
Task* Pod() { return EV_GetHoverPod(); }
// The number is only an identity to compare by, so the pointer made from it must not be followed.
const void* Owner(uintptr_t key) { return reinterpret_cast<const void*>(key); } // NOLINT: sounds keyed by number
// Gives the fallback when the task or its work is missing, and that is the origin unless the
// caller names a place.
Vec3 At(Task* t, Vec3 otherwise = {}) { return t && t->work ? t->work->position : otherwise; }

// Builds the four motions together on the first call, so testing the first entry is enough. They
// share one stone, and both gems play the same motions; only the texture list tells blue from
// green. The motions are kept for later plays.
const Action* Gem(GemMotion m) {
    if (gemMotions[0] == nullptr) {
        ObjectNode* stone = stand_in::TexturedBoxNode(stand_in::Sphere({0.0f, 1.5f, 0.0f}, 1.5f), 0);
        for (int i = 0; i < 4; ++i) gemMotions[i] = stand_in::Held(stone, kGemFrames[i]);
    }
    return gemMotions[m];
}
const Action* PodAction(int number) {
    // Null when the pod's motion table is not there; the number has to be 1 or more.
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    return motions ? motions[number - 1].action : nullptr;
}
void PodPlays(int number, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Pod(), PodAction(number), PodTexlist, speed, mode, blend);
}
// Queues the same motion on both gems, behind what each already has. A gem that needs its own
// timing is queued directly, as in TheGemsFlyOut.
void Gems(GemMotion m, float speed, uint8_t mode) {
    EV_QueueAction(Ev0039.blueGem, Gem(m), BlueTexlist, speed, mode, 0);
    EV_QueueAction(Ev0039.greenGem, Gem(m), GreenTexlist, speed, mode, 0);
}
void Brak(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), a, BrakklodTexlist, speed, mode, blend);
}
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) { ZibexPlays(Zibex(), a, speed, mode, blend); }
void Place(Task* t, Vec3 at, int32_t ax, int32_t facing, int32_t az) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, ax, facing, az);
}
// The text is given no time, so the step that says the line also has to close the window or go on
// to the next line.
void Say(int line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0039Lines.Line(static_cast<std::size_t>(line)));
}
void Lens(int32_t angle) { EV_CameraPerspective(EventCurve::Linear, 0, angle); }
// Starts from the given point and not from where the task is. A step that wants to go on smoothly
// passes At(task); one that passes fixed numbers lets the task jump, mostly at a cut.
void Move(Task* t, Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(t, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
void Shadows(float gems, float pod) {
    EV_SetShadowScale(Ev0039.blueGem, gems);
    EV_SetShadowScale(Ev0039.greenGem, gems);
    EV_SetShadowScale(Pod(), pod);
}
// The pod is a prop: it keeps the rotation it is given.
void TurnPod(int32_t rx, int32_t ry, int32_t rz) {
    // The rotation is written into the task's work directly, hence the test for a missing pod.
    if (Task* pod = Pod()) pod->work->rotation = {rx, ry, rz};
}

// Creates the players, the pod, the beam, the sparkles and the gems, with a frame between creating
// things and giving them motions. The later steps use them without creating them again.
void Setting() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    Place(Torvy(), {73.0f, 72.0f, 170.0f}, 0xF924, 0, 0);
    EV_CreatePlayer(kEv0039BrakklodSlot, BrakklodMain, 73.0f, 73.1f, 380.6f, 0xFF96, 0x8000, 0x0012);
    EV_CreatePlayer(kEv0039ZibexSlot, ZibexMain, -104.1f, 75.5f, 349.4f, 0, 0x6D73, 0);
    EV_CreateHoverPod(85.0f, 40.0f, 80.0f, 0, 0x3B00, 0);
    Ev0039.beam = EV_CreateCaptureBeam(77.0f, 72.1f, 185.0f, 0, 0, 0);
    for (EventTaskRef* sparkles : {&Ev0039.sparkles1, &Ev0039.sparkles2})
        if (!*sparkles) *sparkles = EV_CreateSpinFxEmitter();
    EV_Wait(1);
    TorvyPlays(TorvyLibraryAction(kTorvyCharges), 2.0f, kLoop, 0);
    Brak(BrakklodLibrary[0], 2.0f, kLoop, 0);
    Zib(ZibexLibraryAction(kZibexWaits), 1.0f, kLoop, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Pod());
    PodPlays(kPodHovers, 1.0f, kLoop, 0);
    EV_Wait(1);
    EV_SetHoverPodBob(0.5f, 0x100);
    EV_SetHoverPodMode(HoverPodMode::Still);
    SetUpCaptureBeam(Ev0039.beam, 0.1f, 5.0f, 0.001f, 0.001f);
    EV_Wait(1);
    // The gems start where Torvy is; the fallback is the place he was given above.
    const Vec3 t = At(Torvy(), {73.0f, 72.0f, 170.0f});
    EV_CreateEffect(Ev0039.blueGem.Into(), t.x, t.y, t.z, 0, 0, 0);
    EV_CreateEffect(Ev0039.greenGem.Into(), t.x, t.y, t.z, 0, 0, 0);
}

void TheCollision() {
    Lens(0x3111);
    EventShot(EventCurve::Linear, 0, 78.5f, 76.2f, 154.4f, 0x0189, 0x7D6D, 0xF400);
    EV_CameraFollowTask(Torvy());
    EV_CameraPerspective(EventCurve::Linear, 30, 0x238E);
    // Each covers 60 in 30 frames, Torvy from 170 to 230 and Brakklod from 380.6 to 320.6 along z.
    // They stop 90.6 apart, and the cut to the next shot stands for the blow itself.
    Move(Torvy(), {73.0f, 72.0f, 170.0f}, {73.0f, 72.2f, 230.0f}, 30);
    Move(Brakklod(), {73.0f, 72.0f, 380.6f}, {73.0f, 73.1f, 320.6f}, 30);
    EV_Wait(15);
    EV_SetGroundFlags(Ev0039.blueGem, 0);
    EV_SetGroundFlags(Ev0039.greenGem, 0);
    EV_Wait(15);
    EV_ClearMoveObj(Torvy());
    EV_ClearMoveObj(Brakklod());
    // Saved before the bits are set, so that the clean-up restores the bytes as the scene found
    // them.
    SaveCollisionBytes(Torvy(), Ev0039.torvyCollision);
    EV_SetCollisionEntryBits(Torvy());
    EV_SetCollisionEntryBits(Brakklod());
    EV_Wait(1);
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_CameraPerspective(EventCurve::Linear, 30, 0x1C72);
    EventShot(EventCurve::Linear, 0, 65.4f, 77.9f, 346.8f, 0xFF89, 0xFC6D, 0xFB00);
    EV_CameraMoveA(EventCurve::Linear, 15, 69.9f, 77.3f, 296.0f);
    // The bounce: each thrown 48 back the way he came.
    for (int i = 0; i < 3; ++i) TorvyPlays(TorvyEvMotion(kTorvyBounces[i]), 1.0f, i == 2 ? kLoop : kOnce, 0);
    // Read before the moves begin: the throws and the thud below are reckoned from the point of
    // impact, which puts Torvy's landing at z = 230 - 48 = 182.
    const Vec3 t = At(Torvy()), b = At(Brakklod());
    Move(Torvy(), t, {t.x, 72.35f, t.z - 48.0f}, 15);
    for (int i = 0; i < 3; ++i) Brak(BrakklodEvMotion(kBrakklodBounces[i]), 1.0f, i == 2 ? kLoop : kOnce, 0);
    Move(Brakklod(), b, {b.x, b.y, b.z + 48.0f}, 15);
    EV_Wait(10);
    // Sounds at the landing place 10 frames into the 15 of the throw; the 5 frames after it
    // complete the move.
    PlaySoundAtPos(kThud, nullptr, 0, 120, t.x, 72.35f, t.z - 48.0f);
    EV_Wait(5);
    Shadows(0.3f, 1.35f);
    StartRumbleTimed(0, 1);
    EV_ClearMoveObj(Torvy());
    EV_ClearMoveObj(Brakklod());
    EV_Wait(5);
}

void TheGemsFlyOut() {
    EV_CameraPerspective(EventCurve::Linear, 30, 0x3111);
    EventShot(EventCurve::Linear, 0, 61.8f, 77.9f, 208.5f, 0xFE89, 0x866D, 0xFD00);
    // Both are taken back from where the bounce left them, Torvy from 182 to 230 and Brakklod from
    // 368.6 to 320.6. The waits of 10, 15 and 5 below make up the 30 frames before these moves are
    // cleared.
    Move(Torvy(), At(Torvy()), {73.0f, 72.0f, 230.0f}, 30);
    Move(Brakklod(), At(Brakklod()), {73.0f, 72.0f, 320.6f}, 30);
    Move(Ev0039.sparkles1, At(Torvy()), {73.0f, 72.0f, 230.0f}, 35);
    Move(Ev0039.sparkles2, At(Brakklod()), {73.0f, 72.0f, 320.0f}, 35);
    EV_PlayVoiceAfter(kCry);
    EV_Wait(10);
    EV_SetPosition(Ev0039.blueGem, 73.0f, 75.0f, 250.0f);
    EV_QueueAction(Ev0039.blueGem, Gem(kFalls), BlueTexlist, 1.0f, kOnce, 0);
    EV_QueueAction(Ev0039.blueGem, Gem(kRests), BlueTexlist, 1.0f, kLoop, 0);
    // The blue gem sets out here and the green one 15 frames later. Each move lasts 30 frames, and
    // the waits up to its EV_ClearMoveObj add up to the same: 15 + 5 + 5 + 5 for the blue, 5 + 5 +
    // 5 + 15 for the green.
    Move(Ev0039.blueGem, {73.0f, 75.0f, 250.0f}, {81.0f, 72.1f, 180.0f}, 30);
    PlaySoundAtPos(kGemLands, nullptr, 0, 120, 81.0f, 72.1f, 180.0f);
    SetSpinFxEmitterPeriod(Ev0039.sparkles1, 5);
    SetSpinFxEmitterPeriod(Ev0039.sparkles2, 5);
    EV_Wait(15);
    PlaySoundAtPos(kGemLands, nullptr, 0, 120, 81.0f, 72.1f, 180.0f);
    EV_LookAtTaskPoint(Torvy(), Ev0039.blueGem, 0.0f, 0.0f, 0.0f);
    EV_SetPosition(Ev0039.greenGem, 73.0f, 75.0f, 235.0f);
    EV_QueueAction(Ev0039.greenGem, Gem(kFalls), GreenTexlist, 1.0f, kOnce, 0);
    EV_QueueAction(Ev0039.greenGem, Gem(kRests), GreenTexlist, 1.0f, kLoop, 0);
    Move(Ev0039.greenGem, {73.0f, 75.0f, 235.0f}, {73.0f, 72.1f, 190.0f}, 30);
    EV_Wait(5);
    // The camera is tied to the blue gem from here on; ThePodRises has to release it before its
    // first shot.
    EV_CameraLookAtTask(EventCurve::Linear, 30, Ev0039.blueGem, 0.0f, 0.0f, 0.0f, 0);
    for (Task* t : {Torvy(), Brakklod(), static_cast<Task*>(Ev0039.sparkles1)}) EV_ClearMoveObj(t);
    Say(0);
    // The period goes back to 0 five frames before the emitters are freed.
    SetSpinFxEmitterPeriod(Ev0039.sparkles1, 0);
    SetSpinFxEmitterPeriod(Ev0039.sparkles2, 0);
    EV_ClearCollisionEntryBit(Torvy());
    EV_ClearCollisionEntryBit(Brakklod());
    EV_Wait(5);
    FreeTaskRef(Ev0039.sparkles1);
    FreeTaskRef(Ev0039.sparkles2);
    EV_Wait(5);
    EV_ClearMoveObj(Ev0039.blueGem);
    EV_Wait(15);
    EV_ClearMoveObj(Ev0039.greenGem);
    EV_Wait(15);
}

void ThePodRises() {
    EV_MsgClose();
    EV_CameraLookOff();
    Lens(0x071C);
    EventShot(EventCurve::Linear, 0, 64.7f, 80.6f, 89.6f, 0xFE5D, 0x84A3, 0);
    EV_Wait(15);
    SetMusic(kMusic);
    EventShot(EventCurve::Linear, 45, 126.8f, 100.1f, -68.6f, 0xFE5D, 0x7800, 0);
    EV_Wait(15);
    EV_ClearFaceAnim(Torvy());
    // The climb from 40 to 80 takes 50 frames; the two waits of 30 give it 60 before the pod is
    // set still.
    EV_MoveHoverPodNoBob(85.0f, 80.0f, 80.0f, 50);
    PlaySoundAt(kPodRises, Owner(kRiseKey), 1, 120, 70, 85.0f, 80.0f, 80.0f);
    EV_Wait(30);
    Say(1);
    EV_Wait(30);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(10);
    EV_MsgClose();
    Lens(0x238E);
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
}

void TheBeamLiftsThem() {
    // The move and the camera's turn both take 45 frames, the same as the wait below, so the pod
    // is above the gems before the beam opens.
    EV_MoveHoverPodNoBob(80.0f, 80.0f, 160.0f, 45);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    PlaySoundAtPos(kPodFlies, nullptr, 0, 120, 80.0f, 80.0f, 160.0f);
    EventShot(EventCurve::Cosine, 45, 103.1f, 102.2f, 110.8f, 0xF500, 0x7000, 0);
    EV_Wait(45);
    EV_CameraMoveA(EventCurve::Cosine, 80, 107.2f, 105.2f, 101.0f);
    Say(2);
    EV_Wait(15);
    EV_MsgClose();
    Lens(0x1555);
    EventShot(EventCurve::Linear, 0, 83.6f, 73.7f, 120.2f, 0x0200, 0x7C00, 0);
    PlaySoundAt(kBeamHum, Owner(kBeamKey), 1, 120, 60, 80.0f, 80.0f, 160.0f);
    TurnPod(0, 0, 0x0012);
    EV_Wait(10);
    EV_SetCaptureBeamMode(Ev0039.beam, CaptureBeamMode::Widen);
    EV_Wait(10);
    // Each gem is lifted from where it really lies, 10 straight up. The blue takes 30 frames and
    // the green 35, and the waits of 20, 10 and 5 let the slower one finish.
    const Vec3 blue = At(Ev0039.blueGem), green = At(Ev0039.greenGem);
    Move(Ev0039.blueGem, blue, {blue.x, blue.y + 10.0f, blue.z}, 30);
    Move(Ev0039.greenGem, green, {green.x, green.y + 10.0f, green.z}, 35);
    EV_Wait(20);
    Say(3);
    EV_SetHoverPodJet(HoverPodJet::None);
    EV_Wait(10);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(5);
    EV_ClearMoveObj(Ev0039.blueGem);
    EV_ClearMoveObj(Ev0039.greenGem);
    EV_SetCaptureBeamMode(Ev0039.beam, CaptureBeamMode::Narrow);
    // Must name the key the hum was started with.
    StopSoundByOwner(Owner(kBeamKey));
    EV_Wait(5);
    EV_MsgClose();
    EV_ClearMotionQueue(Pod());
    EV_ClearMotionQueue(Ev0039.greenGem);
    Gems(kHangs, 1.0f, kLoop); // the blue one's follows its resting pose
    PodPlays(kPodHolds, 1.0f, kLoop, 0);
    EV_Wait(10);
}

// Torvy turns half round, to the pod behind him: the facing that turns a
// player's yaw by half a turn.
void TurnHalfRound(Task* t) {
    if (t == nullptr) return;
    // The stored yaw of a player is turned into a heading first, as EV_SetAngle is given a facing.
    // Adding 0x8000 is half a turn and may run past 0xFFFF: 0x9000 becomes 0x11000, the same
    // direction as 0x1000. The tilts about x and z are set to 0.
    const Heading now = Heading::FromPlayerYaw(PlayerYaw(t->work->rotation.y));
    EV_SetAngle(t, 0, now.Units() + 0x8000, 0);
}

void GraxolMocks() {
    Lens(0x238E);
    EventShot(EventCurve::Linear, 0, 82.3f, 95.1f, 166.4f, 0xF500, 0x1300, 0);
    EV_CameraMoveA(EventCurve::Cosine, 60, 89.7f, 99.6f, 181.1f);
    // The gems are hung 9.2 below the pod with its rotation, the green one 1 to the side: a pod at
    // (80, 80, 160) puts the blue at (80, 70.8, 160) and the green at (81, 70.8, 160). This is
    // done once and does not follow the pod, which was set still before.
    if (Task* pod = Pod()) {
        const TaskWork* p = pod->work;
        Place(Ev0039.greenGem, {p->position.x + 1.0f, p->position.y - 9.2f, p->position.z}, p->rotation.x,
              p->rotation.y, p->rotation.z);
        Place(Ev0039.blueGem, {p->position.x, p->position.y - 9.2f, p->position.z}, p->rotation.x, p->rotation.y,
              p->rotation.z);
    }
    EV_SetPosition(Zibex(), 37.3f, 72.0f, 213.3f);
    EV_LookOff(Torvy());
    EV_ClearMotionQueue(Torvy());
    TorvyPlays(TorvyEvMotion(kTorvyStands), 1.0f, kLoop, 0);
    TurnHalfRound(Torvy());
    Place(Brakklod(), {105.8f, 72.1f, 349.7f}, 0xFF96, 0x9000, 0x0012);
    EV_ClearMotionQueue(Brakklod());
    Brak(BrakklodLibrary[0], 2.0f, kLoop, 0);
    Say(4);
    EV_Wait(70);
    EV_MsgClose();
    EV_Wait(10);
    Lens(0x18E4);
    EventShot(EventCurve::Linear, 0, 99.2f, 109.2f, 135.9f, 0xEE00, 0x6D00, 0);
    EV_CameraMoveA(EventCurve::Linear, 90, 108.6f, 119.0f, 117.4f);
    EV_Wait(60);
    Lens(0x1C72);
    EventShot(EventCurve::Linear, 0, 59.4f, 76.2f, 233.2f, 0x0200, 0xC000, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, 59.4f, 76.2f, 220.7f);
    // He starts at z = 258.7 although he was placed at 349.7; the cut just before covers the jump.
    // The run takes 30 frames, and after the wait his stand is queued.
    Move(Brakklod(), {107.8f, 72.5f, 258.7f}, {102.5f, 72.2f, 220.0f}, 30);
    EV_Wait(30);
    Brak(BrakklodLibrary[1], 1.0f, kLoop, 0);
    EV_Wait(30);
    Lens(0x1C72);
    EventShot(EventCurve::Linear, 0, 101.0f, 72.9f, 209.2f, 0x1600, 0x7900, 0);
    EV_CameraMoveA(EventCurve::Linear, 0, 103.9f, 72.9f, 209.7f);
    EV_SetFaceAnim(Brakklod(), "F");
    EV_Wait(5);
    Say(5);
    EV_Wait(30);
}

void BrakklodWasTricked() {
    EV_ClearFaceAnim(Brakklod());
    Lens(0x2AAB);
    EventShot(EventCurve::Linear, 0, 88.4f, 94.3f, 175.3f, 0x0400, 0x0E00, 0);
    EV_LookAtTaskPoint(Brakklod(), Pod(), 0.0f, 12.0f, 0.0f);
    EV_CameraMoveA(EventCurve::Cosine, 15, 86.7f, 94.8f, 170.6f);
    EV_Wait(60);
    EventShot(EventCurve::Cosine, 60, 85.3f, 104.2f, 182.9f, 0xED00, 0x0D00, 0);
    Say(6);
    EV_Wait(60);
    // The gems' and the pod's shadows are scaled to nothing here and stay so until MurkoIsCalled
    // sets them again.
    Shadows(0.0f, 0.0f);
    Lens(0x18E4);
    EventShot(EventCurve::Linear, 0, 53.7f, 111.6f, 139.7f, 0xED00, 0x9D00, 0);
    EV_CameraMoveA(EventCurve::Linear, 90, 59.5f, 107.2f, 146.4f);
    Say(7);
    EV_Wait(90);
    Lens(0x18E4);
    EventShot(EventCurve::Linear, 0, 31.7f, 74.8f, 180.8f, 0x0200, 0xA400, 0);
    Say(8);
    EV_SetFaceAnim(Torvy(), "FF");
    EV_Wait(40);
    EV_ClearFaceAnim(Torvy());
    EV_LookAtTaskPoint(Torvy(), Brakklod(), 0.0f, 0.0f, 0.0f);
    EV_Wait(50);
    EV_CameraMoveA(EventCurve::Cosine, 30, -1.9f, 75.0f, 164.9f);
    // The shrug plays once at a slow speed and the looping idle is queued behind it, so Zibex does
    // not freeze at its end.
    Zib(ZibexEvMotion(kZibexShrugs), 0.4f, kOnce, 4);
    Zib(ZibexLibraryAction(kZibexIdle), 1.0f, kLoop, 8);
    Say(9);
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), kEv0039TrickedFaceJapanese, kEv0039JibeFaceEnglish);
    EV_Wait(60);
    EV_LookAtTaskPoint(Brakklod(), Torvy(), 0.0f, 6.0f, 0.0f);
    EV_Wait(15);
}

// Brakklod fumes; his mouth runs on the voices' own timing, the waits the
// same with either.
void BrakklodFumes() {
    Brak(BrakklodEvMotion(kBrakklodFumes), 1.0f, kOnce, 4);
    Brak(BrakklodEvMotion(kBrakklodFumesOn), 1.0f, kLoop, 0);
    Say(10);
    EV_ClearFaceAnim(Brakklod());
    // Read once, so the branches below agree with each other. With 0 the face changes after 5, 10
    // and 30 frames, with 1 at the start and after 30; with another value Brakklod's mouth is not
    // set at all.
    const uint32_t voices = SpeechLanguage;
    if (voices == 1) EV_SetFaceAnim(Brakklod(), "I");
    EV_Wait(5);
    if (voices == 0) EV_SetFaceAnim(Brakklod(), "F");
    EV_Wait(5);
    if (voices == 0) NewFace(Brakklod(), "F");
    EV_Wait(20);
    if (voices == 0) NewFace(Brakklod(), "I");
    if (voices == 1) NewFace(Brakklod(), "F");
    Say(11);
    Zib(ZibexEvMotion(kZibexJibes), 0.25f, kOnce, 16);
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 6.0f, 0.0f);
    EV_Wait(4);
    Zib(ZibexLibraryAction(kZibexIdle), 1.0f, kLoop, 8);
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), kEv0039JibeFaceJapanese, kEv0039JibeFaceEnglish);
    EV_Wait(30);
    EV_MsgClose();
    Lens(0x3111);
    EventShot(EventCurve::Linear, 0, 108.8f, 76.4f, 204.0f, 0, 0x63F4, 0);
    EV_CameraMoveA(EventCurve::Linear, 120, 117.0f, 76.4f, 197.7f);
    EV_Wait(60);
}

void MurkoIsCalled() {
    Lens(0x0E39);
    EventShot(EventCurve::Linear, 0, 79.9f, 97.4f, 177.2f, 0xF500, 0, 0);
    EV_Wait(1);
    StopMusic();
    // The view widens from 0x0E39 to 0x3111 over 100 frames, and the waits of 90 and 10 let it
    // finish before the camera moves off.
    EV_CameraPerspective(EventCurve::Linear, 100, 0x3111);
    Say(12);
    EV_Wait(90);
    EV_MsgClose();
    EV_Wait(10);
    for (Task* t : {Torvy(), Brakklod(), Zibex()}) EV_LookOff(t);
    EventShot(EventCurve::Linear, 30, 93.5f, 106.0f, 258.9f, 0xEF00, 0x0F00, 0);
    EV_Wait(15);
    Say(13);
    SetMusic(kMurkoMusic);
    EV_Wait(10);
    EV_CameraMoveA(EventCurve::Linear, 60, 97.1f, 110.5f, 268.3f);
    EV_Wait(60);
    EV_MsgClose();
    Lens(0x3111);
    EventShot(EventCurve::Linear, 0, 66.1f, 76.3f, 223.8f, 0x06F8, 0xAA00, 0);
    EV_Wait(10);
    EV_CreateMurko2(26.8f, 69.8f, 160.0f, 0, 0x5500, 0, 240);
    EV_Wait(1);
    // Place and angles are given again a frame after the creature is created, with the same
    // numbers; change them in both places.
    EV_SetMurko2Pos(26.8f, 69.8f, 160.0f);
    EV_SetMurko2Ang(0, 0x5500, 0);
    EV_PulseMurko2();
    EV_SetMurko2Param(0.5f);
    EventShot(EventCurve::Linear, 20, 43.0f, 76.2f, 196.6f, 0x0400, 0xAA00, 0);
    EV_Murko2State2();
    EV_Wait(20);
    PlaySoundAt(kMurkoHum, Owner(kMurkoKey), 1, 120, 265, 26.8f, 69.8f, 160.0f);
    EventShot(EventCurve::Linear, 45, 8.4f, 91.1f, 149.0f, 0xF700, 0xAA00, 0);
    EV_Wait(45);
    EV_CameraMoveA(EventCurve::Linear, 120, -14.2f, 97.0f, 135.5f);
    EV_Wait(45);
    // The shadows come back before the cut to the next shot.
    Shadows(0.3f, 1.35f);
    TurnPod(0, 0x4000, 0);
    EV_SetAngle(Ev0039.blueGem, 0, 0xC000, 0);
    EV_SetAngle(Ev0039.greenGem, 0, 0xC000, 0);
    Lens(0x11C7);
    EventShot(EventCurve::Linear, 0, 76.1f, 74.2f, 293.9f, 0x0300, 0x0D00, 0);
    EventShot(EventCurve::Linear, 130, 134.2f, 74.2f, 275.7f, 0x0300, 0x2200, 0);
    EV_Wait(130);
}

void TheFourthForm() {
    Lens(0x1555);
    EventShot(EventCurve::Linear, 0, 38.2f, 110.2f, 180.1f, 0xF000, 0xD200, 0);
    EV_CameraMoveA(EventCurve::Linear, 60, 22.4f, 117.5f, 187.6f);
    // The looping hold and hang are cleared away, so the throw starts from an empty queue on the
    // pod and both gems.
    for (Task* t : {Pod(), static_cast<Task*>(Ev0039.blueGem), static_cast<Task*>(Ev0039.greenGem)})
        EV_ClearMotionQueue(t);
    PodPlays(kPodThrows, 1.0f, kOnce, 0);
    PodPlays(kPodHovers, 1.0f, kOnce, 8);
    Gems(kThrown, 1.0f, kLoop);
    Gems(kFalls, 0.3f, kOnce);
    Gems(kRests, 1.0f, kLoop);
    EV_PlayVoiceAfter(kFirstVoice + 14);
    EV_MsgShowTimed(50, Ev0039Lines.Line(14));
    EV_MsgClose();
    EventShot(EventCurve::Linear, 0, 63.0f, 82.4f, 245.3f, 0x0100, 0x0F00, 0);
    EV_CameraMoveA(EventCurve::Cosine, 90, 47.6f, 83.4f, 208.3f);
    // The gems leave their place under the pod and come down over the creature, from 100 to 86 and
    // from 95 to 85.5; the cut above hides the jump. Their 60 frames fit into the wait of 90.
    Move(Ev0039.blueGem, {30.0f, 100.0f, 163.0f}, {30.0f, 86.0f, 163.0f}, 60);
    Move(Ev0039.greenGem, {26.0f, 95.0f, 162.0f}, {26.0f, 85.5f, 162.0f}, 60);
    EV_SetAngle(Torvy(), 0, 0x9400, 0);
    EV_SetAngle(Zibex(), 0, 0x8200, 0);
    EV_Wait(90);
    EventShot(EventCurve::Linear, 0, 73.2f, 81.2f, 252.2f, 0, 0x1300, 0);
    EV_CameraMoveA(EventCurve::Cosine, 60, 94.7f, 81.2f, 297.7f);
    EV_Wait(10);
    // The emitter takes these two settings as integers holding the bits of a float. An ordinary
    // cast would turn 0.2 into 0 and 4.0 into 4. The first colour does not fit a signed 32-bit
    // number as written, hence its cast.
    EV_CreateMurkoBitEmitter(26.8f, 85.5f, 160.0f, 3, 5, std::bit_cast<int32_t>(0.2f), std::bit_cast<int32_t>(4.0f),
                             static_cast<int32_t>(0xB4FFFF91u), 0x00FFFF32);
    EV_Wait(30);
    // The glow grows by 1/90 a frame and covers the exchange of creatures 70 frames later, at
    // about 0.78. It is turned round 11 frames after that, at about 0.9, and at 1/60 a frame it is
    // gone after some 54 of the 60 frames waited.
    Ev0039.glow = EV_CreateScreenFade(1.0f / 90.0f, 0.2f, 1.0f, 1.0f, 0.88f);
    EV_Wait(70);
    PlaySoundAtPos(kChange, nullptr, 0, 120, 26.8f, 60.0f, 160.0f);
    // The old form and both gems go and the new form comes with no wait between, so there is no
    // frame without a creature.
    EV_FreeMurko2();
    FreeTaskRef(Ev0039.blueGem);
    FreeTaskRef(Ev0039.greenGem);
    EV_CreateMurko4(26.8f, 60.0f, 160.0f, 0, 0x5500, 0, 120);
    EV_Wait(1);
    EV_SetMurko4Param(0.5f);
    EV_Wait(10);
    EV_FreeMurkoBitEmitter();
    EV_SetScreenFadeStep(Ev0039.glow, -1.0f / 60.0f);
    EV_Wait(60);
    FreeTaskRef(Ev0039.glow);
    EV_Wait(10);
    EV_PlayVoiceAfter(kFirstVoice + 15);
    EV_MsgShowTimed(50, Ev0039Lines.Line(15));
    Say(16);
    EV_CameraMoveA(EventCurve::Cosine, 120, 101.0f, 81.2f, 310.2f);
    EV_Wait(100);
    EV_MsgClose();
    // Black is full after 60 frames; the wait of 90 leaves about 30 of plain black before the
    // scene ends.
    Ev0039.endFade = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

// Torvy is not placed: the fight with the fourth form places him. His
// collision entries get back what they had (the scene set two bits and
// took back one).
void CleanUp() {
    StopAllSounds();
    EV_StopPlayer(0);
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev0039.glow);
    FreeTaskRef(Ev0039.endFade);
    // After a full play the emitter and the second form are already gone, so these calls have to
    // put up with nothing being there.
    EV_FreeMurkoBitEmitter();
    EV_ClearCollisionEntryBit(Torvy());
    EV_ClearCollisionEntryBit(Brakklod());
    // Follows the clearing of the bit, so that the saved bytes are what remains. Brakklod is
    // removed below and needs no restoring.
    RestoreCollisionBytes(Torvy(), Ev0039.torvyCollision);
    EV_FreeMurko2();
    EV_FreeMurko4();
    EV_RemovePlayer(kEv0039BrakklodSlot);
    EV_RemovePlayer(kEv0039ZibexSlot);
    FreeTaskRef(Ev0039.blueGem);
    FreeTaskRef(Ev0039.greenGem);
    EV_FreeHoverPod();
    // The beam lasts the whole scene and is freed only here; the sparkles are still there if the
    // scene was left early.
    for (EventTaskRef* ref : {&Ev0039.beam, &Ev0039.sparkles1, &Ev0039.sparkles2}) FreeTaskRef(*ref);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

// The work is cleared only on play, as the clean-up frees what the references in it still hold.
void Ev0039Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0039);
        Setting();
        TheCollision();
        TheGemsFlyOut();
        ThePodRises();
        TheBeamLiftsThem();
        GraxolMocks();
        BrakklodWasTricked();
        BrakklodFumes();
        MurkoIsCalled();
        TheFourthForm();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0039Header = {Ev0039Main, Packs};

void BindEv0039() {
    BlueTexlist = ProgramTexlist("GEM_BLUE");
    GreenTexlist = ProgramTexlist("GEM_GREEN");
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    BrakklodTexlist = ProgramTexlist("BRAKKLOD");
    // The scene's packs in their order, those the program knows.
    std::size_t n = 0;
    for (const char* name : {"EV_GRAXMOBLE0", "CAPTUREBEAM", "GEM_BLUE", "GEM_GREEN", "ZIBEX", "BRAKKLOD", "MURKO2",
                             "MURKO4_COMMON", "EV_MURKO0_MANJU", "MURKO_SURFACE"})
        if (TexList* list = ProgramTexlist(name)) Packs[n++] = {name, list};
    Packs[n] = {nullptr, nullptr};
    const bool loaded = AreDataModulesLoaded();
    for (int i = 0; i < 2; ++i) {
        // Puts the charge at index 0 and the stand at 1, the order in which the scene's steps use
        // BrakklodLibrary.
        const int32_t entry = i == 0 ? kBrakklodCharges : kBrakklodStands;
        BrakklodLibrary[i] = loaded ? BoundExport<Action>(DataModule::Chr, "___BRAKKLOD_ACTIONS", entry) : nullptr;
    }
}

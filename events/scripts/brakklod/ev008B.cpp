// Brakklod and Zibex collide, Graxol takes their gems and the water
// creature takes its fourth form.
#include "events/scripts/brakklod/ev008B.h"

#include <bit>
#include <cstdint>

#include "characters/torvy/torvy.h"
#include "characters/zibex/zibex.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/murko_forms.h"
#include "events/objects/effects/light_effects.h"
#include "events/objects/effects/movers.h"
#include "events/objects/effects/screen_effects.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Runs a long cutscene as timed steps over shared task references, with two players, a pod, a
// beam, two gems, sparkles, creature forms and screen fades coming and going. BindEv008B first
// looks up the texture lists and builds the pack table. Ev008BMain then either clears the work and
// plays the steps in order, or runs CleanUp, which has to cope with a scene stopped at any step.
// The steps lean on each other: one starts a move, a loop or a collision setting that a later one
// ends, so their waits and order belong together.
Ev008BWork Ev008B;

// Voice 1078 carries lines 5 and 6.
constexpr EventMessageTable<16> Ev008BLines = EnglishInEverySlot<16>({
    "\x07" "No! The gems!",                                  // 0 Zibex, voice 462
    "\x07" "Huh?! Graxol!",                                  // 1 voice 1073
    "\x07" "Hah! That was almost too easy!",                 // 2 Graxol, voice 1075
    "\x07" "Those... are Murko gems!",                       // 3 Brakklod, voice 1076
    "\x07" "Finders keepers, as they say.",                  // 4 Graxol, voice 1077
    "\x07" "Many thanks for your kind help!",                // 5 Graxol, voice 1078
    "\x07" "Hoh hoh hoh!",                                   // 6
    "\x07" "Give those back, Graxol!",                       // 7 Zibex, voice 1079
    "\x07" "Brakklod, he fooled you all over again!",        // 8 Zibex, voice 1080
    "\x07" "Hmph! He fooled you too!",                       // 9 Brakklod, voice 1081
    "\x07" "At least I didn't start the fight.",             // 10 Zibex, voice 1082
    "\x07" "Hoh hoh! Four gems are mine now!",               // 11 Graxol, voice 1083
    "\x07" "Come, Murko! Rise!",                             // 12 Graxol, voice 1084
    "\x07" "Here is your meal!",                             // 13 Graxol, voice 1085
    "\x07" "Look at it! It's changing!",                     // 14 voice 1086
    "\x07" "Whatever it turns into, I'll beat it!",          // 15 Brakklod, voice 1087
});
// Each text keeps its \x07 in a separate literal, since a hex escape would swallow a following A,
// B, C or F, as in "Finders" or "Come". The check stops the build if the table is not centred
// throughout.
static_assert(Ev008BLines.AllCentred());

namespace {

constexpr int32_t kSoundSet = 77, kMusic = 33, kMurkoMusic = 37;
constexpr int32_t kZibexCry = 464, kPodVoice = 1072, kBeamVoice = 1074;
// Each line's voice; none for line 6, which the voice of line 5 carries.
constexpr int32_t kVoices[16] = {462, 1073, 1075, 1076, 1077, 1078, 0, 1079,
                                 1080, 1081, 1082, 1083, 1084, 1085, 1086, 1087};
constexpr int32_t kThud = 1338, kGemLands = 1334, kPodRises = 1337, kPodFlies = 1341, kBeamHum = 1336;
constexpr int32_t kMurkoHum = 1339, kChange = 1340;
// Numbers that serve as sound owners in place of a task. They differ so that the pod, beam and
// creature sounds do not share an owner.
constexpr uintptr_t kRiseKey = 0x0CB80001, kBeamKey = 0x0CB80002, kMurkoKey = 0x0CB80003;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
constexpr auto Place = PlaceTask;
constexpr auto Shot = CameraShot;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;
// His library's run, charge and standing breath; Zibex's standing, charge
// and waiting.
constexpr int32_t kRuns = 56, kCharges = 57, kStands = 82;
constexpr int32_t kZibexStands = 1, kZibexCharges = 6, kZibexWaits = 123;
// The pod's hovering, holding and throwing records (GraxolPodAction).
constexpr int kPodHovers = 5, kPodHolds = 6, kPodThrows = 7;
// The values index EventActorModelSlots.beamGem directly, 0 for kTumbles to 3 for kDrops, so their
// order has to match that table.
enum GemMotion : int { kTumbles, kRests, kHangs, kDrops };
constexpr Vec3 kBlueLies = {81.00f, 72.05f, 180.00f};
constexpr Vec3 kGreenLies = {73.00f, 72.05f, 190.00f};
constexpr Vec3 kMurko = {26.83f, 69.80f, 159.98f};

// Room for the ten names in BindEv008B and the null entry that ends the list.
TexPackTableEntry Packs[11];
TexList* ZibexList = nullptr;
TexList* TorvyList = nullptr;
TexList* BlueList = nullptr;
TexList* GreenList = nullptr;
TexList* PodList = nullptr;

Task* Brakklod() { return BrakklodPlayer(); }
Task* Zibex() { return EV_GetPlayer(kEv008BZibexSlot); }
Task* Torvy() { return EV_GetPlayer(kEv008BTorvySlot); }
Task* Pod() { return EV_GetHoverPod(); }
// Gives a copy of the position as it is now. Callers that leave out the second argument get an
// empty Vec3 for a missing task, so they rely on the task being there.
Vec3 At(Task* t, Vec3 otherwise = {}) { return t && t->work ? t->work->position : otherwise; }
// Turns a key into a pointer used for identity only; it points at no object and must not be read
// through.
const void* Owner(uintptr_t key) { return reinterpret_cast<const void*>(key); } // NOLINT: sounds keyed by number

void Brak(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Brakklod(), a, BrakklodSceneTexlist(), speed, mode, blend);
}
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Zibex(), a, ZibexList, speed, mode, blend);
}
void PodPlays(int number, float speed, uint8_t mode, uint8_t blend) {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    // The records are numbered from 1 and the table from 0, so kPodHovers, 5, reads motions[4].
    // With no table bound the action is null.
    EV_QueueAction(Pod(), motions ? motions[number - 1].action : nullptr, PodList, speed, mode, blend);
}
void BluePlays(GemMotion m, float speed, uint8_t mode) {
    EV_QueueAction(Ev008B.blueGem, EventActorModelSlots.beamGem[m], BlueList, speed, mode, 0);
}
void GreenPlays(GemMotion m, float speed, uint8_t mode) {
    EV_QueueAction(Ev008B.greenGem, EventActorModelSlots.beamGem[m], GreenList, speed, mode, 0);
}
void Move(Task* t, Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(t, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
void Glide(uint8_t curve, int32_t frames, Vec3 at) { EV_CameraMoveA(curve, frames, at.x, at.y, at.z); }
void Lens(int32_t frames, int32_t angle) { EV_CameraPerspective(Lin, frames, angle); }
void Line(int32_t line) { EV_MsgShow(Ev008BLines.Line(static_cast<std::size_t>(line))); }
void Says(int32_t line) {
    EV_PlayVoiceAfter(kVoices[line]);
    Line(line);
}
void Face(Task* t, const char* letters) {
    EV_ClearFaceAnim(t);
    EV_SetFaceAnim(t, letters);
}
void AtPoint(int32_t sound, Vec3 p) { PlaySoundAtPos(sound, nullptr, 0, 120, p.x, p.y, p.z); }
// The pod is a prop: it keeps the rotation it is given. Without a pod
// (the task pool ran out) its reads and writes are skipped.
void TurnPod(int32_t rx, int32_t ry, int32_t rz) {
    if (Task* pod = Pod()) pod->work->rotation = {rx, ry, rz};
}
void Shadows(float gems, float pod) {
    EV_SetShadowScale(Ev008B.blueGem, gems);
    EV_SetShadowScale(Ev008B.greenGem, gems);
    EV_SetShadowScale(Pod(), pod);
}
void Sparkles(int32_t period) {
    // An emitter that was never made, or is already freed, is passed over. ThrownApart starts both
    // with a period of 5 and sets 0 shortly before freeing them.
    for (EventTaskRef* s : {&Ev008B.sparklesA, &Ev008B.sparklesB})
        if (Task* t = *s) SetSpinFxEmitterPeriod(t, period);
}

void Opening() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    // Loaded before the first step that plays an effect, since the sounds of the later steps come
    // from this set.
    LoadSoundBank(kSoundSet);
    Place(Brakklod(), {73.00f, 73.05f, 380.60f}, 0xFF96, 0x8000, 0x0012);
    EV_CreatePlayer(kEv008BZibexSlot, ZibexMain, 73.00f, 72.00f, 170.00f, 0xF924, 0, 0);
    EV_CreatePlayer(kEv008BTorvySlot, TorvyMain, -104.07f, 75.46f, 349.37f, 0, 0x6D73, 0);
    EV_CreateHoverPod(85.00f, 40.00f, 80.00f, 0, 0x3B00, 0);
    // Midway between the spots where the gems will lie: x is (81 + 73) / 2 = 77 and z is (180 +
    // 190) / 2 = 185, so one beam covers both.
    Ev008B.beam = EV_CreateCaptureBeam(77.00f, 72.05f, 185.00f, 0, 0, 0);
    for (EventTaskRef* sparkles : {&Ev008B.sparklesA, &Ev008B.sparklesB})
        if (!*sparkles) *sparkles = EV_CreateSpinFxEmitter();
    // The players and the pod get a frame before motions are queued on them; the same gap comes
    // before the pod and beam settings below.
    EV_Wait(1);
    EV_ClearMotionQueue(Brakklod());
    Brak(BrakklodLibraryAction(kCharges), 2.0f, kLoop, 0);
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexCharges), 2.0f, kLoop, 0);
    EV_ClearMotionQueue(Torvy());
    EV_QueueAction(Torvy(), TorvyEvMotion(1), TorvyList, 1.0f, kLoop, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Pod());
    PodPlays(kPodHovers, 1.0f, kLoop, 0);
    EV_Wait(1);
    EV_SetHoverPodBob(0.5f, 0x0100);
    EV_SetHoverPodMode(HoverPodMode::Still);
    SetUpCaptureBeam(Ev008B.beam, 0.1f, 5.0f, 0.001f, 0.001f);
    EV_Wait(1);
    const Vec3 z = At(Zibex(), {73.00f, 72.00f, 170.00f});
    EV_CreateActor(Ev008B.blueGem.Into(), z.x, z.y, z.z, 0, 0, 0);
    EV_CreateActor(Ev008B.greenGem.Into(), z.x, z.y, z.z, 0, 0, 0);
    Lens(1, 0x3111);
    EV_Wait(1);
}

void TheCharge() {
    Shot(Lin, 0, {66.33f, 76.64f, 394.68f}, 0x0189, 0xF56D, 0xF400);
    EV_CameraFollowTask(Brakklod());
    Lens(30, 0x238E);
    // Both run 60 units along z in 30 frames, Zibex up to 230 and Brakklod down to 320.60, which
    // leaves 90.6 between them for the collision.
    Move(Zibex(), {73.00f, 72.00f, 170.00f}, {73.00f, 72.20f, 230.00f}, 30);
    Move(Brakklod(), {73.00f, 72.00f, 380.60f}, {73.00f, 73.05f, 320.60f}, 30);
    EV_Wait(15);
    EV_SetGroundFlags(Ev008B.blueGem, 0);
    EV_SetGroundFlags(Ev008B.greenGem, 0);
    EV_Wait(15);
    Place(Ev008B.blueGem, kBlueLies, 0, 0, 0);
    Place(Ev008B.greenGem, kGreenLies, 0, 0x6000, 0);
    EV_SetPosition(Ev008B.sparklesA, 73.00f, 72.00f, 230.00f);
    EV_SetPosition(Ev008B.sparklesB, 73.00f, 72.00f, 320.00f);
    // The finished moves are taken off before new ones are set from the positions read below.
    EV_ClearMoveObj(Brakklod());
    EV_ClearMoveObj(Zibex());
    EV_SetCollisionEntryBits(Brakklod());
    EV_SetCollisionEntryBits(Zibex());
    EV_Wait(1);
    // The collision.
    EV_CameraFollowOff();
    Lens(30, 0x1C72);
    Shot(Lin, 0, {61.51f, 76.85f, 206.58f}, 0x0189, 0x8E6D, 0xFB00);
    Glide(Lin, 15, {62.63f, 78.22f, 247.54f});
    EV_ClearMotionQueue(Zibex());
    // Two motions played once, then a loop that holds the last pose for as long as the scene
    // needs. Brakklod's three follow the same pattern.
    Zib(ZibexEvMotion(7), 1.0f, kOnce, 0);
    Zib(ZibexEvMotion(8), 1.0f, kOnce, 0);
    Zib(ZibexEvMotion(9), 1.0f, kLoop, 0);
    const Vec3 z = At(Zibex());
    // Each goes 48 units toward the other in 15 frames. From 230 and 320.60 that gives 278 and
    // 272.60, so their paths overlap and they meet before the end.
    Move(Zibex(), z, {z.x, 72.35f, z.z + 48.0f}, 15);
    EV_ClearMotionQueue(Brakklod());
    Brak(BrakklodEvMotion(24), 1.0f, kOnce, 0);
    Brak(BrakklodEvMotion(25), 1.0f, kOnce, 0);
    Brak(BrakklodEvMotion(26), 1.0f, kLoop, 0);
    const Vec3 b = At(Brakklod());
    Move(Brakklod(), b, {b.x, 72.35f, b.z - 48.0f}, 15);
    EV_Wait(10);
    // Where he is now, 10 frames into the move.
    const Vec3 hit = At(Brakklod());
    AtPoint(kThud, {hit.x, 72.35f, hit.z + 48.0f});
    EV_Wait(5);
    Shadows(0.3f, 1.35f);
    StartRumbleTimed(0, 1);
    EV_ClearMoveObj(Brakklod());
    EV_ClearMoveObj(Zibex());
    EV_Wait(5);
}

void ThrownApart() {
    Lens(30, 0x3111);
    Shot(Lin, 0, {61.81f, 77.94f, 208.54f}, 0xFE89, 0x866D, 0xFD00);
    // Sends both back to where the charge left them. The sparkles follow to nearly the same points
    // in 35 frames, a little slower than the fighters' 30.
    Move(Zibex(), At(Zibex()), {73.00f, 72.00f, 230.00f}, 30);
    Move(Brakklod(), At(Brakklod()), {73.00f, 72.00f, 320.60f}, 30);
    Move(Ev008B.sparklesA, At(Zibex()), {73.00f, 72.00f, 230.00f}, 35);
    Move(Ev008B.sparklesB, At(Brakklod()), {73.00f, 72.00f, 320.00f}, 35);
    EV_PlayVoiceAfter(kZibexCry);
    EV_Wait(10);
    EV_SetPosition(Ev008B.blueGem, 73.00f, 75.00f, 250.00f);
    // The fall plays once and the resting loop is queued behind it, so the gem settles without
    // another call.
    BluePlays(kTumbles, 1.0f, kOnce);
    BluePlays(kRests, 1.0f, kLoop);
    Move(Ev008B.blueGem, {73.00f, 75.00f, 250.00f}, kBlueLies, 30);
    AtPoint(kGemLands, kBlueLies);
    Sparkles(5);
    EV_Wait(15);
    AtPoint(kGemLands, kBlueLies);
    EV_SetPosition(Ev008B.greenGem, 73.00f, 75.00f, 235.00f);
    GreenPlays(kTumbles, 1.0f, kOnce);
    GreenPlays(kRests, 1.0f, kLoop);
    Move(Ev008B.greenGem, {73.00f, 75.00f, 235.00f}, kGreenLies, 30);
    EV_Wait(5);
    // Line 0.
    EV_CameraLookOff();
    EV_CameraLookAtTask(Lin, 30, Ev008B.blueGem, 0.0f, 0.0f, 0.0f, 0);
    // 30 frames have passed since the fighters were thrown (10 + 15 + 5), the full length of their
    // moves.
    for (Task* t : {Brakklod(), Zibex(), Ev008B.sparklesA.get()}) EV_ClearMoveObj(t);
    Says(0);
    Sparkles(0);
    EV_LookOff(Zibex());
    EV_LookAlong(Zibex(), 75.00f, 75.00f, 233.50f);
    EV_ClearCollisionEntryBit(Brakklod());
    EV_ClearCollisionEntryBit(Zibex());
    EV_Wait(5);
    FreeTaskRef(Ev008B.sparklesA);
    FreeTaskRef(Ev008B.sparklesB);
    EV_Wait(5);
    // The blue gem's 30-frame move is complete here: 15 + 5 + 5 + 5. The green one began 15 frames
    // later and is cleared after the next 15, so neither stops short of its resting place.
    EV_ClearMoveObj(Ev008B.blueGem);
    EV_Wait(15);
    Face(Zibex(), "EEI");
    EV_ClearMoveObj(Ev008B.greenGem);
    EV_Wait(5);
    EV_MsgClose();
}

void GraxolRises() {
    // Ends the tracking of the blue gem, so that the fixed angles of the shots below decide where
    // the camera looks.
    EV_CameraLookOff();
    Lens(1, 0x071C);
    Shot(Lin, 0, {64.68f, 80.58f, 89.60f}, 0xFE5D, 0x84A3, 0);
    EV_Wait(15);
    SetMusic(kMusic);
    Shot(Lin, 45, {126.85f, 100.11f, -68.57f}, 0xFE5D, 0x7800, 0);
    EV_Wait(15);
    EV_ClearFaceAnim(Zibex());
    // Lifts the pod from height 40 to 80 in 50 frames. The two waits of 30 outlast that, so it has
    // arrived when its mode is set to Still.
    EV_MoveHoverPodNoBob(85.00f, 80.00f, 80.00f, 50);
    PlaySoundAt(kPodRises, Owner(kRiseKey), 1, 120, 70, 85.00f, 80.00f, 80.00f);
    EV_Wait(30);
    EV_PlayVoiceAfter(kPodVoice);
    EV_Wait(30);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(10);
    // The pod up close.
    Lens(1, 0x238E);
    Shot(Lin, 0, {84.08f, 111.19f, 85.10f}, 0, 0xFD00, 0);
    Glide(Lin, 15, {84.08f, 94.19f, 85.10f});
    EV_Wait(15);
    Glide(Lin, 45, {84.08f, 93.19f, 85.10f});
    EV_Wait(30);
    Shot(Lin, 30, {103.13f, 102.22f, 110.82f}, 0xF100, 0x1800, 0);
    EV_SetHoverPodMode(HoverPodMode::Hover);
    EV_Wait(30);
    Glide(Lin, 45, {106.24f, 104.38f, 115.47f});
    EV_Wait(15);
}

void TheCapture() {
    EV_MoveHoverPodNoBob(80.00f, 80.00f, 160.00f, 45);
    EV_SetHoverPodJet(HoverPodJet::ThreePuffs);
    AtPoint(kPodFlies, {80.00f, 80.00f, 160.00f});
    Shot(Ease, 45, {103.13f, 102.22f, 110.82f}, 0xF500, 0x7000, 0);
    EV_Wait(45);
    Glide(Ease, 80, {107.19f, 105.15f, 101.03f});
    Says(1);
    EV_Wait(15);
    EV_MsgClose();
    Lens(1, 0x1555);
    Shot(Lin, 0, {83.63f, 73.70f, 120.18f}, 0x0200, 0x7C00, 0);
    PlaySoundAt(kBeamHum, Owner(kBeamKey), 1, 120, 60, 80.00f, 80.00f, 160.00f);
    TurnPod(0, 0, 0x0012);
    EV_Wait(10);
    // The beam opens 10 frames before the gems leave the ground, so they rise inside it.
    EV_SetCaptureBeamMode(Ev008B.beam, CaptureBeamMode::Widen);
    EV_Wait(10);
    const Vec3 blue = At(Ev008B.blueGem), green = At(Ev008B.greenGem);
    // Lifts each gem 10 units from where it lies, 72.05 to 82.05. Green takes 35 frames to blue's
    // 30, and the waits of 20, 10 and 5 cover the longer one before both moves are cleared.
    Move(Ev008B.blueGem, blue, {blue.x, blue.y + 10.0f, blue.z}, 30);
    Move(Ev008B.greenGem, green, {green.x, green.y + 10.0f, green.z}, 35);
    EV_Wait(20);
    EV_PlayVoiceAfter(kBeamVoice);
    EV_SetHoverPodJet(HoverPodJet::None);
    EV_Wait(10);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(5);
    EV_ClearMoveObj(Ev008B.blueGem);
    EV_ClearMoveObj(Ev008B.greenGem);
    EV_SetCaptureBeamMode(Ev008B.beam, CaptureBeamMode::Narrow);
    StopSoundById(kBeamHum);
    EV_Wait(5);
}

// Zibex turns about: half a turn on his stored heading.
void TurnAbout(Task* t) {
    if (t == nullptr || t->work == nullptr) return;
    // The stored rotation is a player yaw, not the heading EV_SetAngle is given, so it is
    // converted, reversed and passed on in heading units. The tilt on x and z is kept.
    const Heading now = Heading::FromPlayerYaw(PlayerYaw(t->work->rotation.y));
    EV_SetAngle(t, t->work->rotation.x, now.Reversed().Units(), t->work->rotation.z);
}

void TheGemsHang() {
    EV_ClearMotionQueue(Pod());
    PodPlays(kPodHolds, 1.0f, kLoop, 0);
    EV_ClearMotionQueue(Ev008B.greenGem);
    GreenPlays(kHangs, 1.0f, kLoop);
    EV_ClearMotionQueue(Ev008B.blueGem);
    BluePlays(kHangs, 1.0f, kLoop);
    EV_Wait(10);
    Lens(1, 0x238E);
    Shot(Lin, 0, {82.30f, 95.06f, 166.44f}, 0xF500, 0x1300, 0);
    Glide(Lin, 60, {89.67f, 99.59f, 181.07f});
    // Hangs the gems 9.2 under the pod, 1 unit apart on x: with the pod at 80, 80, 160 they sit at
    // height 70.8. They are placed once and not attached, so whatever turns or moves the pod later
    // must do the same for them. Without a pod they stay where the beam left them.
    if (Task* pod = Pod()) {
        const TaskWork* p = pod->work;
        Place(Ev008B.greenGem, {p->position.x + 1.0f, p->position.y - 9.2f, p->position.z}, p->rotation.x,
              p->rotation.y, p->rotation.z);
        Place(Ev008B.blueGem, {p->position.x, p->position.y - 9.2f, p->position.z}, p->rotation.x, p->rotation.y,
              p->rotation.z);
    }
    EV_SetPosition(Torvy(), 37.30f, 72.02f, 213.32f);
    EV_LookOff(Zibex());
    EV_ClearMotionQueue(Zibex());
    Zib(ZibexLibraryAction(kZibexWaits), 1.0f, kLoop, 0);
    TurnAbout(Zibex());
    Place(Brakklod(), {105.82f, 72.13f, 349.73f}, 0xFF96, 0x9000, 0x0012);
    EV_ClearMotionQueue(Brakklod());
    Brak(BrakklodLibraryAction(kRuns), 2.0f, kLoop, 0);
    Says(2);
    EV_Wait(70);
    EV_MsgClose();
    EV_Wait(10);
}

void HeKnowsTheGem() {
    Lens(1, 0x18E4);
    Shot(Lin, 0, {99.21f, 109.20f, 135.95f}, 0xEE00, 0x6D00, 0);
    Glide(Lin, 90, {108.56f, 119.03f, 117.38f});
    EV_Wait(60);
    Lens(1, 0x1C72);
    Shot(Lin, 0, {59.42f, 76.16f, 233.15f}, 0x0200, 0xC000, 0);
    Glide(Lin, 60, {59.42f, 76.16f, 220.73f});
    // Starts from a given point, not from where TheGemsHang placed him, while the run queued there
    // still loops. The stand is queued when the 30 frames are up.
    Move(Brakklod(), {107.76f, 72.52f, 258.72f}, {102.50f, 72.17f, 220.00f}, 30);
    EV_Wait(30);
    Brak(BrakklodLibraryAction(kStands), 1.0f, kLoop, 0);
    EV_Wait(30);
    // Line 3.
    Lens(1, 0x1C72);
    Shot(Lin, 0, {103.93f, 72.87f, 209.71f}, 0x1600, 0x7900, 0);
    // One voice language opens the mouth 5 frames before the voice is asked for, the other right
    // after. Both are cleared together below.
    if (SpeechLanguage == 0) Face(Brakklod(), "F");
    EV_Wait(5);
    Says(3);
    if (SpeechLanguage == 1) Face(Brakklod(), "F");
    EV_Wait(30);
    EV_ClearFaceAnim(Brakklod());
    // Line 4.
    Lens(1, 0x2AAB);
    Shot(Lin, 0, {88.39f, 94.31f, 175.26f}, 0x0400, 0x0E00, 0);
    EV_LookAtTaskPoint(Brakklod(), Pod(), 0.0f, 12.0f, 0.0f);
    Glide(Ease, 15, {86.72f, 94.80f, 170.57f});
    EV_Wait(60);
    Shot(Ease, 60, {85.31f, 104.18f, 182.86f}, 0xED00, 0x0D00, 0);
    Says(4);
    EV_Wait(60);
    // Lines 5 and 6.
    Lens(1, 0x18E4);
    Shot(Lin, 0, {53.66f, 111.64f, 139.66f}, 0xED00, 0x9D00, 0);
    Glide(Lin, 90, {59.50f, 107.15f, 146.43f});
    Says(5);
    EV_Wait(50);
    // Text only, 50 frames into voice 1078. With the 40 frames after it the two lines fill the 90
    // of the camera move.
    Line(6);
    EV_Wait(40);
}

void ZibexDefiesHim() {
    Lens(1, 0x238E);
    Shot(Lin, 0, {68.16f, 74.54f, 223.09f}, 0x1200, 0x9F00, 0xFF00);
    Glide(Lin, 60, {65.04f, 72.40f, 219.82f});
    EV_ClearFaceAnim(Zibex());
    SetFaceFor(Zibex(), "F", "FE");
    EV_Wait(5);
    Says(7);
    EV_Wait(20);
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Zibex());
    EV_Wait(30);
    if (SpeechLanguage == 1) EV_ClearFaceAnim(Zibex());
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 6.0f, 0.0f);
    // Gives both languages a closed mouth before the extra movement that only language 0 has. The
    // waits lie outside the conditions, so the scene's length does not depend on the language.
    EV_ClearFaceAnim(Zibex());
    if (SpeechLanguage == 0) EV_SetFaceAnim(Zibex(), "EEFEE");
    EV_Wait(30);
    Lens(45, 0x1C72);
    Shot(Lin, 45, {42.23f, 74.50f, 210.68f}, 0x0400, 0xB100, 0);
    EV_Wait(30);
    if (SpeechLanguage == 0) EV_ClearFaceAnim(Zibex());
    EV_Wait(15);
    // Line 8.
    Glide(Lin, 240, {38.52f, 74.11f, 209.25f});
    EV_LookOff(Zibex());
    Zib(ZibexEvMotion(10), 0.4f, kOnce, 4);
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 8);
    Says(8);
    Face(Zibex(), "FCE");
    EV_Wait(60);
    EV_LookAtTaskPoint(Brakklod(), Zibex(), 0.0f, 6.0f, 0.0f);
    EV_Wait(15);
}

// Line 9: his mouth on the voices' own timing, the waits the same with either.
void TheyBlameEachOther() {
    Brak(BrakklodEvMotion(18), 1.0f, kOnce, 4);
    Brak(BrakklodEvMotion(19), 1.0f, kLoop, 0);
    Says(9);
    // Read once before the waits, so the whole line keeps one timing. Language 1 sets its faces at
    // frames 0 and 20, language 0 at 5, 10 and 30, and both leave this part after 30 frames.
    const uint32_t voices = SpeechLanguage;
    if (voices == 1) Face(Brakklod(), "F");
    EV_Wait(5);
    if (voices == 0) Face(Brakklod(), "F");
    EV_Wait(5);
    if (voices == 0) Face(Brakklod(), "F");
    EV_Wait(10);
    if (voices == 1) Face(Brakklod(), "I");
    EV_Wait(10);
    if (voices == 0) Face(Brakklod(), "I");
    // Line 10.
    Says(10);
    Zib(ZibexEvMotion(11), 0.25f, kOnce, 16);
    EV_LookAtTaskPoint(Zibex(), Brakklod(), 0.0f, 6.0f, 0.0f);
    EV_Wait(4);
    Zib(ZibexLibraryAction(kZibexStands), 1.0f, kLoop, 8);
    Lens(1, 0x0FA5);
    Shot(Lin, 0, {134.05f, 76.40f, 185.80f}, 0, 0x5E00, 0);
    Glide(Lin, 120, {143.69f, 76.40f, 177.07f});
    Face(Zibex(), "CECE");
    EV_Wait(30);
    EV_MsgClose();
    EV_ClearFaceAnim(Zibex());
    EV_Wait(60);
}

void GraxolCallsMurko() {
    Lens(1, 0x0E39);
    Shot(Lin, 0, {79.86f, 97.41f, 177.16f}, 0xF500, 0, 0);
    EV_Wait(1);
    StopMusic();
    // The lens widens over 100 frames, matched by the waits of 90 and 10 around the close.
    Lens(100, 0x3111);
    Says(11);
    EV_Wait(90);
    EV_MsgClose();
    EV_Wait(10);
    // Ends the looks set in earlier steps, so the heads do not go on following Zibex, Brakklod or
    // the pod.
    for (Task* t : {Brakklod(), Zibex(), Torvy()}) EV_LookOff(t);
    Shot(Lin, 30, {93.47f, 106.04f, 258.95f}, 0xEF00, 0x0F00, 0);
    EV_Wait(20);
    Says(12);
    SetMusic(kMurkoMusic);
    EV_Wait(10);
    Glide(Lin, 60, {97.09f, 110.50f, 268.33f});
    EV_Wait(60);
    EV_MsgClose();
    // Form 2 rises.
    Lens(1, 0x3111);
    Shot(Lin, 0, {66.12f, 76.35f, 223.76f}, 0x06F8, 0xAA00, 0);
    EV_Wait(10);
    EV_CreateMurko2(kMurko.x, kMurko.y, kMurko.z, 0, 0x5500, 0, 240);
    // One frame for the new creature before its position, angle and settings are applied.
    EV_Wait(1);
    EV_SetMurko2Pos(kMurko.x, kMurko.y, kMurko.z);
    EV_SetMurko2Ang(0, 0x5500, 0);
    EV_PulseMurko2();
    EV_SetMurko2Param(0.5f);
    Shot(Lin, 20, {43.00f, 76.17f, 196.59f}, 0x0400, 0xAA00, 0);
    EV_Murko2State2();
    EV_Wait(20);
    PlaySoundAt(kMurkoHum, Owner(kMurkoKey), 1, 120, 265, kMurko.x, kMurko.y, kMurko.z);
    Shot(Lin, 45, {8.39f, 91.06f, 149.03f}, 0xF700, 0xAA00, 0);
    EV_Wait(45);
    Glide(Lin, 120, {-14.20f, 96.97f, 135.48f});
    EV_Wait(45);
    // The pod turns.
    TurnPod(0, 0x4000, 0);
    // The gems do not follow the pod, so its turn has to be given to them separately.
    EV_SetAngle(Ev008B.greenGem, 0, 0xC000, 0);
    EV_SetAngle(Ev008B.blueGem, 0, 0xC000, 0);
    Lens(1, 0x11C7);
    Shot(Lin, 0, {76.12f, 74.18f, 293.91f}, 0x0300, 0x0D00, 0);
    Shot(Lin, 130, {134.15f, 74.21f, 275.72f}, 0x0300, 0x2200, 0);
    EV_Wait(130);
}

void TheDrop() {
    Lens(1, 0x1555);
    Shot(Lin, 0, {38.23f, 110.21f, 180.10f}, 0xF000, 0xD200, 0);
    Glide(Lin, 60, {22.36f, 117.48f, 187.61f});
    EV_ClearMotionQueue(Pod());
    PodPlays(kPodThrows, 1.0f, kOnce, 0);
    PodPlays(kPodHovers, 1.0f, kOnce, 8);
    EV_ClearMotionQueue(Ev008B.greenGem);
    GreenPlays(kDrops, 1.0f, kLoop);
    GreenPlays(kTumbles, 0.3f, kOnce);
    GreenPlays(kRests, 1.0f, kLoop);
    EV_ClearMotionQueue(Ev008B.blueGem);
    BluePlays(kDrops, 1.0f, kLoop);
    BluePlays(kTumbles, 0.3f, kOnce);
    BluePlays(kRests, 1.0f, kLoop);
    EV_PlayVoiceAfter(kVoices[13]);
    // Shown with a time of 50, which Says cannot give, so the voice is requested on the line
    // before.
    EV_MsgShowTimed(50, Ev008BLines.Line(13));
    EV_MsgClose();
    Shot(Lin, 0, {62.97f, 82.42f, 245.27f}, 0x0100, 0x0F00, 0);
    Glide(Ease, 90, {47.65f, 83.40f, 208.32f});
    // The gems jump from under the pod to just above the creature and sink, blue by 14 units and
    // green by 9.5, in 60 frames. The step waits 90, so both have stopped before the change
    // begins.
    Move(Ev008B.blueGem, {30.00f, 100.00f, 163.00f}, {30.00f, 86.00f, 163.00f}, 60);
    Move(Ev008B.greenGem, {26.00f, 95.00f, 162.00f}, {26.00f, 85.50f, 162.00f}, 60);
    EV_SetAngle(Brakklod(), 0, 0x9400, 0);
    EV_SetAngle(Torvy(), 0, 0x8200, 0);
    EV_Wait(90);
}

void TheFourthForm() {
    Shot(Lin, 0, {73.16f, 81.24f, 252.15f}, 0, 0x1300, 0);
    Glide(Ease, 60, {94.74f, 81.24f, 297.70f});
    EV_Wait(10);
    // The two floats travel in integer parameters as raw bits. An ordinary conversion would turn
    // 0.2 into 0 and 4.0 into the integer 4.
    EV_CreateMurkoBitEmitter(kMurko.x, 85.50f, kMurko.z, 3, 5, std::bit_cast<int32_t>(0.2f),
                             std::bit_cast<int32_t>(4.0f), static_cast<int32_t>(0xB4FFFF91u), 0x00FFFF32);
    EV_Wait(30);
    Ev008B.flash = EV_CreateScreenFade(1.0f / 90.0f, 0.2f, 1.0f, 1.0f, 0.88f);
    EV_Wait(70);
    AtPoint(kChange, {kMurko.x, 60.00f, kMurko.z});
    // The exchange takes place 70 frames into the flash, which covers it: the second form and the
    // gems go, and the fourth form appears at the same x and z.
    EV_FreeMurko2();
    FreeTaskRef(Ev008B.blueGem);
    FreeTaskRef(Ev008B.greenGem);
    EV_CreateMurko4(kMurko.x, 60.00f, kMurko.z, 0, 0x5500, 0, 120);
    EV_Wait(1);
    EV_SetMurko4Param(0.5f);
    EV_Wait(10);
    EV_FreeMurkoBitEmitter();
    // A negative step takes the flash back down, and 60 frames of -1/60 add up to a full -1.0
    // before it is freed. The test covers a fade that was not created.
    if (Task* flash = Ev008B.flash) EV_SetScreenFadeStep(flash, -1.0f / 60.0f);
    EV_Wait(60);
    FreeTaskRef(Ev008B.flash);
    EV_Wait(10);
    // Lines 14 and 15.
    EV_PlayVoiceAfter(kVoices[14]);
    EV_MsgShowTimed(50, Ev008BLines.Line(14));
    EV_PlayVoiceAfter(kVoices[15]);
    Shot(Ease, 0, {82.17f, 72.90f, 175.80f}, 0x0476, 0x9200, 0);
    Shot(Ease, 200, {87.56f, 74.30f, 187.49f}, 0x0476, 0x9200, 0);
    EV_ClearFaceAnim(Brakklod());
    SetFaceFor(Brakklod(), "FFF", "CFB");
    Line(15);
    EV_Wait(110);
    // The 110 frames are a minimum; a longer voice still holds the face and the text until it
    // ends.
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Brakklod());
    EV_MsgClose();
    // Black at 1/60 a frame needs 60 of the 90 frames waited. It is not freed here, so the screen
    // stays dark until CleanUp removes it.
    Ev008B.closing = EV_CreateScreenFade(1.0f / 60.0f, 0.2f, 0.0f, 0.0f, 0.0f);
    EV_Wait(90);
}

// Brakklod is not placed: the fight with the fourth form places him.
void CleanUp() {
    EV_StopPlayer(0);
    // Movers are stopped before the objects they carry are freed. Much of what follows may be gone
    // already or never made, depending on how far the scene got.
    EV_ClearMoveObjAll();
    FreeTaskRef(Ev008B.flash);
    FreeTaskRef(Ev008B.closing);
    EV_FreeMurkoBitEmitter();
    // Comes before the players are removed, while Zibex can still be found by his slot.
    ClearBothSceneCollisionBits(Brakklod());
    ClearBothSceneCollisionBits(Zibex());
    EV_FreeMurko2();
    EV_FreeMurko4();
    EV_RemovePlayer(kEv008BZibexSlot);
    EV_RemovePlayer(kEv008BTorvySlot);
    FreeTaskRef(Ev008B.blueGem);
    FreeTaskRef(Ev008B.greenGem);
    EV_FreeHoverPod();
    // The beam is freed by its own call, so its reference is emptied by hand; otherwise it would
    // go on naming a freed task.
    if (Task* beam = Ev008B.beam) EV_FreeTaskSafe(beam);
    Ev008B.beam = nullptr;
    FreeTaskRef(Ev008B.sparklesA);
    FreeTaskRef(Ev008B.sparklesB);
    HandBackControl();
}

} // namespace

void Ev008BMain(int32_t mode) {
    if (mode == EventMode::Play) {
        // Starts with empty references, which Opening depends on: it creates a sparkle emitter
        // only where the reference is empty.
        ClearEventWork(Ev008B);
        Opening();
        TheCharge();
        ThrownApart();
        GraxolRises();
        TheCapture();
        TheGemsHang();
        HeKnowsTheGem();
        ZibexDefiesHim();
        TheyBlameEachOther();
        GraxolCallsMurko();
        TheDrop();
        TheFourthForm();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev008BHeader = {Ev008BMain, Packs};

void BindEv008B() {
    BindBrakklodSceneKit();
    ZibexList = ProgramTexlist("ZIBEX");
    TorvyList = ProgramTexlist("FENNO");
    BlueList = ProgramTexlist("GEM_BLUE");
    GreenList = ProgramTexlist("GEM_GREEN");
    PodList = ProgramTexlist("EV_GRAXMOBLE0");
    // The scene's packs in their order, those the program knows.
    std::size_t n = 0;
    for (const char* name : {"EV_GRAXMOBLE0", "CAPTUREBEAM", "GEM_BLUE", "GEM_GREEN", "ZIBEX", "FENNO",
                             "EV_MURKO0_MANJU", "MURKO_SURFACE", "MURKO2", "MURKO4_COMMON"})
        if (TexList* list = ProgramTexlist(name)) Packs[n++] = {name, list};
    Packs[n] = {nullptr, nullptr};
}

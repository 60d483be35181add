// Graxol's claw snatches Torvy's gem in Orlumbra and the water creature is
// fed it.
#include "events/scripts/torvy/ev0034.h"

#include <array>
#include <bit>
#include <initializer_list>
#include <utility>

#include "characters/zibex/zibex.h"
#include "core/bind/program_data.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/sound_sets.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/scripts/event_ids.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a gem-snatching cutscene as one straight run of beats, from the hover pod's smoke to the
// two friends' last lines. Ev0034Main calls the beats in order, and each paces itself with frame
// and voice waits while camera moves, sounds and object moves run on beside it. Ev0034 holds the
// tasks that outlive a beat, so a hand, puff or flash made in one is moved or freed in a later
// one. Clean-up mode undoes the lot after a full or a skipped run. BindEv0034 must have filled the
// texture lists and packs first.
Ev0034Work Ev0034;

namespace {

// The index is the line number used throughout: Say, Text and VoiceOf all take it. Inserting a
// line shifts the later ones, so the literal indices in the beats and the thresholds in VoiceOf
// have to move with it.
constexpr std::array<const char*, 22> kEnglish = {
    "\x07" "Ha! That was way too easy.",               // 0 Torvy, voice 649
    "\x07" "It's mine!",                               // 1 Graxol, voice 650
    "\x07" "Hey! He grabbed it!",                      // 2 Zibex, voice 651
    "\x07" "Murko, my pet! Snack time!",               // 3 Graxol, voice 652
    "\x07" "Who's that?",                              // 4 Zibex, voice 653
    "\x07" "The monster we saw the other day!",        // 5 Zibex, voice 654
    "\x07" "A... monster?",                            // 6 Torvy, voice 655
    "\x07" "It's happening, it's all happening,",      // 7 Graxol, voice 656
    "\x07" "just as the stone tablets foretold!",      // 8 Graxol, voice 656
    "\x07" "Hear me, Zibex!",                          // 9 Graxol, voice 657
    "\x07" "Every emerald I feed it makes it stronger.", // 10 Graxol, voice 658
    "\x07" "With all seven, nothing can touch it!",    // 11 Graxol, voice 659
    "\x07" "Then Vellgrove will be rubble,",           // 12 Graxol, voice 660
    "\x07" "and on it I'll build my perfect city!",    // 13 Graxol, voice 661
    "\x07" "Ready, my pet?",                           // 14 Graxol, voice 662
    "\x07" "Off we go for the next emerald!",          // 15 Graxol, voice 662
    "\x07" "Phew... they're gone.",                    // 16 Torvy, voice 663
    "\x07" "That thing can't get any bigger.",         // 17 Zibex, voice 664
    "\x07" "Right. We have to stop it.",               // 18 Torvy, voice 665
    "\x07" "We keep it away from the emeralds!",       // 19 Torvy, voice 666
    "\x07" "Zibex, let's find the emeralds",           // 20 Torvy, voice 667
    "\x07" "before Graxol gets to them!",              // 21 Torvy, voice 667
};

// Slot 0 runs lines 7-8, 14-15 and 20-21 together.
constexpr std::array<const char*, 22> kSlotZero = {
    kEnglish[0], kEnglish[1], kEnglish[2], kEnglish[3], kEnglish[4], kEnglish[5], kEnglish[6],
    "\x07" "It's happening, it's all happening,\njust as the stone tablets foretold!", nullptr,
    kEnglish[9], kEnglish[10], kEnglish[11], kEnglish[12], kEnglish[13],
    "\x07" "Ready, my pet?\nOff we go for the next emerald!", nullptr,
    kEnglish[16], kEnglish[17], kEnglish[18], kEnglish[19],
    "\x07" "Zibex, let's find the emeralds\nbefore Graxol gets to them!", nullptr,
};

} // namespace

// Slot 0 has its own array and the other four share kEnglish. Both arrays keep 22 entries with the
// same numbering, which is why the joined lines leave nulls at 8, 15 and 21 instead of closing up.
constexpr EventMessageTable<22> Ev0034Lines = {{kSlotZero, kEnglish, kEnglish, kEnglish, kEnglish}};
// Checks kEnglish alone. The three joined strings of kSlotZero are not passed in, so an edit there
// has to keep the leading byte by hand.
static_assert(EnglishInEverySlot<22>(kEnglish).AllCentred());

namespace {

// Of the four sound slots the scene uses 1 for the arm, 2 for the creature and 3 for the pod's
// hum. kHeld is the length given to these held sounds, and the beats stop them well before the
// scene is over.
constexpr int32_t kSoundSet = 76, kSoundSlots = 4, kMusic = 33, kHeld = 1800;
constexpr int32_t kPodHum = 1112, kBeep = 25, kCry = 1333, kArm = 1334, kSnatch = 1335, kLowered = 1336;
constexpr int32_t kCreature = 1337, kSwell = 1338, kVanish = 1339;
constexpr int32_t kFirstVoice = 649;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// Where the pod hangs and turns.
constexpr Vec3 kPod = {1045.3f, 135.5f, 888.0f};
// The arm is two hands in a chain. While hand1 goes from kHand1 to kHand1Out, hand2 goes from
// kHand2 to kHand1, so it ends where the first one began; drawing back swaps the ends of both
// moves.
constexpr Vec3 kHand1 = {1046.22f, 134.56f, 885.2f}, kHand1Out = {1006.39f, 174.5f, 885.2f};
constexpr Vec3 kHand2 = {1066.73f, 114.06f, 885.2f};
// Where the gem is set down, and also the start of its flight to the creature; sharing the
// constant keeps the gem from jumping between those two beats.
constexpr Vec3 kGemDown = {1052.5f, 123.6f, 873.3f};
// The first form settles here and the second is created here, so the change of form happens on the
// spot.
constexpr Vec3 kForm = {1050.0f, 126.3f, 857.8f};
constexpr float kTorvyY = 126.4f;

// The hover pod's records this scene plays (GraxolPodAction number):
// B 02 (16 frames), C 14 (33), D 08 (50), E 09 (60), F 12 (30), G 10 (60),
// H 12 (30), I 11 (40).
enum class PodMotion : int { B = 2, C = 14, D = 8, E = 9, F = 12, G = 10, H = 12, I = 11 };
// The gem's records over the purple stone: B and D turn it, C holds it in
// the claw.
enum class GemMotion : int { B, C, D };
// Indexed by GemMotion, so the order must follow the enum: B takes 32, C takes 5, D takes 32.
constexpr uint32_t kGemMotionFrames[] = {32, 5, 32};
// Torvy's records 11-14 and Zibex's 15-19 and 46; the library's walks.
constexpr int32_t kTorvyHeld = 11, kTorvyGrabbed = 14, kTorvyReels = 12, kTorvyStunned = 13;
constexpr int32_t kZibexTalks = 15, kZibexStands = 16, kZibexStartled = 17, kZibexPoints = 19, kZibexTurns = 46;
constexpr int32_t kZibexWalk = 4, kTorvyWalk = 47, kTorvyStand = 79;

// Filled by BindEv0034 and handed to the scene through Ev0034Header.
TexPackTableEntry Packs[9];
TexList* GemTexlist = nullptr;
TexList* PodTexlist = nullptr;
// The object that gemMotions was made for. The three records are valid for that object alone, so
// GemAction compares it before using them.
const ObjectNode* gemFor = nullptr;
const Action* gemMotions[3] = {};

// These three look the task up at each call instead of keeping a pointer, as Zibex is created and
// removed by the scene and the gem is freed partway through it.
Task* Torvy() { return EV_GetPlayer(0); }
Task* Zibex() { return EV_GetPlayer(kEv0034ZibexSlot); }
Task* Gem() { return Ev0034.gem; }

// The gem's records, made over the stand-in stone the first time it is there.
const Action* GemAction(GemMotion m) {
    // With no stone model loaded there is no record to give; the caller gets null and the cache
    // stays as it was.
    const Action* stone = EventActorModelSlots.purpleGem;
    if (stone == nullptr) return nullptr;
    // Compares the object's address, so the records are made again if the slot comes to hold
    // another model, not just on the first call.
    if (gemFor != stone->object) {
        for (int i = 0; i < 3; ++i) gemMotions[i] = stand_in::Held(stone->object, kGemMotionFrames[i]);
        gemFor = stone->object;
    }
    return gemMotions[static_cast<int>(m)];
}
const Action* PodAction(PodMotion m) {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    return motions ? motions[static_cast<int>(m) - 1].action : nullptr;
}

// Adds to the pod's queue and does not clear it. Beats use this to chain a kOnce record into a
// kLoop one; where the pod must drop what it is doing, they call EV_ClearMotionQueue first.
void Pod(PodMotion m, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(EV_GetHoverPod(), PodAction(m), PodTexlist, speed, mode, blend);
}
void GemPlays(GemMotion m, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Gem(), GemAction(m), GemTexlist, speed, mode, blend);
}
constexpr auto Tor = TorvyPlays;
void Zib(const Action* a, float speed, uint8_t mode, uint8_t blend) { ZibexPlays(Zibex(), a, speed, mode, blend); }
// The facing is the middle angle, between the two tilts. Nothing here waits, so a jump made next
// to a camera cut falls on the same frame as the cut.
void Place(Task* t, Vec3 at, int32_t ax, int32_t facing, int32_t az) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, ax, facing, az);
}
// The gem is an actor: its rotation is kept as given.
void PutGem(Vec3 at) {
    EV_SetPosition(Gem(), at.x, at.y, at.z);
    // Writes the rotation into the work directly, wiping the angles that Place gave the gem
    // earlier. The test is needed because the holder can be empty.
    if (Task* g = Gem()) g->work->rotation = {0, 0, 0};
}
// Lines 7-8, 14-15 and 20-21 share a voice.
int32_t VoiceOf(int line) { return kFirstVoice + line - (line > 7) - (line > 14) - (line > 20); }
const char* Text(int line) { return Ev0034Lines.Line(static_cast<std::size_t>(line)); }
void Say(int line) {
    EV_PlayVoiceAfter(VoiceOf(line));
    EV_MsgShow(Text(line));
}
// A sentence over two lines and one voice, each line held its frames.
void SayInTwo(int line, int32_t first, int32_t second) {
    Say(line);
    EV_Wait(first);
    EV_MsgShow(Text(line + 1));
    EV_Wait(second);
}
constexpr auto Face = NewFace;
// Sets all three values with a time of 0. Where a change should take time the beats call the
// SetEventSoundParam functions themselves with a frame count.
void Slot(int32_t slot, int32_t volume, int32_t pan, int32_t pitch) {
    SetEventSoundParamA(slot, volume, 0);
    SetEventSoundParamB(slot, pan, 0);
    SetEventSoundParamC(slot, pitch, 0);
}
// The start is given, not read from the object, so a start that differs from where the object
// stands makes it jump there. The call returns at once; the caller has to wait out the frames.
void Move(Task* t, Vec3 from, Vec3 to, int32_t frames) {
    EV_SetMoveObj(t, from.x, from.y, from.z, to.x, to.y, to.z, frames);
}
// The claw snaps: each mode taken only while the hand is idle.
void Snap(std::initializer_list<uint8_t> modes, int32_t gap, int32_t last) {
    // Waits gap frames between modes and last frames after the final one. Eight modes with a gap
    // of 3 and a last of 1 take 7 * 3 + 1 = 22 frames.
    std::size_t k = 0;
    for (uint8_t mode : modes) {
        // Drives hand1 whatever hand is in the shot. A mode that arrives while the hand is busy is
        // passed over and not tried again, so too short a gap loses snaps.
        EV_SetTaskModeIfIdle(Ev0034.hand1, mode);
        EV_Wait(++k < modes.size() ? gap : last);
    }
}
// The gem hangs from the hand that took it.
void GemInTheClaw() {
    // Clears the old motion and the old move before setting new ones, because the gem may still be
    // following Torvy or an earlier start of the same move. hand3 must exist by now. The follow is
    // ended by EV_ClearMoveObj once the claw has lifted the gem.
    EV_ClearMotionQueue(Gem());
    GemPlays(GemMotion::C, 1.0f, kLoop, 1);
    EV_ClearMoveObj(Gem());
    EV_SetMoveObjFollow(Gem(), -3.94f, 2.91f, -3.92f, -1, Ev0034.hand3);
}

// Puffs of one size and grey, made only while the holder is empty.
void MakePuffs(EventTaskRef& ref, Vec3 at, float size, float grey, int32_t period) {
    if (!ref) ref = EV_CreateSpinFxEmitter();
    // The look is set only if the emitter gives its description; position and period are set on
    // each call, also for an emitter that was there before.
    if (SpriteFxParams* d = SpinFxEmitterDesc(ref)) {
        d->size = size;
        d->a = 1.0f;
        d->r = d->g = d->b = grey;
    }
    EV_SetPosition(ref, at.x, at.y, at.z);
    SetSpinFxEmitterPeriod(ref, period);
}
// The eight floats are four x, y corners, the two on the left edge and then the two on the right.
// They count only when the band is first made; a later call changes the fade alone.
void MakeBand(EventTaskRef& ref, const std::array<float, 8>& points, uint8_t alpha) {
    if (!ref) ref = EV_CreateScreenPolygon(0, points.data(), 4);
    EV_FadeScreenPolygon(ref, alpha, 6);
}
// A hand already in the holder keeps its place and angles, so the beats follow this with a Move or
// EV_SetPosition that gives the place outright.
void MakeHand(EventTaskRef& ref, Vec3 at, int32_t rx, int32_t ry, int32_t rz) {
    if (!ref) ref = EV_CreateGrabHand(at.x, at.y, at.z, rx, ry, rz);
}
// Does nothing while a flash is held. The pink flash of the feeding has to be freed before the
// pod's departure asks for its own, or the old colour and step would stay.
void MakeFlash(float step, float alpha, float r, float g, float b) {
    if (!Ev0034.flash) Ev0034.flash = EV_CreateScreenFade(step, alpha, r, g, b);
}

void Setting() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    EV_StopPlayer(0);
    EV_CameraPerspective(EventCurve::Cosine, 1, 0x31C7);
    EV_Wait(1);
    EV_CreateHoverPod(kPod.x, kPod.y, kPod.z, 0, 0xF700, 0);
    EV_Wait(3);
    // Drops whatever the pod queued for itself during its first three frames, so that record B
    // starts on an empty queue.
    EV_ClearMotionQueue(EV_GetHoverPod());
    Pod(PodMotion::B, 1.1f, kLoop, 0);
    MakePuffs(Ev0034.bigPuffs, {1054.3f, 144.5f, 871.0f}, 4.0f, 0.9f, 4);
    MakePuffs(Ev0034.greyPuffs, {1046.3f, 147.5f, 898.5f}, 2.5f, 0.65f, 5);
    Place(Torvy(), {981.0f, kTorvyY, 868.8f}, 24, 0x2400, 62);
    // Zibex is created on Torvy's spot, given a frame to start, and then put in his own place. The
    // slot stays taken until CleanUp removes him.
    EV_CreatePlayer(kEv0034ZibexSlot, ZibexMain, 981.0f, kTorvyY, 868.8f, 24, 0x1B00, 62);
    EV_Wait(1);
    Place(Zibex(), {973.3f, 126.5f, 823.5f}, 0xFFF0, 0x0CE0, 84);
    EV_CreateEffect(Ev0034.gem.Into(), 981.0f, kTorvyY, 868.8f, 24, 0x1B00, 62);
    EV_Wait(1);
    EV_SetGroundFlags(Gem(), 0);
}

void ThePodSmokes() {
    EV_MoveTurnHoverPod(kPod.x, kPod.y, kPod.z, 0x0200, 0x5000, 0x2300, 140, 1);
    // The pattern of most shots here: a call with 0 frames cuts, and the next one glides from
    // there without holding up the script. The waits have to add up to the glide, here 30 + 40 for
    // its 70 frames.
    EventShot(EventCurve::Cosine, 0, 1025.5f, 147.8f, 871.6f, 0x0100, 0xB300, 0xF700);
    EventShot(EventCurve::Linear, 70, 998.4f, 142.7f, 883.8f, 0xFB00, 0xBE00, 0xFC00);
    // The hum runs on into the next beat, sinking through 115, 80, 60 and 40 until
    // TorvyCrowsOverIt stops slot 3.
    StartEventSound(3, kPodHum, kHeld);
    SetEventSoundParamA(3, 115, 0);
    EV_Wait(30);
    PlayEventSoundOneShot(kBeep, 90, 0, 0);
    EV_Wait(40);
    PlayEventSoundOneShot(kBeep, 20, 0, 0);
    EV_SetPosition(Ev0034.bigPuffs, 1030.3f, 129.5f, 874.6f);
    EventShot(EventCurve::Linear, 110, 957.4f, 129.7f, 877.8f, 0x0800, 0xC100, 0xFE00);
    PlayEventSoundOneShot(kBeep, -20, 0, 0);
    EV_Wait(110);
    PlayEventSoundOneShot(kBeep, -20, 0, 0);
    SetEventSoundParamA(3, 80, 0);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(5);
    EV_Wait(20);
    EV_Wait(5);
    EventShot(EventCurve::Linear, 80, 957.4f, 127.7f, 872.6f, 0x0C00, 0xC000, 0xFE00);
    EV_Wait(80);
}

void TorvyCrowsOverIt() {
    SetEventSoundParamA(3, 60, 0);
    EventShot(EventCurve::Cosine, 0, 990.0f, 129.6f, 877.0f, 0x081C, 0x1E94, 0xFCE0);
    EventShot(EventCurve::Linear, 90, 992.4f, 129.2f, 857.5f, 0x091C, 0x1C94, 0xFD00);
    Place(Torvy(), {981.0f, kTorvyY, 868.8f}, 24, 0x8858, 62);
    Place(Gem(), {981.0f, kTorvyY, 868.8f}, 24, 0x8858, 62);
    EV_Wait(1);
    GemPlays(GemMotion::B, 0.8f, kLoop, 0);
    Tor(TorvyEvMotion(kTorvyHeld), 0.8f, kLoop, 0);
    EV_MoveToPointEx(Torvy(), 975.5f, 126.5f, 842.6f, 0.2f, 0.06f);
    EV_Wait(1);
    // With a zero offset the gem's origin stays on Torvy's while he steps across, for the 160
    // frames given.
    EV_SetMoveObjFollow(Gem(), 0.0f, 0.0f, 0.0f, 160, Torvy());
    Face(Torvy(), "PCPDDP");
    EV_PlayVoiceAfter(VoiceOf(0));
    EV_MsgShowTimed(60, Text(0));
    EV_Wait(1);
    SetEventSoundParamA(3, 40, 0);
    EV_ClearMotionQueue(EV_GetHoverPod());
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    // beat 8
    FreeTaskRef(Ev0034.greyPuffs);
    // The two are moved for later shots just as the camera cuts away to the pod. No wait stands
    // between, so the jump is not seen.
    Place(Torvy(), {983.8f, 126.5f, 848.7f}, 24, 0x8750, 62);
    Place(Zibex(), {981.0f, kTorvyY, 868.8f}, 24, 0x1B00, 62);
    EventShot(EventCurve::Cosine, 0, 1035.7f, 144.1f, 889.5f, 0xE813, 0x0A90, 0xF1C1);
    EventShot(EventCurve::Cosine, 20, 1036.2f, 143.5f, 890.2f, 0xF513, 0x0990, 0xF2C1);
    StopEventSound(3);
    EV_Wait(25);
}

void GraxolCries() {
    EventShot(EventCurve::Linear, 3, 1036.2f, 141.7f, 889.7f, 0xFA13, 0x1890, 0xECC1);
    // Slanted bands leave an open strip between them: on the left from y 130 to 230, on the right
    // from 80 to 280, so it widens from 100 to 200 across the screen.
    MakeBand(Ev0034.topBand, {0, 0, 0, 130, 640, 0, 640, 80}, 117);
    MakeBand(Ev0034.bottomBand, {0, 230, 0, 480, 640, 280, 640, 480}, 128);
    EV_MsgShow(Text(1));
    PlayEventSoundOneShot(kCry, 128, 0, 0);
    EV_PlayVoiceAfter(VoiceOf(1));
    EV_Wait(10);
    EV_CameraMoveA(EventCurve::Linear, 2, 1033.7f, 140.0f, 891.7f);
    EV_Wait(2);
    EventShot(EventCurve::Linear, 10, 989.7f, 131.9f, 858.4f, 0xFC13, 0x1390, 0x08C1);
    EV_FadeScreenPolygon(Ev0034.topBand, 0, 16);
    EV_FadeScreenPolygon(Ev0034.bottomBand, 0, 16);
    EV_Wait(14);
    FreeTaskRef(Ev0034.topBand);
    FreeTaskRef(Ev0034.bottomBand);
    SetMusic(kMusic);
    EV_Wait(20);
}

void TheArmReachesOut() {
    StartEventSound(1, kArm, kHeld);
    SetEventSoundParamA(1, 115, 0);
    SetEventSoundParamB(1, 20, 0);
    MakeHand(Ev0034.hand1, kHand1, 0, 0, 0xA000);
    MakeHand(Ev0034.hand2, kHand2, 0, 0, 0x2000);
    EV_SetGrabHandParams(Ev0034.hand1, 0x1200, 0x1200);
    EV_SetGrabHandParams(Ev0034.hand2, 0x1200, 0x1200);
    Place(Gem(), {984.0f, kTorvyY, 868.8f}, 24, 0x8858, 62);
    Zib(ZibexEvMotion(kZibexStands), 0.4f, kLoop, 4);
    Place(Torvy(), {983.8f, 126.5f, 848.7f}, 24, 0x0750, 62);
    Place(Gem(), {983.8f, 126.5f, 848.7f}, 24, 0x0750, 62);
    EventShot(EventCurve::Cosine, 0, 1031.1f, 132.9f, 900.1f, 0x1813, 0xE790, 0xFAC1);
    EventShot(EventCurve::Linear, 20, 1031.5f, 129.9f, 897.4f, 0x3413, 0x0190, 0xECC1);
    Move(Ev0034.hand1, kHand1, kHand1Out, 25);
    Move(Ev0034.hand2, kHand2, kHand1, 25);
    // Takes 22 frames against the 25 of the two moves, so the beat ends with the arm still
    // travelling and the next one cuts away from it.
    Snap({1, 2, 1, 2, 1, 2, 1, 2}, 3, 1);
}

void TheClawTakesIt() {
    SetSpinFxEmitterPeriod(Ev0034.bigPuffs, 0);
    Place(Gem(), {981.8f, 130.5f, 852.7f}, 24, 0x3000, 62);
    MakeHand(Ev0034.hand3, {990.0f, 138.0f, 866.0f}, 0x1300, 0x5000, 0xF000);
    EventShot(EventCurve::Cosine, 0, 990.0f, 138.0f, 866.0f, 0x1300, 0x5000, 0xF000);
    // Seven frames to the gem. The Snap below takes 3 + 3 = 6, and the snatch is timed on that.
    Move(Ev0034.hand3, {990.0f, 138.0f, 866.0f}, {988.0f, 128.0f, 856.7f}, 7);
    Slot(1, 105, -20, -1214);
    EventShot(EventCurve::Cosine, 0, 990.6f, 130.7f, 834.6f, 0x08AD, 0x9A5C, 0xF5C1);
    EventShot(EventCurve::Linear, 12, 984.7f, 127.2f, 835.8f, 0x0BAD, 0x905C, 0xF4C1);
    Snap({1, 2}, 3, 3);
    // beat 14: the snatch
    PlayEventSoundOneShot(kSnatch, 118, 0, 0);
    StartRumbleTimed(0, 2);
    Zib(ZibexEvMotion(kZibexStartled), 0.5f, kLoop, 1);
    // Three records in a row: he is grabbed at, reels, and then stays in the looping stunned one
    // until TheGemIsLowered clears his queue.
    Tor(TorvyEvMotion(kTorvyGrabbed), 1.2f, kOnce, 1);
    Tor(TorvyEvMotion(kTorvyReels), 1.2f, kOnce, 1);
    Tor(TorvyEvMotion(kTorvyStunned), 1.2f, kLoop, 1);
    Slot(1, 95, -20, 1214);
    // With the six frames of Snap this makes the seven of hand3's move, so the gem is hung on the
    // hand as it arrives. It also lets the raised pitch sound for a frame before the slide down
    // over 110.
    EV_Wait(1);
    SetEventSoundParamC(1, -1214, 110);
    GemInTheClaw();
    EventShot(EventCurve::Linear, 15, 974.3f, 128.1f, 838.5f, 0x0813, 0x9E90, 0xEBC1);
    Snap({1, 2}, 2, 0);
}

void TheClawLiftsIt() {
    EventShot(EventCurve::Linear, 20, 962.7f, 127.7f, 850.6f, 0x0A13, 0xB490, 0x07C1);
    // Queues pointing and standing twice over, while the line is spoken once, in the first pass.
    for (int twice = 0; twice < 2; ++twice) {
        Zib(ZibexEvMotion(kZibexPoints), 0.4f, kOnce, 4);
        Zib(ZibexEvMotion(kZibexStands), 0.4f, kLoop, 4);
        if (twice == 0) Say(2);
    }
    Move(Ev0034.hand3, {987.5f, 131.8f, 857.9f}, {998.58f, 170.42f, 887.77f}, 40);
    GemInTheClaw();
    EV_WaitVoiceEnd();
    // Covers hand3's 40-frame move by itself, however short the voice turns out to be.
    EV_Wait(40);
    // beat 16: the arm draws back
    EV_ClearMoveObj(Gem());
    Move(Ev0034.hand1, kHand1Out, kHand1, 45);
    Move(Ev0034.hand2, kHand1, kHand2, 45);
    // The gem passes from hand3 to hand1, with an offset for that hand. The arm takes 45 frames
    // and the wait is 50, so a follow of 55 lasts until the next beat clears it.
    EV_SetMoveObjFollow(Gem(), -7.35f, 17.5f, -0.1f, 55, Ev0034.hand1);
    EventShot(EventCurve::Linear, 30, 957.5f, 128.2f, 868.1f, 0x0A13, 0xC590, 0x07C1);
    EV_Wait(50);
    EV_MsgClose();
}

void TheGemIsLowered() {
    EV_ClearMoveObj(Gem());
    GemPlays(GemMotion::D, 1.08f, kLoop, 0);
    FreeTaskRef(Ev0034.hand1);
    FreeTaskRef(Ev0034.hand2);
    EV_SetPosition(Ev0034.hand3, 1055.24f, 144.06f, 886.63f);
    // The hand sinks 29 units, from y 144.06 to 115.06, turning from 0x5000 to 0xD000 in 120
    // frames. The waits up to its release add up to 5 + 2 + 30 + 100 = 137, so it is freed after
    // it has stopped.
    EV_SetMoveObjRot(Ev0034.hand3, 1055.24f, 144.06f, 886.63f, 1055.24f, 115.06f, 886.63f, 0, 0x5000, 0x8000, 0,
                     0xD000, 0x8000, 120);
    Pod(PodMotion::C, 1.1f, kLoop, 0);
    EV_SetAngle(Zibex(), 24, 0x3400, 62);
    EV_MoveTurnHoverPod(kPod.x, kPod.y, kPod.z, -0x0200, -0x8000, -0x2300, 1, 1);
    // The gem no longer follows a hand: it is set at its resting point once and turns there
    // through record D.
    PutGem(kGemDown);
    EventShot(EventCurve::Linear, 0, 1046.0f, 156.2f, 875.6f, 0x04FD, 0x98FF, 0x00C1);
    Slot(1, 70, -20, -1440);
    EV_Wait(5);
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(2);
    EventShot(EventCurve::Cosine, 100, 1046.9f, 148.2f, 876.5f, 0x04F9, 0x8BFF, 0x00C1);
    EV_Wait(30);
    PlayEventSoundOneShot(kLowered, 128, 0, 0);
    EV_Wait(100);
    // beat 19
    FreeTaskRef(Ev0034.hand3);
    Zib(ZibexEvMotion(kZibexStands), 0.8f, kLoop, 8);
    StopEventSound(1);
    EventShot(EventCurve::Linear, 0, 1046.2f, 143.5f, 881.0f, 0x0DFD, 0x6FFF, 0x00C1);
    EventShot(EventCurve::Cosine, 90, 1046.1f, 143.8f, 882.0f, 0x0DFD, 0x7AFF, 0x00C1);
    Say(3);
    EV_WaitVoiceEnd();
    EV_ClearMotionQueue(Torvy());
    Place(Torvy(), {981.0f, kTorvyY, 868.8f}, 24, 0x3400, 62);
    Place(Zibex(), {980.0f, kTorvyY, 843.8f}, 24, 0x3400, 62);
    EV_Wait(20);
}

void TheCreatureComes() {
    StartEventSound(2, kCreature, kHeld);
    SetEventSoundParamA(2, 20, 0);
    EV_CreateMurko0(1091.2f, 121.5f, 866.8f, 0, 0x0800, 0, 80);
    EV_SpinMurko0();
    SetEventSoundParamA(2, 30, 80);
    EV_MoveMurko0Spin(1096.2f, 126.3f, 864.8f, 60);
    EventShot(EventCurve::Linear, 0, 971.8f, 128.3f, 856.7f, 0x0AB9, 0xA9AA, 0x02C1);
    Say(4);
    EventShot(EventCurve::Cosine, 50, 970.8f, 128.7f, 860.5f, 0x08B9, 0xB7AA, 0x03C1);
    EV_Wait(50);
    EV_MsgClose();
    // 90 frames to the feeding place. The waits that follow are 70 and 120, so the creature is
    // there long before the gem is thrown.
    EV_MoveMurko0Spin(kForm.x, kForm.y, kForm.z, 90);
    EventShot(EventCurve::Linear, 0, 1035.2f, 157.3f, 896.7f, 0xE821, 0xDF0C, 0xFFC1);
    EventShot(EventCurve::Linear, 70, 1026.2f, 157.6f, 883.6f, 0xE82C, 0xDA0C, 0xFFC1);
    SetEventSoundParamA(2, 0, 70);
    EV_Wait(70);
    EV_MsgClose();
    EventShot(EventCurve::Cosine, 0, 1040.2f, 128.0f, 849.7f, 0x06B9, 0x9EAA, 0xF5C1);
    EventShot(EventCurve::Cosine, 110, 1037.7f, 134.5f, 848.7f, 0x0FB9, 0x9AAA, 0xF5C1);
    SetEventSoundParamA(2, 5, 70);
    EV_ShrinkMurko0();
    EV_Wait(120);
}

void TheyKnowIt() {
    EventShot(EventCurve::Cosine, 0, 987.2f, 130.5f, 877.5f, 0x03B9, 0x0AAA, 0xFEC1);
    EventShot(EventCurve::Cosine, 80, 987.0f, 130.8f, 876.6f, 0x04B9, 0x16AA, 0xFEC1);
    // Torvy's look stays on this point after the beat is over; TheCreatureIsFed takes it off as
    // its first step.
    EV_LookAlong(Torvy(), 1052.5f, 148.6f, 863.87f);
    Zib(ZibexEvMotion(kZibexTurns), 1.0f, kOnce, 1);
    Zib(ZibexEvMotion(kZibexTalks), 0.5f, kLoop, 1);
    Say(5);
    EV_Wait(40);
    EV_MsgClose();
    // beat 25
    Face(Torvy(), "ABAAAAAAAABAAAAABAAAAAAB");
    EV_PlayVoiceAfter(VoiceOf(6));
    EV_SetFaceAnim(Torvy(), "AB");
    EV_MsgShow(Text(6));
    SetFaceFor(Torvy(), kEv0034WonderFaceJapanese, kEv0034WonderFaceEnglish);
    EV_Wait(40);
    EV_ClearFaceAnim(Torvy());
    EV_MsgClose();
    EV_Wait(20);
}

void TheCreatureIsFed() {
    EV_LookOff(Torvy());
    EventShot(EventCurve::Cosine, 0, 1032.2f, 133.5f, 844.1f, 0x03B9, 0x9BAA, 0xFEC1);
    EventShot(EventCurve::Cosine, 80, 1006.7f, 134.9f, 859.0f, 0x03B9, 0xBEAA, 0xFEC1);
    Pod(PodMotion::D, 1.0f, kOnce, 8);
    // The flight takes 55 frames and the waits are 50 + 8 = 58, so the gem is freed three frames
    // after it arrives.
    EV_SetMoveObjRot(Gem(), kGemDown.x, kGemDown.y, kGemDown.z, 1070.5f, 130.7f, 847.27f, 0, 0, 0, 0, 0x4000,
                     0x3000, 55);
    EV_Wait(50);
    // The emitter takes its two fractions through integer parameters, so their bits are passed
    // unchanged. An ordinary conversion would turn 0.4 into 0.
    EV_CreateMurkoBitEmitter(1051.2f, 136.0f, 857.8f, 3, 10, std::bit_cast<int32_t>(0.4f),
                             std::bit_cast<int32_t>(2.0f), static_cast<int32_t>(0xFFFF64FFu), 0x00FF1EFF);
    EV_Wait(8);
    FreeTaskRef(Ev0034.gem);
    StopEventSound(2);
    EV_GrowMurko0();
    PlayEventSoundOneShot(kSwell, 125, 0, 0);
    // The screen brightens from here, and the first form is freed and the second created under
    // that light. The step turns negative only once the new form is set up.
    MakeFlash(0.04f, 0.04f, 1.0f, 0.85f, 1.0f);
    EV_Wait(16);
    // beat 29: the second form
    EV_FreeMurko0();
    EV_CreateMurko1(kForm.x, kForm.y, kForm.z, 0, 0x0800, 0, 80);
    // The second form's start is spread out, with a frame after its creation, after the spin and
    // after the state change, before its parameter is set.
    EV_Wait(1);
    EV_SpinMurko1();
    EV_Wait(1);
    EV_Murko1State2();
    EV_Wait(1);
    EV_SetMurko1Param(0.3f);
    EventShot(EventCurve::Cosine, 0, 1039.2f, 127.0f, 867.7f, 0x1AB9, 0xD6AA, 0xFEC1);
    EventShot(EventCurve::Cosine, 100, 1033.3f, 127.5f, 866.3f, 0x21B9, 0xD3AA, 0xFEC1);
    StartEventSound(2, kCreature, kHeld);
    SetEventSoundParamA(2, -20, 0);
    EV_Wait(30);
    EV_FreeMurkoBitEmitter();
    EV_SetScreenFadeStep(Ev0034.flash, -0.02f);
    EV_Wait(110);
    // Empties the holder, which lets MakeFlash build the next flash in TheyLeave.
    FreeTaskRef(Ev0034.flash);
}

void GraxolBoasts() {
    Pod(PodMotion::E, 1.0f, kOnce, 8);
    Pod(PodMotion::F, 1.2f, kLoop, 8);
    EventShot(EventCurve::Cosine, 0, 1042.9f, 144.6f, 880.8f, 0x06B9, 0x8FAA, 0xFEC1);
    EV_CameraMoveB(EventCurve::Cosine, 40, 0x0CB9, 0x8FAA, 0xFEC1);
    // Eighty frames for both halves, then the message is closed without waiting for the voice.
    SayInTwo(7, 40, 40);
    EV_MsgClose();
    // beat 32
    EV_MoveTurnHoverPod(kPod.x, kPod.y, kPod.z, 0, 0x4300, 0, 80, 1);
    EV_Wait(2);
    EventShot(EventCurve::Cosine, 0, 961.2f, 132.5f, 848.4f, 0x02B9, 0xABAA, 0x00C1);
    EventShot(EventCurve::Linear, 160, 957.7f, 133.4f, 865.0f, 0x02B9, 0xB9AA, 0x00C1);
    EV_PlayVoiceAfter(VoiceOf(9));
    Pod(PodMotion::F, 0.75f, kLoop, 0);
    EV_MsgShow(Text(9));
    EV_Wait(80);
    // The turn to face the two takes 80 frames and 2 + 80 have been waited, so the pod is stilled
    // after the turn is done.
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(2);
    EventShot(EventCurve::Linear, 0, 1036.2f, 156.7f, 889.2f, 0xE9B9, 0xEE4A, 0x00C1);
    EventShot(EventCurve::Cosine, 120, 1040.3f, 154.2f, 892.7f, 0xE9B9, 0xEA4A, 0x00C1);
    Say(10);
    EV_WaitVoiceEnd();
    EventShot(EventCurve::Cosine, 0, 1036.2f, 128.5f, 853.7f, 0x1EB9, 0xB3AA, 0xF2C1);
    EventShot(EventCurve::Cosine, 180, 1041.8f, 126.9f, 868.3f, 0x23B9, 0xECAA, 0xF63E);
    Say(11);
    EV_WaitVoiceEnd();
    // beat 35
    EV_PlayVoiceAfter(VoiceOf(12));
    EV_SetHoverPodMode(HoverPodMode::Still);
    EV_Wait(2);
    Pod(PodMotion::G, 1.0f, kLoop, 0);
    EV_MsgShow(Text(12));
    EV_WaitVoiceEnd();
    EventShot(EventCurve::Cosine, 0, 1039.7f, 156.6f, 894.6f, 0xE6B9, 0xE0AA, 0);
    EventShot(EventCurve::Cosine, 100, 1036.8f, 147.2f, 880.2f, 0x0CB9, 0x9DAA, 0);
    Say(13);
    // H and F are the same record: it plays once at 0.9 and then loops at 1.0 until the voice ends
    // and G is queued.
    Pod(PodMotion::H, 0.9f, kOnce, 8);
    Pod(PodMotion::F, 1.0f, kLoop, 8);
    EV_WaitVoiceEnd();
    Pod(PodMotion::G, 1.3f, kLoop, 0);
}

void TheyLeave() {
    EventShot(EventCurve::Cosine, 0, 1009.0f, 133.4f, 851.8f, 0x05B9, 0xADAA, 0xFC00);
    EV_CameraMoveB(EventCurve::Cosine, 80, 0x05B9, 0xAAAA, 0xFC00);
    SayInTwo(14, 45, 20);
    EV_MoveTurnHoverPod(kPod.x, kPod.y, kPod.z, 0, -0x2000, 0, 60, 0);
    EV_Wait(3);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(3);
    // Clears the looping record left from the boasting, so that the departure record starts at
    // once.
    EV_ClearMotionQueue(EV_GetHoverPod());
    Pod(PodMotion::I, 1.0f, kOnce, 0);
    EV_Wait(8);
    EventShot(EventCurve::Cosine, 0, 1047.0f, 160.5f, 895.0f, 0xDDB9, 0x0EAA, 0xFC00);
    EventShot(EventCurve::Linear, 30, 1055.2f, 161.0f, 890.4f, 0xE5B9, 0x2BAA, 0xFC00);
    EV_Wait(30);
    // beat 40: gone in a flash
    Pod(PodMotion::G, 1.3f, kLoop, 0);
    EventShot(EventCurve::Cosine, 0, 1004.0f, 129.4f, 873.4f, 0xFBB9, 0xBFAA, 0);
    EV_CameraMoveA(EventCurve::Cosine, 30, 972.6f, 132.7f, 873.1f);
    EV_CreateMurkoBitEmitter(1030.2f, 130.86f, 873.8f, 4, 6, std::bit_cast<int32_t>(0.8f),
                             std::bit_cast<int32_t>(2.5f), static_cast<int32_t>(0xFFFFFF96u),
                             static_cast<int32_t>(0x00FFFFD2u));
    Zib(ZibexEvMotion(kZibexStands), 0.9f, kLoop, 0);
    MakeFlash(0.1f, 0.05f, 1.0f, 1.0f, 0.9f);
    EV_Wait(5);
    PlayEventSoundOneShot(kVanish, 120, 0, 0);
    EV_Wait(30);
    EV_FreeMurkoBitEmitter();
    EventShot(EventCurve::Cosine, 80, 966.5f, 129.0f, 875.0f, 0x07B9, 0xC2AA, 0xFD00);
    EV_Wait(30);
    EV_Wait(20);
    // The pod and the second form are removed while the flash is still held, and only then does
    // its step turn negative to uncover the empty place.
    EV_FreeHoverPod();
    EV_FreeMurko1();
    EV_SetScreenFadeStep(Ev0034.flash, -0.04f);
    EV_Wait(50);
    FreeTaskRef(Ev0034.flash);
    EV_Wait(10);
    StopEventSound(2);
}

void TheyWalkOver() {
    EventShot(EventCurve::Cosine, 0, 970.6f, 155.4f, 855.6f, 0x0309, 0xB6AA, 0);
    Place(Zibex(), {968.0f, 126.6f, 858.0f}, 0, 0x4600, 0);
    EventShot(EventCurve::Cosine, 110, 967.0f, 147.5f, 855.6f, 0xE209, 0xB5AA, 0x0400);
    Zib(ZibexLibraryAction(kZibexWalk), 1.0f, kLoop, 1);
    Tor(TorvyLibraryAction(kTorvyWalk), 1.0f, kLoop, 1);
    EV_MoveToPointEx(Zibex(), 1008.2f, 126.6f, 879.1f, 1.0f, 0.1f);
    EV_MoveToPointEx(Torvy(), 997.0f, 126.6f, 857.94f, 1.0f, 0.1f);
    // The limit of 600 frames keeps a walk that cannot reach its point from holding the scene for
    // good. The waits come one after the other, so the worst case is 1200 frames.
    WaitMoveEndWithin(Zibex(), 600);
    WaitMoveEndWithin(Torvy(), 600);
    Zib(ZibexEvMotion(kZibexStands), 0.5f, kOnce, 4);
    Tor(TorvyLibraryAction(kTorvyStand), 1.0f, kLoop, 1);
    EV_Wait(20);
}

void TheyResolve() {
    EV_SetAngle(Zibex(), 0, 0x5C00, 0);
    // Puts Torvy exactly on the end point, wherever the walk left him. CleanUp uses the same
    // constants, so a skipped scene leaves him in the same place.
    Place(Torvy(), {kEv0034EndX, kEv0034EndY, kEv0034EndZ}, 0, kEv0034EndFacing, 0);
    EventShot(EventCurve::Cosine, 0, 1023.4f, 129.5f, 859.1f, 0x09B9, 0x51AA, 0x0300);
    Say(16);
    EV_Wait(10);
    EventShot(EventCurve::Cosine, 80, 1024.2f, 129.4f, 860.9f, 0x08B9, 0x50AA, 0x0300);
    EV_WaitVoiceEnd();
    Face(Zibex(), "CDDDCDCCCDE");
    Say(17);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    // beat 47
    EV_SetAngle(Zibex(), 0, 0x1900, 0);
    EventShot(EventCurve::Cosine, 0, 1012.0f, 132.5f, 885.8f, 0x01B9, 0x0AAA, 0xFE00);
    EV_CameraMoveA(EventCurve::Cosine, 140, 1013.4f, 132.4f, 890.5f);
    // The mouth string is set before the line and cleared after its voice ends, so the face moves
    // for as long as he speaks. The text is not closed between the two; the second takes over from
    // the first.
    for (const auto& [line, mouth] : {std::pair{18, "CCDDCDCCCDE"}, std::pair{19, "CDEDCDCCCDE"}}) {
        Face(Torvy(), mouth);
        Say(line);
        EV_WaitVoiceEnd();
        EV_ClearFaceAnim(Torvy());
    }
    EventShot(EventCurve::Cosine, 0, 1019.2f, 128.2f, 874.4f, 0x0AB9, 0x15AA, 0xFE00);
    EV_CameraMoveA(EventCurve::Cosine, 120, 1017.7f, 129.0f, 871.9f);
    EV_ClearFaceAnim(Torvy());
    SetFaceFor(Torvy(), kEv0034LastFaceJapanese, kEv0034LastFaceEnglish);
    EV_PlayVoiceAfter(VoiceOf(20));
    EV_MsgShowTimed(50, Text(20));
    EV_MsgShowTimed(120, Text(21));
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_Wait(20);
    EV_ClearMoveObjAll();
}

// Can follow a skip at any beat, so it releases whatever any of them may have made. After a full
// run the gem, the pod, both forms, the hands, the bands and the flash are already gone, and these
// calls rely on a repeated release being harmless.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    FreeEventSoundSlots();
    // Moves end before their objects are freed, since the gem may still be following a hand or
    // Torvy.
    EV_ClearMoveObjAll();
    EV_StopPlayer(0);
    EV_RemovePlayer(kEv0034ZibexSlot);
    EV_FreeHoverPod();
    FreeTaskRef(Ev0034.gem);
    EV_FreeMurko0();
    EV_FreeMurko1();
    EV_FreeMurkoBitEmitter();
    EV_StopVoice();
    for (EventTaskRef* ref : {&Ev0034.flash, &Ev0034.bigPuffs, &Ev0034.greyPuffs, &Ev0034.hand1, &Ev0034.hand2,
                              &Ev0034.hand3, &Ev0034.topBand, &Ev0034.bottomBand})
        FreeTaskRef(*ref);
    // Orlumbra goes on from where Torvy stands for the last lines, played
    // or skipped.
    EV_SetPosition(Torvy(), kEv0034EndX, kEv0034EndY, kEv0034EndZ);
    EV_SetAngle(Torvy(), 0, kEv0034EndFacing, 0);
    EV_Wait(1);
}

} // namespace

// The beats depend on their order, because holders, queues, sound slots and open messages pass
// from one to the next. A mode other than these two does nothing.
void Ev0034Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // Empties the holders, which the Make functions need: they create a thing only when its
        // holder is empty. Clean-up mode must not do this, as it frees through the same holders.
        ClearEventWork(Ev0034);
        Setting();
        ThePodSmokes();
        TorvyCrowsOverIt();
        GraxolCries();
        TheArmReachesOut();
        TheClawTakesIt();
        TheClawLiftsIt();
        TheGemIsLowered();
        TheCreatureComes();
        TheyKnowIt();
        TheCreatureIsFed();
        GraxolBoasts();
        TheyLeave();
        TheyWalkOver();
        TheyResolve();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0034Header = {Ev0034Main, Packs};

// Has to run before the scene plays: until then both texture lists are null and Packs has not been
// filled. The packs are copied by this scene's own event number.
void BindEv0034() {
    GemTexlist = ProgramTexlist("GEM_PURPLE");
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    // The scene's four packs and the creature's, bound with the libraries.
    CopyBoundEventPacks(Packs, static_cast<uint16_t>(EventNumber(EventId::TorvyVillainFeedsTheGem)));
}

// Graxol snatches the gem in Orlumbra, and the water creature is fed.
#include "events/scripts/zibex/ev0008.h"

#include <array>
#include <bit>

#include "characters/frame/character_frame.h"
#include "characters/torvy/torvy.h"
#include "core/bind/bound_exports.h"
#include "core/bind/data_modules.h"
#include "core/bind/program_data.h"
#include "core/flow/game_state.h"
#include "core/flow/sound_sets.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/event_tables.h"
#include "events/objects/actors/actor_models.h"
#include "events/objects/actors/seam_join.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Runs one cutscene as ten fixed steps, which Ev0008Main calls in order in Play mode and which
// pace themselves with EV_Wait and voice waits. Positions come from one ground frame built on
// kEnd, so the pod, hands, gem, creature and camera share the same two axes. Ev0008 holds the
// tasks that pass from step to step, and each step starts from the places and holders the one
// before it left. CleanUp returns control and sets the end state. BindEv0008 has to run first, as
// it fills the texture lists, walk actions and pack table.
Ev0008Work Ev0008;

namespace {

// The index of a line is also what VoiceOf works from, so inserting or removing one shifts the
// voices after it. The \x07 stands in its own literal because a hex escape takes in every hex
// digit that follows: joined to "Each" it would read as \x07Eac.
constexpr std::array<const char*, 20> kLines = {
    "\x07" "Ha! That was too easy.",                 // 0 Zibex, voice 442
    "\x07" "Mine at last!",                          // 1 Graxol, voices 443 and 444
    "\x07" "Murko! Come and eat!",                   // 2 Graxol, voice 445
    "\x07" "Murko?!",                                // 3 a hero, voice 446
    "\x07" "That's the water monster",               // 4 a hero, voice 447
    "\x07" "from the old stories!",                  // 5 the same, voice 447
    "\x07" "Just as the\ntablets foretold!",          // 6 Graxol, voice 448
    "\x07" "Ha ha ha ha!",                           // 7 Graxol, voice 449
    "\x07" "Each gem I feed it\nmakes it stronger.",  // 8 Graxol, voice 450
    "\x07" "With all seven, unbeatable,",             // 9 Graxol, voice 451
    "\x07" "and it will serve only me!",             // 10 Graxol, voice 451
    "\x07" "Together we will\nflatten this city.",    // 11 Graxol, voice 452
    "\x07" "On its ruins I will build",              // 12 Graxol, voice 453
    "\x07" "my own city, and rule it!",              // 13 Graxol, voice 453
    "\x07" "Come, Murko,\nlet us find another gem!",  // 14 Graxol, voice 454
    "\x07" "Zibex!",                                 // 15 Torvy, voice 455
    "\x07" "We can't let him\nget away with this!",   // 16 Torvy, voice 456
    "\x07" "You said it.",                           // 17 Zibex, voice 457
    "\x07" "Without more gems\nit can't change.",     // 18 Torvy, voice 458
    "\x07" "So we find them\nbefore he does!",        // 19 Torvy, voice 459
};
// The first slot holds each two-line sentence in its first line.
constexpr std::array<const char*, 20> kFirstSlotLines = {
    kLines[0], kLines[1], kLines[2], kLines[3],
    "\x07" "That's the water monster\nfrom the old stories!", nullptr,
    kLines[6], kLines[7], kLines[8],
    "\x07" "With all seven, unbeatable,\nand it will serve only me!", nullptr,
    kLines[11],
    "\x07" "On its ruins I will build\nmy own city, and rule it!", nullptr,
    kLines[14], kLines[15], kLines[16], kLines[17], kLines[18], kLines[19]};

} // namespace

// The five language slots share kLines except the first, whose entries 5, 10 and 13 are null
// because their text is already in the entry before.
constexpr EventMessageTable<20> Ev0008Lines = {{kFirstSlotLines, kLines, kLines, kLines, kLines}};
// Checked at compile time on kLines, not on kFirstSlotLines, so a joined sentence there needs its
// leading \x07 put in by hand.
static_assert(EnglishInEverySlot<20>(kLines).AllCentred());

namespace {

// The square Zibex ends on: Torvy comes up from behind him, the pod hangs
// ahead of them (along heading 0x1B00) and the creature rises beyond it.
constexpr Vec3 kEnd = {kEv0008EndX, kEv0008EndY, kEv0008EndZ};
// Unit vector (sine, 0, cosine) of heading 0x1B00: 0x1B00 / 0x10000 of a turn is about 38 degrees,
// giving about 0.615 and 0.788. It must change together with that heading.
constexpr Vec3 kAhead = {0.6154f, 0.0f, 0.7882f};
// kAhead turned by a quarter in the ground plane, so the two are at right angles and distances
// along them don't mix.
constexpr Vec3 kAside = {-0.7882f, 0.0f, 0.6154f};

// Turns distances along the two axes into a world point. At(45, 16) is kEnd plus about (27.7, 16,
// 35.5).
Vec3 At(float ahead, float up, float aside = 0.0f) {
    return {kEnd.x + kAhead.x * ahead + kAside.x * aside, kEnd.y + up, kEnd.z + kAhead.z * ahead + kAside.z * aside};
}
Vec3 Plus(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// An offset, not a point: it has to be added to a place or given to Shot beside one. The minus
// signs lead back towards the heroes, so Back(140, 10) is about (-86.2, 10, -110.3).
Vec3 Back(float d, float up) { return {-kAhead.x * d, up, -kAhead.z * d}; }
Vec3 Side(float d, float up) { return {kAside.x * d, up, kAside.z * d}; }

const Vec3 kPod = At(45.0f, 36.0f), kPodSunk = At(45.0f, 16.0f);
const Vec3 kMurko = At(70.0f, 0.0f), kMurkoByPod = At(50.0f, 0.0f);
// kHandSide is built from kPodSunk and must stay defined after it, since these constants are set
// up in the order they are written. It lies 6 aside of the sunken pod and 2 below it; kReach is 8
// straight ahead of kTorvyBy and 16 up.
const Vec3 kReach = At(8.0f, 16.0f, 8.0f), kHandSide = Plus(kPodSunk, Side(6.0f, -2.0f));
const Vec3 kTorvyStart = At(-30.0f, 0.0f, 10.0f), kTorvyOn = At(-20.0f, 0.0f, 8.0f), kTorvyBy = At(0.0f, 0.0f, 8.0f);

constexpr int32_t kSoundSet = 76, kSoundSlots = 4, kMusic = 33;
constexpr int32_t kHum = 1112, kHands = 1334, kRoar = 1337, kFirstVoice = 442;
constexpr int32_t kZibexWalk = 4, kTorvyWalk = 47, kTorvyStand = 79;

// Room for eight packs and the null pair that ends the list.
TexPackTableEntry Packs[9];
Action* ZibexWalk = nullptr;
Action* TorvyWalk = nullptr;
Action* TorvyStand = nullptr;
TexList* GemTexlist = nullptr;
TexList* PodTexlist = nullptr;

Task* Zibex() { return EV_GetPlayer(0); }
// Usable only between EV_CreatePlayer in ThePodComes and EV_RemovePlayer in CleanUp.
Task* Torvy() { return EV_GetPlayer(kEv0008TorvySlot); }
TexList* ZibexTexlist() { return CharacterMainTable[Character::Zibex].texlist; }
constexpr auto Shot = EventShotAt;

// Zibex's records Z1-Z5 and Torvy's T1-T4, by the event table's numbers.
const Action* Z(int n) { return ZibexEvMotion(15 + n); }
const Action* T(int n) { return TorvyEvMotion(14 + n); }
// The pod's actions P1-P8 and the gem's G1-G3.
constexpr int kPodMotions[8] = {1, 13, 2, 5, 11, 6, 12, 8};
// n runs from 1 to 8 and is not checked. It goes through kPodMotions, so P(2) is entry 13 of the
// motion table, and the result is null while that table is not bound.
const Action* P(int n) {
    const EventMotionEntry* motions = EventActorModelSlots.hoverPodMotions;
    return motions ? motions[kPodMotions[n - 1]].action : nullptr;
}
const Action* G() { return EventActorModelSlots.purpleGem; }

void Queue(Task* t, const Action* a, TexList* list, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(t, a, list, speed, mode, blend);
}
void Zib(int n, float speed, uint8_t mode, uint8_t blend) { Queue(Zibex(), Z(n), ZibexTexlist(), speed, mode, blend); }
void Tor(int n, float speed, uint8_t mode, uint8_t blend) { Queue(Torvy(), T(n), TorvyTexlist(), speed, mode, blend); }
void Pod(int n, float speed, uint8_t mode, uint8_t blend) { Queue(EV_GetHoverPod(), P(n), PodTexlist, speed, mode, blend); }
void Place(Task* t, Vec3 at, int32_t rx, int32_t ry, int32_t rz) {
    EV_SetPosition(t, at.x, at.y, at.z);
    EV_SetAngle(t, rx, ry, rz);
}
// Voices by line: lines 4 and 5, 9 and 10, 12 and 13 share one; 443 and
// 444 both go with line 1.
int32_t VoiceOf(int line) {
    if (line <= 1) return kFirstVoice + line;
    return kFirstVoice + line + 1 - (line >= 5) - (line >= 10) - (line >= 13);
}
// Starts the voice and shows the text together. The second line of a shared voice must go through
// EV_MsgShow alone, or the voice would be started again.
void Say(int line) {
    EV_PlayVoiceAfter(VoiceOf(line));
    EV_MsgShow(Ev0008Lines.Line(static_cast<std::size_t>(line)));
}
void Face(Task* t, const char* letters) {
    EV_ClearFaceAnim(t);
    EV_SetFaceAnim(t, letters);
}
void Volume(int32_t slot, int32_t v) { SetEventSoundParamA(slot, v, 1); }
void Free(EventTaskRef& ref) { FreeTaskRef(ref); }

// An emitter of spinning grey sprites, made only while its holder is empty.
void MakeEmitter(EventTaskRef& ref, float size, float grey, int32_t period, Vec3 at) {
    // A holder that is already filled keeps its emitter, which then takes the new size, grey and
    // place. The description is tested for null before it is written; the period is set either
    // way.
    if (!ref) ref = EV_CreateSpinFxEmitter();
    if (SpriteFxParams* d = SpinFxEmitterDesc(ref)) {
        d->size = size;
        d->a = 1.0f;
        d->r = d->g = d->b = grey;
        d->position = at;
    }
    SetSpinFxEmitterPeriod(ref, period);
}

// Four x, y pairs, given edge by edge: the two left corners first, then the two right ones. A
// filled holder is only faded to the new alpha, and its points stay as they were.
void MakeBand(EventTaskRef& ref, const std::array<float, 8>& points, uint8_t alpha) {
    if (!ref) ref = EV_CreateScreenPolygon(0, points.data(), 4);
    EV_FadeScreenPolygon(ref, alpha, 6);
}

// Takes control away, loads the sounds and creates the pod, Torvy and the gem that the later steps
// work on. Control comes back only in CleanUp, so that has to follow even when the scene is cut
// short.
void ThePodComes() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    LoadSoundBank(kSoundSet);
    InitEventSoundSlots(kSoundSlots);
    EV_StopPlayer(0);
    EV_CameraPerspective(EventCurve::Cosine, 1, 12743);
    EV_CreateHoverPod(kPod.x, kPod.y, kPod.z, 0, 0xF700, 0);
    EV_Wait(3);
    EV_ClearMotionQueue(EV_GetHoverPod());
    Pod(1, 1.1f, kControlMotionLoop, 0);
    // beat 2
    MakeEmitter(Ev0008.emitterA, 4.0f, 0.9f, 4, Plus(kPod, Side(8.0f, -4.0f)));
    MakeEmitter(Ev0008.emitterB, 2.5f, 0.65f, 5, Plus(kPod, Side(-8.0f, -4.0f)));
    // beat 3
    Place(Zibex(), kEnd, 24, 0x1B00, 62);
    // Torvy is made 30 behind the square and put 20 behind it one wait later. His first heading
    // works out as 0x4000 - 0x19E0 = 0x2620.
    EV_CreatePlayer(kEv0008TorvySlot, TorvyMain, kTorvyStart.x, kTorvyStart.y, kTorvyStart.z, 0xFFF0,
                    0x4000 - 0x19E0, 84);
    EV_Wait(1);
    Place(Torvy(), kTorvyOn, 24, 0x0B00, 84);
    EV_CreateActorAt(Ev0008.gem.Into(), kTorvyOn.x, kTorvyOn.y, kTorvyOn.z, 0xFFF0, 0x19E0, 84);
    EV_Wait(1);
    EV_SetGroundFlags(Ev0008.gem, 0);
    // beat 4
    EV_MoveTurnHoverPod(kPodSunk.x, kPodSunk.y, kPodSunk.z, 0x200, 0x5000, 0x2300, 140, 1);
    Shot(EventCurve::Cosine, 0, kPod, Side(30.0f, 4.0f));
    Shot(EventCurve::Linear, 70, kPod, Side(24.0f, 2.0f));
    StartEventSound(3, kHum, 1800);
    Volume(3, 115);
    EV_Wait(70);
    // beat 6
    if (SpriteFxParams* d = SpinFxEmitterDesc(Ev0008.emitterA)) d->position = At(25.0f, 10.0f);
    // From here the camera aims at kPodSunk, 20 below kPod, where the descent started above with
    // 140 ends.
    Shot(EventCurve::Linear, 110, kPodSunk, Back(140.0f, 10.0f));
    PlayEventSoundOneShot(25, -20, 0, 0);
    EV_Wait(110);
    PlayEventSoundOneShot(25, -20, 0, 0);
    Volume(3, 80);
    EV_SetHoverPodMode(5);
    EV_Wait(5);
    EV_Wait(5);
    Shot(EventCurve::Linear, 80, kPodSunk, Back(120.0f, -10.0f));
    EV_Wait(80);
}

// Brings Torvy from 20 behind the square to level with Zibex. Both of his points lie 8 aside, so
// he walks straight along the heading.
void TorvyComesUp() {
    Shot(EventCurve::Cosine, 0, kTorvyOn, {12.0f, 8.0f, -14.0f});
    Shot(EventCurve::Linear, 80, kTorvyBy, {14.0f, 8.0f, -18.0f});
    Place(Torvy(), kTorvyOn, 24, 0x0B00, 84);
    Place(Ev0008.gem, kTorvyOn, 0, 0, 0);
    EV_Wait(1);
    Queue(Ev0008.gem, G(), GemTexlist, 1.0f, kControlMotionLoop, 1);
    Tor(1, 1.0f, kControlMotionLoop, 1);
    EV_MoveToPointEx(Torvy(), kTorvyBy.x, kTorvyBy.y, kTorvyBy.z, 0.4f, 0.06f);
    EV_Wait(1);
    // Zero offsets keep the gem on Torvy himself. The tie holds until TheGemIsTaken clears it, so
    // nothing between may move the gem on its own.
    EV_SetMoveObjFollow(Ev0008.gem, 0.0f, 0.0f, 0.0f, -1, Torvy());
    // beat 10
    Zib(1, 0.5f, kControlMotionLoop, 8);
    Face(Zibex(), "CCCCCDCCCDE");
    Say(0);
    // Z2 goes in without the loop mode and a looping Z1 is queued right behind it, so Zibex has an
    // action to fall back to. The same pairing is used for the pod's P4, P7 and P5 later on.
    Zib(2, 0.5f, 0, 4);
    Zib(1, 0.5f, kControlMotionLoop, 8);
    EV_Wait(20);
    // beat 12
    EV_ClearFaceAnim(Zibex());
    EV_ClearMotionQueue(EV_GetHoverPod());
    EV_MsgClose();
    Free(Ev0008.emitterA);
    Free(Ev0008.emitterB);
    Shot(EventCurve::Cosine, 0, kPodSunk, Back(20.0f, 14.0f));
    Shot(EventCurve::Cosine, 20, kPodSunk, Back(16.0f, 12.0f));
    EV_Wait(25);
}

// Starts the grab: two hands leave the pod's side, and only hand1 goes all the way to kReach. Both
// are left standing where TheGemGoesUp picks them up.
void TheHandsTakeIt() {
    Shot(EventCurve::Linear, 3, kPodSunk, Back(12.0f, 10.0f));
    // The two bands leave a slanted slit between them, from 130 to 230 at the left edge and from
    // 80 to 280 at the right.
    MakeBand(Ev0008.band1, {0, 0, 0, 130, 640, 0, 640, 80}, 117);
    MakeBand(Ev0008.band2, {0, 230, 0, 480, 640, 280, 640, 480}, 128);
    Say(1);
    PlayEventSoundOneShot(1333, 128, 0, 0);
    EV_Wait(10);
    Shot(EventCurve::Linear, 2, kPodSunk, Back(10.0f, 9.0f));
    EV_Wait(2);
    Shot(EventCurve::Linear, 10, kTorvyBy, {10.0f, 8.0f, -14.0f});
    EV_FadeScreenPolygon(Ev0008.band1, 0, 16);
    EV_FadeScreenPolygon(Ev0008.band2, 0, 16);
    EV_Wait(14);
    // beat 16
    Free(Ev0008.band1);
    Free(Ev0008.band2);
    SetMusic(kMusic);
    StartEventSound(1, kHands, 1800);
    Volume(1, 110);
    SetEventSoundParamB(1, 20, 1);
    const Vec3 side = kHandSide;
    // The hands are made exactly where their moves below begin, hand2 4 lower than hand1, so
    // neither jumps when it sets off.
    if (!Ev0008.hand1) Ev0008.hand1 = EV_CreateGrabHand(side.x, side.y, side.z, 0, 0, 0xA000);
    if (!Ev0008.hand2) Ev0008.hand2 = EV_CreateGrabHand(side.x, side.y - 4.0f, side.z, 0, 0, 0x2000);
    EV_SetGrabHandParams(Ev0008.hand1, 0x1200, 0x1200);
    EV_SetGrabHandParams(Ev0008.hand2, 0x1200, 0x1200);
    Zib(1, 0.4f, kControlMotionLoop, 4);
    Shot(EventCurve::Linear, 0, kPodSunk, {8.0f, -14.0f, -8.0f});
    Shot(EventCurve::Linear, 20, kPodSunk, {10.0f, -12.0f, -12.0f});
    EV_SetMoveObj(Ev0008.hand1, side.x, side.y, side.z, kReach.x, kReach.y, kReach.z, 25);
    EV_SetMoveObj(Ev0008.hand2, side.x, side.y - 4.0f, side.z, side.x, side.y, side.z, 25);
    // Switches hand1 between modes 1 and 2 eight times while it travels. The waits add up to 7 * 3
    // + 1 = 22, and with the 22 after the loop to 44, more than the 25 given to the moves.
    for (int i = 0; i < 8; ++i) {
        EV_SetTaskModeIfIdle(Ev0008.hand1, static_cast<uint8_t>(1 + i % 2));
        EV_Wait(i < 7 ? 3 : 1);
    }
    EV_Wait(22);
}

// A third hand comes down where Torvy stands and carries off the gem. It is the gem's holder only
// until TheGemGoesUp ties the gem to hand1.
void TheGemIsTaken() {
    const Vec3 over = At(0.0f, 14.0f, 8.0f);
    if (!Ev0008.hand3) Ev0008.hand3 = EV_CreateGrabHand(over.x, over.y, over.z, 0x1300, 0x5000, 0xF000);
    EV_CameraMoveA(EventCurve::Linear, 0, over.x, over.y, over.z);
    EV_CameraMoveB(EventCurve::Linear, 0, 0x1300, 0x5000, 0xF000);
    // Goes from 14 to 4 above the ground at Torvy's place. The move further down starts from that
    // same lower point, so the two heights must be changed together.
    EV_SetMoveObj(Ev0008.hand3, over.x, over.y, over.z, over.x, over.y - 10.0f, over.z, 7);
    Volume(1, 100);
    SetEventSoundParamB(1, -20, 1);
    SetEventSoundParamC(1, -1214, 1);
    // beat 19
    Shot(EventCurve::Linear, 0, kPodSunk, Back(70.0f, -4.0f));
    Shot(EventCurve::Linear, 20, kPodSunk, Back(60.0f, -2.0f));
    EV_SetTaskModeIfIdle(Ev0008.hand1, 1);
    EV_Wait(3);
    EV_SetTaskModeIfIdle(Ev0008.hand1, 2);
    EV_Wait(3);
    PlayEventSoundOneShot(1335, 118, 0, 0);
    StartRumbleTimed(0, 2);
    Zib(3, 0.5f, kControlMotionLoop, 1);
    Tor(2, 1.2f, 0, 1);
    Tor(3, 1.2f, 0, 1);
    Tor(4, 1.2f, kControlMotionLoop, 1);
    Shot(EventCurve::Linear, 15, kPodSunk, Back(55.0f, 0.0f));
    Volume(1, 95);
    SetEventSoundParamB(1, -20, 1);
    SetEventSoundParamC(1, 1214, 1);
    EV_Wait(1);
    // The wait of 1 keeps the two settings of this parameter apart: 1214 is given first, then
    // -1214 spread over 110.
    SetEventSoundParamC(1, -1214, 110);
    // beat 20
    Zib(4, 0.4f, 0, 4);
    Zib(1, 0.4f, kControlMotionLoop, 4);
    for (uint8_t mode : {1, 2, 1, 2, 1, 1, 2}) {
        EV_SetTaskModeIfIdle(Ev0008.hand1, mode);
        EV_Wait(2);
    }
    EV_Wait(14);
    // beat 21
    Shot(EventCurve::Linear, 20, kPodSunk, Back(50.0f, 2.0f));
    EV_PlayVoiceAfter(kFirstVoice + 2);
    Zib(1, 0.4f, kControlMotionLoop, 4);
    // The gem's tie to Torvy has to go before it can follow the hand; otherwise it would stay with
    // him.
    EV_ClearMoveObj(Ev0008.gem);
    EV_ClearMotionQueue(Ev0008.gem);
    Queue(Ev0008.gem, G(), GemTexlist, 1.0f, kControlMotionLoop, 1);
    const Vec3 hand1 = kReach;
    EV_SetMoveObj(Ev0008.hand3, over.x, over.y - 10.0f, over.z, hand1.x, hand1.y - 8.0f, hand1.z, 40);
    EV_SetMoveObjFollow(Ev0008.gem, -3.94f, 2.91f, -3.92f, 50, Ev0008.hand3);
    EV_WaitVoiceEnd();
    // Matches the 40 of the hand's move, so the hand arrives even if the voice is short.
    EV_Wait(40);
}

// Hands the gem over from hand3 to hand1, draws it to the pod, then sets it on the ground for the
// feeding. Hand1 and hand2 go back over the paths they came by, and the wait of 50 covers both
// their 45 and the gem's 50.
void TheGemGoesUp() {
    EV_ClearMoveObj(Ev0008.gem);
    const Vec3 side = kHandSide;
    EV_SetMoveObj(Ev0008.hand1, kReach.x, kReach.y, kReach.z, side.x, side.y, side.z, 45);
    EV_SetMoveObj(Ev0008.hand2, side.x, side.y, side.z, side.x, side.y - 4.0f, side.z, 45);
    EV_SetMoveObjFollow(Ev0008.gem, -7.35f, 17.5f, -0.1f, 50, Ev0008.hand1);
    Shot(EventCurve::Linear, 30, kPodSunk, Back(45.0f, 4.0f));
    EV_Wait(50);
    // beat 23
    EV_ClearMoveObj(Ev0008.gem);
    EV_MsgClose();
    // Freed only after the gem's tie was cleared just above, as the gem was following hand1.
    Free(Ev0008.hand1);
    Free(Ev0008.hand2);
    // Sinks hand3 by 29 from the pod. The pod hangs 16 above the ground, so the hand ends 13 below
    // it, making half a turn (0x5000 to 0xD000) on the way. The waits up to its release come to
    // 137, past the 120 of the move.
    const Vec3 low = Plus(kPodSunk, {0.0f, -29.0f, 0.0f});
    EV_SetMoveObjRot(Ev0008.hand3, kPodSunk.x, kPodSunk.y, kPodSunk.z, low.x, low.y, low.z, 0, 0x5000, 0x8000, 0,
                     0xD000, 0x8000, 120);
    Pod(2, 1.1f, kControlMotionLoop, 0);
    EV_SetAngle(Zibex(), 24, 0x3400, 62);
    EV_MoveTurnHoverPod(kPodSunk.x, kPodSunk.y, kPodSunk.z, -0x200, -0x8000, -0x2300, 1, 1);
    Shot(EventCurve::Linear, 0, kPodSunk, Side(30.0f, -6.0f));
    Volume(1, 70);
    SetEventSoundParamB(1, -20, 1);
    SetEventSoundParamC(1, -1440, 1);
    EV_Wait(5);
    EV_SetHoverPodMode(5);
    EV_Wait(2);
    // beat 24
    Queue(Ev0008.gem, G(), GemTexlist, 1.08f, kControlMotionLoop, 0);
    const Vec3 ground = Plus(kPodSunk, Side(-6.0f, 0.0f));
    // Ground height comes from kEnd, only x and z from the pod. TheCreatureIsFed reads the gem's
    // position from here as the start of its flight.
    Place(Ev0008.gem, {ground.x, kEnd.y, ground.z}, 0, 0, 0);
    Shot(EventCurve::Cosine, 100, kPodSunk, Side(40.0f, 0.0f));
    EV_Wait(30);
    PlayEventSoundOneShot(1336, 128, 0, 0);
    EV_Wait(100);
    // beat 25
    Free(Ev0008.hand3);
    Zib(1, 0.8f, kControlMotionLoop, 8);
    StopEventSound(1);
    Shot(EventCurve::Linear, 0, kPodSunk, Back(18.0f, 4.0f));
    Shot(EventCurve::Cosine, 90, kPodSunk, Back(14.0f, 3.0f));
    Say(2);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_Wait(20);
}

// Brings up the first form of the creature 70 ahead, then moves it to 50 ahead, just 5 beyond the
// pod, where the feeding takes place.
void TheCreatureRises() {
    EV_CreateMurko0(kMurko.x, kMurko.y, kMurko.z, 0, 0x800, 0, 80);
    EV_Wait(1);
    EV_SpinMurko0();
    EV_MoveMurko0Spin(kMurko.x, kMurko.y + 4.0f, kMurko.z, 60);
    Shot(EventCurve::Linear, 0, kMurko, Back(110.0f, 14.0f));
    Say(3);
    Shot(EventCurve::Cosine, 50, kMurko, Back(100.0f, 12.0f));
    EV_Wait(50);
    // beat 27
    EV_MsgClose();
    EV_MoveMurko0Spin(kMurkoByPod.x, kMurkoByPod.y + 4.0f, kMurkoByPod.z, 90);
    Shot(EventCurve::Linear, 0, kMurkoByPod, {0.0f, 90.0f, -40.0f});
    Shot(EventCurve::Linear, 70, kMurkoByPod, {0.0f, 80.0f, -50.0f});
    EV_Wait(70);
    // beat 28
    EV_MsgClose();
    Shot(EventCurve::Linear, 0, kMurkoByPod, Side(30.0f, 4.0f));
    Shot(EventCurve::Cosine, 110, kMurkoByPod, Side(40.0f, 10.0f));
    EV_ShrinkMurko0();
    EV_Wait(120);
    // beat 29
    Shot(EventCurve::Linear, 0, At(0.0f, 8.0f, 4.0f), {14.0f, 4.0f, 14.0f});
    Shot(EventCurve::Cosine, 12, At(0.0f, 8.0f, 4.0f), {12.0f, 4.0f, 12.0f});
    Say(4);
    EV_Wait(30);
    EV_MsgShow(Ev0008Lines.Line(5));
    EV_Wait(40);
}

// Sends the gem into the creature and exchanges the first form for the second behind a screen
// fade. Everything here is placed around kMurkoByPod, so the creature must have finished its move
// there.
void TheCreatureIsFed() {
    EV_MsgClose();
    Shot(EventCurve::Linear, 0, kMurkoByPod, Side(-60.0f, 10.0f));
    Shot(EventCurve::Cosine, 80, kMurkoByPod, Side(-50.0f, 14.0f));
    Pod(3, 1.0f, 0, 8);
    Task* gem = Ev0008.gem;
    // Starts from the gem's present place. Without a gem or its work the start falls back to the
    // creature's own spot.
    const Vec3 from = gem && gem->work ? gem->work->position : kMurkoByPod;
    const Vec3 mouth = Plus(kMurkoByPod, {0.0f, 12.0f, 0.0f});
    EV_SetMoveObjRot(gem, from.x, from.y, from.z, mouth.x, mouth.y, mouth.z, 0, 0, 0, 0, 0x4000, 0x3000, 55);
    EV_Wait(50);
    // beat 31
    EV_CreateMurkoBitEmitter(mouth.x, mouth.y, mouth.z, 3, 10, std::bit_cast<int32_t>(0.4f),
                             std::bit_cast<int32_t>(2.0f), static_cast<int32_t>(0xFFFF64FFu), 0x00FF1EFF);
    // With the 50 before it this makes 58, so the gem is freed just after its flight of 55 is
    // over.
    EV_Wait(8);
    Free(Ev0008.gem);
    EV_GrowMurko0();
    PlayEventSoundOneShot(1338, 128, 0, 0);
    if (!Ev0008.fade) Ev0008.fade = EV_CreateScreenFade(0.04f, 0.04f, 1.0f, 0.85f, 1.0f);
    EV_Wait(20);
    // beat 32
    EV_FreeMurko0();
    // The second form takes the exact place, heading 0x800 and last argument 80 of the first, so
    // the exchange under the fade does not shift it.
    EV_CreateMurko1(kMurkoByPod.x, kMurkoByPod.y, kMurkoByPod.z, 0, 0x800, 0, 80);
    EV_Wait(1);
    EV_SpinMurko1();
    EV_Wait(1);
    EV_Murko1State2();
    EV_Wait(1);
    EV_SetMurko1Param(0.3f);
    Shot(EventCurve::Linear, 0, kMurkoByPod, Back(40.0f, -8.0f));
    Shot(EventCurve::Cosine, 100, kMurkoByPod, Back(50.0f, -4.0f));
    StartEventSound(2, kRoar, 1800);
    Volume(2, -25);
    EV_Wait(30);
    // beat 33
    EV_FreeMurkoBitEmitter();
    // A negative step takes the fade back down: 1.0 at 0.02 a step needs 50 steps, which the wait
    // of 110 leaves room for before the fade is freed.
    if (Ev0008.fade) EV_SetScreenFadeStep(Ev0008.fade, -0.02f);
    EV_Wait(110);
    Free(Ev0008.fade);
}

// Graxol's speech, paced mainly by the voices: the camera and pod actions change between lines,
// while the pod turns on the spot at kPodSunk.
void GraxolBoasts() {
    Pod(4, 1.0f, 0, 8);
    Pod(5, 1.2f, kControlMotionLoop, 8);
    Shot(EventCurve::Linear, 0, kPodSunk, Back(20.0f, 2.0f));
    Say(6);
    Shot(EventCurve::Cosine, 40, kPodSunk, Back(20.0f, 6.0f));
    EV_WaitVoiceEnd();
    EV_MsgClose();
    // beat 35
    EV_MoveTurnHoverPod(kPodSunk.x, kPodSunk.y, kPodSunk.z, 0, 0x4300, 0, 80, 1);
    EV_Wait(2);
    Shot(EventCurve::Linear, 0, kPodSunk, Back(160.0f, 20.0f));
    Shot(EventCurve::Linear, 160, kPodSunk, Back(140.0f, 16.0f));
    EV_PlayVoiceAfter(VoiceOf(7));
    Pod(5, 0.75f, kControlMotionLoop, 0);
    EV_MsgShow(Ev0008Lines.Line(7));
    EV_Wait(80);
    EV_SetHoverPodMode(5);
    EV_Wait(2);
    // beat 36
    Shot(EventCurve::Linear, 0, kPodSunk, {0.0f, 60.0f, -30.0f});
    Shot(EventCurve::Cosine, 120, kPodSunk, {0.0f, 50.0f, -40.0f});
    Say(8);
    EV_WaitVoiceEnd();
    // beat 37
    Shot(EventCurve::Linear, 0, kMurkoByPod, Side(20.0f, 2.0f));
    Shot(EventCurve::Cosine, 180, kMurkoByPod, Side(26.0f, 6.0f));
    Say(9);
    EV_Wait(60);
    // The second half of voice 451, so no new voice is started. The fixed waits before and after
    // hold the scene for at least 90 even if the voice ends sooner.
    EV_MsgShow(Ev0008Lines.Line(10));
    EV_Wait(30);
    EV_WaitVoiceEnd();
    // beat 38
    EV_PlayVoiceAfter(VoiceOf(11));
    EV_SetHoverPodMode(5);
    EV_Wait(2);
    Pod(6, 1.0f, kControlMotionLoop, 0);
    EV_MsgShow(Ev0008Lines.Line(11));
    EV_WaitVoiceEnd();
    // beat 39
    Shot(EventCurve::Linear, 0, kPodSunk, {0.0f, 40.0f, -20.0f});
    Shot(EventCurve::Cosine, 100, kPodSunk, {0.0f, 34.0f, -26.0f});
    Say(12);
    EV_Wait(130);
    EV_MsgShow(Ev0008Lines.Line(13));
    EV_Wait(20);
    Pod(7, 0.9f, 0, 8);
    Pod(5, 1.0f, kControlMotionLoop, 8);
    EV_WaitVoiceEnd();
    Pod(6, 1.3f, kControlMotionLoop, 0);
}

// Takes the pod and the creature out of the scene behind a second fade, which can be made because
// TheCreatureIsFed freed the first one.
void TheyVanish() {
    Shot(EventCurve::Linear, 0, kPodSunk, Back(30.0f, -10.0f));
    EV_CameraMoveB(EventCurve::Cosine, 80, 0, 0x1000, 0);
    Say(14);
    EV_Wait(30);
    EV_TurnHoverPod(0, -0x2000, 0, 60, 0);
    EV_Wait(3);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(3);
    // P6 was left looping by GraxolBoasts; the queue is emptied so that P8 doesn't have to wait
    // behind it.
    EV_ClearMotionQueue(EV_GetHoverPod());
    Pod(8, 1.0f, 0, 0);
    EV_Wait(8);
    // beat 41
    Shot(EventCurve::Linear, 0, kPodSunk, {0.0f, 30.0f, -10.0f});
    Shot(EventCurve::Linear, 30, kPodSunk, {0.0f, 26.0f, -14.0f});
    EV_Wait(30);
    Pod(6, 1.3f, kControlMotionLoop, 0);
    const Vec3 level = At(-20.0f, 8.0f);
    EV_CameraMoveA(EventCurve::Cosine, 30, level.x, level.y, level.z);
    // The parameters are 32-bit integers, so floats are passed as their raw bits: 2.5f goes in as
    // 0x40200000. An ordinary cast would give 2 instead.
    EV_CreateMurkoBitEmitter(kPodSunk.x, kPodSunk.y, kPodSunk.z, 4, 6, std::bit_cast<int32_t>(0.8f),
                             std::bit_cast<int32_t>(2.5f), static_cast<int32_t>(0xFFFFFF96u),
                             static_cast<int32_t>(0x00FFFFD2u));
    Zib(5, 0.7f, 0, 0);
    Zib(1, 0.9f, kControlMotionLoop, 0);
    if (!Ev0008.fade) Ev0008.fade = EV_CreateScreenFade(0.1f, 0.05f, 1.0f, 1.0f, 0.9f);
    EV_Wait(5);
    PlayEventSoundOneShot(1339, 120, 0, 0);
    EV_Wait(30);
    EV_FreeMurkoBitEmitter();
    // beat 42
    Shot(EventCurve::Cosine, 80, kPodSunk, Back(60.0f, 4.0f));
    EV_Wait(20);
    // Pod and creature go 55 after the fade was made, and only then does it start to clear; turned
    // round, they would be seen popping out.
    EV_FreeHoverPod();
    EV_FreeMurko1();
    if (Ev0008.fade) EV_SetScreenFadeStep(Ev0008.fade, -0.04f);
    EV_Wait(50);
    Free(Ev0008.fade);
    EV_Wait(10);
    StopEventSound(2);
}

// The two heroes walk off and talk. Each has 30 to go at the same speed, Torvy 8 aside, so they
// stay side by side; both moves are waited for before the walk actions are replaced.
void TheySetOff() {
    Shot(EventCurve::Linear, 0, kEnd, {0.0f, 60.0f, -30.0f});
    Place(Torvy(), At(0.0f, 0.0f, 8.0f), 0, 0x4600, 0);
    Shot(EventCurve::Cosine, 110, kEnd, {0.0f, 40.0f, -40.0f});
    Queue(Zibex(), ZibexWalk, ZibexTexlist(), 1.0f, kControlMotionLoop, 1);
    Queue(Torvy(), TorvyWalk, TorvyTexlist(), 1.0f, kControlMotionLoop, 1);
    const Vec3 z = At(30.0f, 0.0f), t = At(30.0f, 0.0f, 8.0f);
    EV_MoveToPointEx(Zibex(), z.x, z.y, z.z, 1.0f, 0.1f);
    EV_MoveToPointEx(Torvy(), t.x, t.y, t.z, 1.0f, 0.1f);
    EV_WaitMoveEnd(Zibex());
    EV_WaitMoveEnd(Torvy());
    // beat 44
    Zib(1, 0.5f, kControlMotionLoop, 4);
    Queue(Torvy(), TorvyStand, TorvyTexlist(), 1.0f, kControlMotionLoop, 1);
    EV_Wait(20);
    EV_SetAngle(Zibex(), 0, 0x2900, 0);
    EV_SetAngle(Torvy(), 0, 0xFD00, 0);
    // beat 45
    Shot(EventCurve::Linear, 0, At(30.0f, 8.0f, 4.0f), Side(-20.0f, 2.0f));
    Face(Torvy(), "CDECCDCCCDE0");
    Say(15);
    EV_Wait(10);
    Shot(EventCurve::Cosine, 80, At(30.0f, 8.0f, 4.0f), Side(-16.0f, 4.0f));
    Face(Torvy(), "CDDDCDCCCDE");
    Say(16);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    // beat 46
    Face(Zibex(), "CCCCCDCCCDE0");
    Say(17);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    // beat 47
    EV_SetAngle(Zibex(), 0, 0x1900, 0);
    Shot(EventCurve::Linear, 0, At(30.0f, 8.0f, 4.0f), Back(24.0f, 6.0f));
    EV_CameraMoveB(EventCurve::Cosine, 140, 0x0400, 0x1900, 0);
    Face(Torvy(), "CDDDCBCCCDE0");
    Say(18);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    Face(Torvy(), "DEDDCDCCCDE0");
    Say(19);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Torvy());
    EV_Wait(40);
    EV_ClearMoveObjAll();
}

// Has to work from any point of the scene, since a skip can come during any step. It also puts
// Zibex back on kEnd, although a full run leaves him 30 further ahead, so both ways end alike.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    StopEventSound(2);
    FreeEventSoundSlots();
    EV_StopPlayer(0);
    EV_ClearMoveObjAll();
    EV_RemovePlayer(kEv0008TorvySlot);
    EV_FreeHoverPod();
    Free(Ev0008.gem);
    EV_FreeMurko0();
    EV_FreeMurko1();
    EV_FreeMurkoBitEmitter();
    Free(Ev0008.fade);
    EV_StopVoice();
    EV_SetPosition(Zibex(), kEv0008EndX, kEv0008EndY, kEv0008EndZ);
    EV_SetAngle(Zibex(), 0, kEv0008EndRotationY, 0);
    // After a full run these seven are already freed by the steps that used them; after a skip
    // some may still be alive.
    for (EventTaskRef* ref : {&Ev0008.hand1, &Ev0008.hand2, &Ev0008.hand3, &Ev0008.emitterA, &Ev0008.emitterB,
                              &Ev0008.band1, &Ev0008.band2})
        Free(*ref);
}

} // namespace

// Play runs the whole scene in this one call and CleanUp ends it; other modes do nothing. The
// steps can't be reordered, as each one uses tasks and positions left by earlier ones.
void Ev0008Main(int32_t mode) {
    if (mode == EventMode::Play) {
        // The gem's holder is emptied by the clean-up; the actor call frees
        // what it would still hold.
        Ev0008.fade = nullptr;
        // The steps create only into empty holders, so a reference left from an earlier run would
        // be reused in place of a new task.
        for (EventTaskRef* ref : {&Ev0008.emitterA, &Ev0008.emitterB, &Ev0008.hand1, &Ev0008.hand2, &Ev0008.hand3,
                                  &Ev0008.band1, &Ev0008.band2})
            *ref = nullptr;
        ThePodComes();
        TorvyComesUp();
        TheHandsTakeIt();
        TheGemIsTaken();
        TheGemGoesUp();
        TheCreatureRises();
        TheCreatureIsFed();
        GraxolBoasts();
        TheyVanish();
        TheySetOff();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// Packs is still all null here; BindEv0008 fills it later.
const EventHeader Ev0008Header = {Ev0008Main, Packs};

// Looks up what the scene draws with. It starts again from index 0, so a second call overwrites
// the first.
void BindEv0008() {
    GemTexlist = ProgramTexlist("GEM_PURPLE");
    PodTexlist = ProgramTexlist("EV_GRAXMOBLE0");
    // The scene's eight packs, the creature's bound with the libraries.
    int n = 0;
    if (const TexPackTableEntry* bound = FindBoundEventTexPacks(0x008)) {
        // Stops at an entry with both fields null or after eight, so the closing pair lands at
        // index 8 at the latest, the last of the nine. With no bound table n stays 0 and the list
        // is empty.
        for (; (bound[n].packName != nullptr || bound[n].list != nullptr) && n < 8; ++n) Packs[n] = bound[n];
    }
    Packs[n] = {nullptr, nullptr};
    const bool loaded = AreDataModulesLoaded();
    // The three actions stay null while the data modules are not loaded, and then this has to be
    // called again once they are.
    ZibexWalk = loaded ? BoundExport<Action>(DataModule::Chr, "___ZIBEX_ACTIONS", kZibexWalk) : nullptr;
    TorvyWalk = loaded ? BoundExport<Action>(DataModule::Chr, "___FENNO_ACTIONS", kTorvyWalk) : nullptr;
    TorvyStand = loaded ? BoundExport<Action>(DataModule::Chr, "___FENNO_ACTIONS", kTorvyStand) : nullptr;
}

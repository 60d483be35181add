// The police surround the water creature in the plaza of its first fight.
#include "events/scripts/zibex/ev002B.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "characters/frame/character_frame.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/sound_sets.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"

// Plays a scene in three acts: officers ring a creature and shoot at it without effect, they
// retreat from the boss that takes its place, and Zibex jumps down to face that boss. BindEv002B
// prepares the packs, retreat paths and held actions beforehand. Ev002BMain then runs the beats
// one after another, and later beats rely on the tasks and positions earlier ones leave. Officers
// and bullets are made in SetUp, are reached through Ev002B and are freed in stages as the beats
// are done with them. CleanUp is a separate call that releases what may be left.
Ev002BWork Ev002B;

// The \x07 is a literal by itself so that the escape cannot take in a hex digit after it, as it
// would the A of "All units". The voices skip 406, so they are given by number at each call and
// not worked out from the line.
constexpr EventMessageTable<6> Ev002BLines = EnglishInEverySlot<6>({
    "\x07" "You're surrounded\non every side!",       // 0 an officer, voice 404
    "\x07" "Give yourself up, creature!",            // 1 an officer, voice 405
    "\x07" "All units, take aim... fire!",           // 2 the commander, voice 407
    "\x07" "It's no use!\nOur bullets can't hurt it!", // 3 an officer, voice 408
    "\x07" "Everyone fall back! Withdraw!",          // 4 the commander, voice 409
    "\x07" "Now this is going to be fun!",           // 5 Zibex, voice 410
});
static_assert(Ev002BLines.AllCentred());

namespace {

constexpr uint8_t kJump = 4;

// He runs off the ledge toward the plaza jumping in steps 7 to 9, lets
// the stick go, jumps once more in steps 24 and 25 and nudges it at the end.
constexpr std::array<PadInputRecord, 60> JumpDownSteps() {
    // The steps named above count from 1 and the array from 0: steps 7 to 9 are r[6] to r[8].
    // Records not set below, such as r[11] to r[22], keep their zeroed start and let the pad rest.
    std::array<PadInputRecord, 60> r{};
    r[0] = PadStep(0, 0xCB00, 1);
    constexpr uint16_t kRun[5] = {0xB200, 0xAB00, 0xAB00, 0xAC00, 0xAC00};
    constexpr uint8_t kRunStrength[5] = {228, 233, 236, 238, 238};
    for (int i = 0; i < 5; ++i) r[static_cast<size_t>(1 + i)] = PadStep(0, kRun[i], kRunStrength[i]);
    r[6] = PadStep(kJump, 0xAD00, 234);
    r[7] = PadStep(kJump, 0xAE00, 238);
    r[8] = PadStep(kJump, 0xB300, 241);
    r[9] = PadStep(0, 0xBD00, 239);
    r[10] = PadStep(0, 0xBE00, 20);
    r[23] = PadStep(kJump, 0, 0);
    r[24] = PadStep(kJump, 0, 0);
    constexpr uint16_t kNudge[5] = {0x0F00, 0x4500, 0x3B00, 0x3400, 0x3600};
    constexpr uint8_t kNudgeStrength[5] = {0, 14, 31, 48, 30};
    // Fills r[54] to r[58], which leaves r[59] zeroed, so the input ends with the stick let go.
    for (int i = 0; i < 5; ++i) r[static_cast<size_t>(54 + i)] = PadStep(0, kNudge[i], kNudgeStrength[i]);
    return r;
}
constexpr auto kJumpDownSteps = JumpDownSteps();

} // namespace

// Holds a pointer to the steps, not a copy, which is why they are a constant at namespace scope
// that lasts as long as the program.
const PadInputList Ev002BZibexJumpsDown = {kJumpDownSteps.data(), static_cast<uint32_t>(kJumpDownSteps.size())};

namespace {

constexpr Vec3 kLanding = {kEv002BLandingX, kEv002BLandingY, kEv002BLandingZ};
constexpr Vec3 kOfficersPoint = {kEv002BOfficersPointX, kEv002BOfficersPointY, kEv002BOfficersPointZ};
constexpr Vec3 kEnd = {kEv002BEndX, kEv002BEndY, kEv002BEndZ};
constexpr Vec3 kZibexAside = {411.71f, 1.14f, 398.55f};
constexpr Vec3 kZibexInPlaza = {268.0f, 0.0f, 377.0f};
// The creature: made high over the far side, it drops to a point over it
// and comes down onto a perch on the far side.
constexpr Vec3 kCreatureMade = {268.0f, 620.0f, 200.0f};
// 280 over the perch. The camera of the arrival takes its height from this difference, so moving
// either point moves that shot too.
constexpr Vec3 kCreatureHigh = {268.0f, 339.0f, 215.0f};
constexpr Vec3 kPerch = {268.0f, 59.0f, 222.0f};
constexpr Vec3 kBulletsMade = {268.0f, 11.7f, 300.0f};
constexpr Vec3 kBulletsFall = {268.0f, 2.51f, 304.0f};
// The ledge behind the officers' line Zibex turns up on, 50 over the plaza.
constexpr Vec3 kLedge = {281.0f, 50.0f, 432.0f};
constexpr int32_t kLedgeRotationY = 0x83BB;

// The officers stand in an arc about the landing spot at the line's height,
// each at a heading from it; some slide in toward it in act 1, officer 3
// onto the officers' point.
constexpr float kLineY = kEv002BOfficersPointY;
// The officers are made on the wider arc and drawn in to the narrower one during the set-up.
constexpr float kArc = 95.0f, kFirstArc = 115.0f;
constexpr Vec3 kRingMiddle = {275.0f, 20.0f, 360.0f};
// One officer's place, given relative to the landing spot so that the whole line moves with it.
struct OfficerSpot {
    int32_t heading; // from the landing spot
    float slide;     // how far in act 1 slides him toward it
    int32_t turn;    // his own turn off facing it
};
// Headings count 65536 to a turn: 5461 is 30 degrees and -8738 is -48. Officer 1 is the first
// entry. Officer 3 has no slide here because he is sent to the officers' point instead.
constexpr OfficerSpot kSpots[kEv002BOfficers] = {
    {-8738, 15.0f, 0x0300}, {-5825, 0.0f, -0x0200}, {2185, 0.0f, 0x0100}, {-2185, 0.0f, -0x0100},
    {5461, 0.0f, 0x0200}, {8374, 20.0f, -0x0300}, {11287, 15.0f, 0x0400},
};

// Officer actions P1-P11 and their motions' frames; bullet actions B1, B2.
enum Officer : int32_t { P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, kOfficerActions };
// Indexed by the Officer values, so a new action needs its frames at the same place in this list.
constexpr uint32_t kOfficerFrames[kOfficerActions] = {21, 21, 20, 30, 8, 12, 21, 21, 36, 41, 21};
enum BulletAction : int32_t { B1, B2 };
constexpr uint32_t kBulletFrames = 120;

constexpr int32_t kZibexStands = 123; // entry 123 of his action table
constexpr uint8_t kOnce = 0, kLoop = kControlMotionLoop;
constexpr int32_t kSoundSet = 73, kMusic = 37;
constexpr int32_t kRun = 1339, kMurmur = 1340, kShot = 1341, kLand = 1342, kStance = 1343, kBulletsDrop = 1344;
// The four slides use kRunKeys up to kRunKeys + 3, and kMurmurKey is the next number. A fifth run
// key would share the murmur's, and stopping the murmur would then reach that run too.
constexpr uintptr_t kRunKeys = 0xCB80001, kMurmurKey = 0xCB80005;
// The volley fills slots 0 to 7. The loops that delete the flashes stop at this count, so a flash
// in a higher slot needs it raised.
constexpr int32_t kFlashes = 8;
constexpr float kFlashSize = 0.18f;

// Retreat paths of 13, 13, 15 and 11 points, walked by officers 2, 4, 6
// and 7 from where they stand, away from the plaza.
constexpr int kPaths = 4;
// No entry may exceed 15, the room each path has in PathPoints.
constexpr int kPathPoints[kPaths] = {13, 13, 15, 11};
// These are indices from 0, while the helpers count officers from 1: entry 5 is officer 6.
constexpr int kPathOfficer[kPaths] = {1, 3, 5, 6};
constexpr float kPathStep = 5.0f;
// A path of world points an officer walks, standing on its first.
using EventPath = ActorPath;

TexPackTableEntry Packs[4];
TexList PoliceTexlist, BulletTexlist;
// Stays null until the first bind, which BindEv002B takes as the sign that the models are still to
// be built.
std::array<Action*, kOfficerActions> OfficerActions{};
std::array<Action*, 2> BulletActions{};
std::array<std::array<ActorPathPoint, 15>, kPaths> PathPoints{};
std::array<EventPath, kPaths> Paths{};

Task* Zibex() { return EV_GetPlayer(0); }
TexList* ZibexList() { return CharacterMainTable[Character::Zibex].texlist; }
// Officer n sits at index n - 1, so n runs from 1 to kEv002BOfficers; 0 would read before the
// array.
Task* Off(int n) { return Ev002B.officers[n - 1]; }
Task* Bullet(int n) { return Ev002B.bullets[n - 1]; }
// The result is a mark to start and stop sounds by and is not to be read through.
const void* Owner(uintptr_t key) { return reinterpret_cast<const void*>(key); } // NOLINT: sounds keyed by number

// The height is given outright and is not added to that of the starting point.
Vec3 Along(int32_t heading, Vec3 from, float distance, float y) {
    const Vec3 d = Heading(heading).Direction();
    return {from.x + distance * d.x, y, from.z + distance * d.z};
}
Vec3 Place(int n) { return Along(kSpots[n - 1].heading, kLanding, kArc, kLineY); }
// The distance left after the slide: officer 6 ends 95 - 20 = 75 from the landing spot. With a
// slide of 0 this is the same as Place.
Vec3 Slid(int n) { return Along(kSpots[n - 1].heading, kLanding, kArc - kSpots[n - 1].slide, kLineY); }
// Gives the fallback when the task or its work is gone, so the moves and turns worked out from it
// still have a point to use.
Vec3 At(Task* t, Vec3 otherwise) { return t && t->work ? t->work->position : otherwise; }
int32_t HeadingToward(Vec3 from, Vec3 to) { return Heading::FromDirection(to.x - from.x, to.z - from.z).Units(); }

void Queue(int n, Officer a, float speed, uint8_t mode, uint8_t blend) {
    EV_QueueAction(Off(n), OfficerActions[a], &PoliceTexlist, speed, mode, blend);
}
// Clears the queue first so that the action does not wait behind a stance that is still looping.
void Fresh(int n, Officer a, float speed) {
    EV_ClearMotionQueue(Off(n));
    Queue(n, a, speed, kLoop, 0);
}
// One action played once into a stance loop.
void Into(int n, Officer once, uint8_t blend, Officer stance) {
    // The first action is not looped, so it gives way to the stance queued behind it.
    Queue(n, once, 1.0f, kOnce, blend);
    Queue(n, stance, 1.0f, kLoop, 0);
}
void Line(int32_t line) { EV_MsgShow(Ev002BLines.Line(static_cast<std::size_t>(line))); }
void AtOfficers(int32_t sound, int32_t volume) {
    PlaySoundAtPos(sound, nullptr, 0, volume, kOfficersPoint.x, kOfficersPoint.y, kOfficersPoint.z);
}
void Shot(uintptr_t n) { PlaySoundAtPos(kShot, Owner(n), 0, 100, kOfficersPoint.x, kOfficersPoint.y, kOfficersPoint.z); }
// The size is set through the slot number, so the sprite has to be made first. Flashes seen
// together need different slots.
void Flash(int n, int16_t slot, float up) {
    EV_CreateSpriteOnTask(Off(n), slot, 9.2f, up, 1.0f, EightPictureEffectList());
    EV_SetSpriteSlotSize(slot, kFlashSize, kFlashSize);
}
// Officer n slides in `frames` from where he stands to `to`, his run heard there.
void SlideIn(int n, Vec3 to, int32_t frames, uintptr_t key, int32_t volume) {
    // Starts from where he is now, not from his planned place, so that he does not jump. The slide
    // is not ended here: the caller waits out the frames and then calls EV_ClearMoveObj.
    const Vec3 from = At(Off(n), Place(n));
    EV_SetMoveObj(Off(n), from.x, from.y, from.z, to.x, to.y, to.z, frames);
    PlaySoundAt(kRun, Owner(key), 1, volume, frames, to.x, to.y, to.z);
}
// Angles count 65536 to a turn here too: 7282 is 40 degrees and 5461 is 30.
void Perspective(int32_t angle) { EV_CameraPerspective(EventCurve::Linear, 1, angle); }
void Cut(Vec3 target, Vec3 offset) { EventShotAt(EventCurve::Linear, 0, target, offset); }
void MoveTo(int32_t frames, Vec3 p) { EV_CameraMoveA(EventCurve::Linear, frames, p.x, p.y, p.z); }
Vec3 Plus(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
void Pitch(int32_t frames, int32_t pitch, int32_t yaw) { EV_CameraMoveB(EventCurve::Linear, frames, pitch, yaw, 0); }
// For the officers sent off by Retreat. The path goes first, while Off(n) still leads to the task;
// officers 1, 3 and 5 walk no path and are freed by their refs alone.
void FreeOfficer(int n) {
    EV_ClearPathQueue(Off(n));
    FreeTaskRef(Ev002B.officers[n - 1]);
}
// Takes the number of a path, not of an officer: path 1 sends off officer 4. The walk is the speed
// of his motion, and the last value how fast he moves along the path's points.
void Retreat(int path, float walk, float speed) {
    const int n = kPathOfficer[path] + 1;
    Fresh(n, P1, walk);
    EV_MoveAlongPath(Off(n), &Paths[static_cast<size_t>(path)], speed, 0);
}

// The set-up, behind a picture held still: Zibex aside, the creature high
// up, the boss moved aside, the officers in their arc, the bullets hidden.
void SetUp() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    // Keeps the half-placed scene from being seen while the waits below run. It must be let go at
    // the end of the set-up, or the picture stays held.
    SetPresentHold(1);
    EV_Wait(1);
    EV_StopPlayer(0);
    LoadSoundBank(kSoundSet);
    EV_SetPosition(Zibex(), kZibexAside.x, kZibexAside.y, kZibexAside.z);
    EV_SetAngle(Zibex(), 0, 0x67C1, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Zibex());
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStands), ZibexList(), 1.0f, kLoop, 0);
    EV_CreateMurko0(kCreatureMade.x, kCreatureMade.y, kCreatureMade.z, 0, 0x4000, 0, 0);
    EV_Wait(1);
    EV_CreateBossPoseD(kEv002BBossAsideX, kEv002BBossAsideY, kEv002BBossAsideZ, 0, 0x4000, 0, 60);
    for (int n = 1; n <= kEv002BOfficers; ++n) {
        const Vec3 p = Along(kSpots[n - 1].heading, kLanding, kFirstArc, kLineY);
        // Made with no heading; his final place and turn follow once the ground flags have been
        // cleared.
        EV_CreateActorAt(Ev002B.officers[n - 1].Into(), p.x, p.y, p.z, 0, 0, 0);
    }
    for (EventTaskRef& b : Ev002B.bullets) EV_CreateActorAt(b.Into(), kBulletsMade.x, kBulletsMade.y, kBulletsMade.z, 0, 0x4000, 0);
    EV_Wait(1);
    for (EventTaskRef& o : Ev002B.officers) EV_SetGroundFlags(o, 0);
    for (EventTaskRef& b : Ev002B.bullets) EV_SetGroundFlags(b, 0);
    EV_Wait(1);
    for (int n = 1; n <= kEv002BOfficers; ++n) {
        const Vec3 p = Place(n);
        EV_SetPosition(Off(n), p.x, p.y, p.z);
        // Faces the landing spot and then adds his own turn, so the line does not look drilled:
        // 0x0300 is a little over 4 degrees.
        EV_SetAngle(Off(n), 0, HeadingToward(p, kLanding) + kSpots[n - 1].turn, 0);
    }
    EV_Wait(1);
    constexpr Officer kStart[kEv002BOfficers] = {P1, P2, P3, P4, P2, P1, P3};
    for (int n = 1; n <= kEv002BOfficers; ++n) Queue(n, kStart[n - 1], 1.0f, kLoop, 0);
    EV_Wait(1);
    for (EventTaskRef& o : Ev002B.officers) EV_SetShadowScale(o, 0.8f);
    SetPresentHold(0);
}

// Act 1, beat 6: the creature lands on its perch and the camera shakes.
void TheLandingShakes(int32_t yaw) {
    PlaySoundAtPos(kLand, nullptr, 0, 100, kPerch.x, kPerch.y, kPerch.z);
    Pitch(3, 0x1750, yaw);
    EV_Wait(1);
    StartRumbleTimed(0, 1);
    EV_Wait(2);
    constexpr std::array<std::array<int32_t, 2>, 7> kShake = {
        {{0x1800, 2}, {0x1700, 1}, {0x1800, 2}, {0x1700, 1}, {0x1800, 2}, {0x1750, 1}, {0x1800, 2}}};
    // Each step waits a single frame, so a move given 2 is still under way when the next one pulls
    // the other way.
    for (const auto& [pitch, frames] : kShake) {
        Pitch(frames, pitch, yaw);
        EV_Wait(1);
    }
}

// Act 1, beats 1 to 5: the creature comes down onto its perch.
void TheArrival() {
    EV_CameraPerspective(EventCurve::Linear, 1, 10923);
    const Vec3 over = Plus(kPerch, {0.0f, 30.0f, 0.0f});
    Cut(over, {30.0f, -40.0f, 190.0f});
    EV_CameraPerspective(EventCurve::Linear, 100, 14564);
    EventShotAt(EventCurve::Linear, 80, Plus(over, {0.0f, 40.0f, 0.0f}), {36.0f, -42.0f, 188.0f});
    EV_Wait(70);
    // One frame to reach the high point, so that the long drop to the perch starts from there and
    // not from where the creature was made.
    EV_MoveMurko0Wave(kCreatureHigh.x, kCreatureHigh.y, kCreatureHigh.z, 30.0f, 1);
    EV_Wait(1);
    // Takes 90 frames. The waits before the landing add up to 15 + 30 + 46 = 91, so sound and
    // shake come just as it is down; a change to one of them needs the others adjusted.
    EV_MoveMurko0Wave(kPerch.x, kPerch.y, kPerch.z, 30.0f, 90);
    Perspective(7282);
    // The camera stands 339 - 59 + 25 = 305 over the perch, which is 25 above the point the
    // creature drops from.
    Cut(kPerch, {8.0f, kCreatureHigh.y - kPerch.y + 25.0f, 30.0f});
    MoveTo(50, Plus(kPerch, {8.0f, kCreatureHigh.y - kPerch.y + 65.0f, 30.0f}));
    EV_Wait(15);
    SetMusic(kMusic);
    EV_Wait(30);
    Perspective(12561);
    // Under the perch, looking up at it from the plaza's side.
    const Vec3 under = Plus(kPerch, {-10.0f, -52.0f, 42.0f});
    // Worked out from the camera's offset to the perch so that it looks back at it. The shake is
    // handed the same yaw and changes only the pitch.
    const int32_t yaw = AngleOfAtan2(under.x - kPerch.x, under.z - kPerch.z);
    MoveTo(0, under);
    Pitch(0, 0x3027, yaw);
    MoveTo(60, Plus(under, {0.0f, 2.0f, 4.0f}));
    Pitch(60, 0x1800, yaw);
    EV_Wait(46);
    TheLandingShakes(yaw);
}

// Act 1, beats 7 to 18: the officers close in and call on it to give up.
void TheOfficersCloseIn() {
    MoveTo(90, Plus(kPerch, {-6.0f, -38.0f, 30.0f}));
    EV_Wait(60);
    Perspective(5461);
    // From high beyond the perch over it to the officers' ring.
    const Vec3 high = {kLanding.x - 28.0f, 83.52f, kLanding.z - 240.0f};
    // The camera is given as an offset from the target, so taking the target away puts it exactly
    // at the high point.
    Cut(kRingMiddle, {high.x - kRingMiddle.x, high.y - kRingMiddle.y, high.z - kRingMiddle.z});
    MoveTo(160, {high.x + 50.0f, high.y, high.z});
    Fresh(7, P1, 1.0f);
    // Each slide here is cleared only after its frames have been waited out: officer 7's 30 by 10
    // + 20, officer 6's 45 by 15 + 20 + 10, officer 1's 30 by three tens. Officer 3 has 60 for his
    // 50. Shortening a wait would cut a slide off before its end.
    SlideIn(7, Slid(7), 30, kRunKeys, 100);
    EV_Wait(10);
    Line(0);
    EV_PlayVoiceAfter(404);
    Into(5, P5, 6, P3);
    Fresh(3, P1, 1.0f);
    SlideIn(3, kOfficersPoint, 50, kRunKeys + 1, 120);
    Into(7, P6, 2, P2);
    AtOfficers(kStance, 100);
    EV_Wait(20);
    EV_ClearMoveObj(Off(7));
    Into(4, P5, 6, P3);
    AtOfficers(kStance, 120);
    EV_Wait(25);
    Into(2, P5, 6, P3);
    Into(3, P6, 2, P2);
    Line(1);
    EV_PlayVoiceAfter(405);
    SlideIn(6, Slid(6), 45, kRunKeys + 2, 100);
    AtOfficers(kStance, 120);
    EV_Wait(15);
    Into(4, P6, 2, P2);
    EV_ClearMoveObj(Off(3));
    AtOfficers(kStance, 100);
    EV_Wait(20);
    Into(6, P6, 2, P2);
    SlideIn(1, Slid(1), 30, kRunKeys + 3, 80);
    AtOfficers(kStance, 100);
    EV_Wait(10);
    EV_ClearMoveObj(Off(6));
    EV_Wait(10);
    AtOfficers(kStance, 120);
    MoveTo(100, {high.x + 64.0f, high.y, high.z});
    Into(1, P5, 2, P3);
    EV_Wait(10);
    AtOfficers(kStance, 100);
    EV_ClearMoveObj(Off(1));
    EV_Wait(10);
    EV_StopVoice();
    EV_MsgClose();
    EV_StopVoice();
    EV_MsgClose();
}

// Act 2, beats 1 to 9: it jumps down among them; the order to fire.
void ItJumpsDown() {
    EV_CameraPerspective(EventCurve::Linear, 1, 10923);
    const Vec3 low = {kOfficersPoint.x - 70.0f, 14.0f, kOfficersPoint.z + 10.0f};
    // The offset undoes the target's shift of -30 in x. Its height takes off a fixed 33.15 and not
    // kLanding.y + 30, so the camera's height shifts if the landing spot is raised or lowered.
    Cut(Plus(kLanding, {-30.0f, 30.0f, 0.0f}), {low.x - kLanding.x + 30.0f, low.y - 33.15f, low.z - kLanding.z});
    EV_Wait(1);
    EV_CameraPerspective(EventCurve::Linear, 100, 12561);
    MoveTo(90, {low.x + 110.0f, low.y, low.z});
    EV_Wait(90);
    MoveTo(60, {low.x + 130.0f, low.y, low.z - 6.0f});
    EV_Wait(30);
    // The drop takes 60 frames, the same as the one wait before the landing sound and the rumble.
    EV_MoveMurko0Wave(kLanding.x, kLanding.y, kLanding.z, 120.0f, 60);
    EV_CameraLookAtTask(EventCurve::Cosine, 30, EV_GetMurko0(), 0.0f, 2.0f, 0.0f, 0);
    // Beyond the landing spot, low, along the yaw beat 5 turns to.
    MoveTo(60, Plus(kLanding, {36.0f, 3.0f, -48.0f}));
    EV_CameraPerspective(EventCurve::Linear, 60, 9102);
    // Turns these four straight at the landing spot, without the turn of their own they had in the
    // line.
    for (const int n : {1, 5, 6, 7}) EV_SetAngle(Off(n), 0, HeadingToward(At(Off(n), Slid(n)), kLanding), 0);
    Queue(4, P3, 1.0f, kLoop, 0);
    EV_Wait(60);
    EV_CameraLookOff();
    Pitch(15, 232, 0x661C);
    PlaySoundAtPos(kLand, nullptr, 0, 100, kLanding.x, kLanding.y, kLanding.z);
    StartRumbleTimed(0, 1);
    EV_Wait(15);
    EventShotAt(EventCurve::Linear, 100, Plus(kLanding, {0.0f, 8.0f, 0.0f}), {44.0f, 2.0f, -40.0f});
    EV_Wait(20);
    Line(2);
    EV_PlayVoiceAfter(407);
    EV_Wait(22);
    Queue(4, P6, 1.0f, kLoop, 0);
    Queue(4, P2, 1.0f, kLoop, 0);
    AtOfficers(kStance, 100);
    EV_Wait(57);
    EV_MsgClose();
}

// Act 2, beats 10 to 19: the volley while the camera circles the creature.
void TheVolley() {
    Perspective(7282);
    EV_CameraLookAtTask(EventCurve::Cosine, 0, EV_GetMurko0(), 0.0f, -5.0f, 0.0f, 0xFD00);
    // The circling lasts 100 frames, and so do the shots: 35 in the table's waits and 65 in the
    // run of shots after it.
    EV_CameraOrbitTask(EventCurve::Linear, 100, EV_GetMurko0(), 15.0f, 0, 0x2AAB, 0, 160.0f, 0, -10922, 0, 100.0f);
    // Each officer opens fire (his firing queued behind his stance), with a
    // flash in a slot of its own and a shot heard for some; officer 1 fires
    // twice and then stands again.
    struct Volley {
        int officer;
        Officer action;
        float speed;
        int16_t slot;
        int shot; // -1: no shot heard
        int32_t wait;
    };
    constexpr Volley kVolley[8] = {{1, P7, 2.0f, 0, -1, 0}, {6, P7, 2.0f, 1, 0, 5}, {1, P8, 2.0f, 2, -1, 5},
                                   {2, P8, 1.0f, 3, 1, 5},  {3, P7, 1.8f, 4, 2, 5},  {4, P7, 1.5f, 5, -1, 5},
                                   {5, P8, 4.0f, 6, 3, 5},  {7, P7, 2.5f, 7, -1, 5}};
    for (const Volley& v : kVolley) {
        Queue(v.officer, v.action, v.speed, kLoop, 0);
        // Officer 1 has two rows. The stance goes into his queue between them, so it holds P7, P2
        // and then P8.
        if (v.slot == 0) Queue(1, P2, 1.0f, kLoop, 0);
        if (v.slot == 7) EV_StopVoice();
        if (v.shot >= 0) Shot(static_cast<uintptr_t>(v.shot));
        Flash(v.officer, v.slot, 0.75f);
        if (v.wait > 0) EV_Wait(v.wait);
    }
    constexpr int32_t kAfter[6] = {10, 15, 10, 15, 10, 5};
    // Goes on from the table's shots 0 to 3, so all ten shots have a key of their own and kAfter
    // is read from n - 4.
    for (uintptr_t n = 4; n <= 9; ++n) {
        Shot(n);
        EV_Wait(kAfter[n - 4]);
    }
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_Wait(1);
}

// A cluster of twenty spots within 4 of the bullets' point, each with a
// heading of its own.
Vec3 BulletSpot(int k) {
    // The remainder by 9 runs from 0 to 8, and less 4 it gives -4 to 4. For k = 1 the spot lies 3
    // along x and 1 along z from the bullets' point.
    return {kBulletsFall.x + static_cast<float>((k * 7) % 9 - 4), kBulletsFall.y,
            kBulletsFall.z + static_cast<float>((k * 5) % 9 - 4)};
}

// Act 2, beats 20 to 31: the boss in the creature's place, the bullets drop.
void TheBulletsDrop() {
    for (int16_t slot = 0; slot < kFlashes; ++slot) EV_DeleteSpriteSlot(slot);
    // The creature goes and the boss takes the landing spot with no wait in between, so no frame
    // shows the spot empty.
    EV_FreeMurko0();
    EV_SetBossPoseDPos(kLanding.x, kLanding.y, kLanding.z);
    EV_SetBossPoseDAng(0, 0x4000, 0);
    const Vec3 boss = Plus(kLanding, {0.0f, 10.0f, 0.0f});
    Cut(boss, {-30.0f, -6.0f, 34.0f});
    EV_Wait(10);
    Perspective(5461);
    Cut(boss, {40.0f, -7.0f, 30.0f});
    EV_Wait(10);
    Cut(boss, {10.0f, 16.0f, 44.0f});
    MoveTo(30, Plus(boss, {16.0f, 14.0f, 40.0f}));
    EV_Wait(30);
    Perspective(9102);
    Cut(Plus(kBulletsFall, {0.0f, 2.0f, 0.0f}), {4.0f, 3.0f, 26.0f});
    MoveTo(90, Plus(kBulletsFall, {8.0f, 5.0f, 22.0f}));
    for (int k = 0; k < kEv002BBullets; ++k) {
        const Vec3 p = BulletSpot(k);
        EV_SetPosition(Bullet(k + 1), p.x, p.y, p.z);
        // 0x0CCD is 3277, a twentieth of a turn or 18 degrees, so the headings of twenty bullets
        // go once round.
        EV_SetAngle(Bullet(k + 1), 0, k * 0x0CCD, 0);
    }
    // Officers 1 and 5 have no part after the volley; the retreat uses the other five.
    FreeTaskRef(Ev002B.officers[0]);
    FreeTaskRef(Ev002B.officers[4]);
    struct Drop {
        std::array<int, 5> bullets;
        std::array<BulletAction, 5> actions;
        int count, volume, wait;
    };
    // Bullets are numbered from 1, and the six groups name 1 to 20 once each. A volume of 0 lets a
    // group fall unheard.
    constexpr Drop kDrops[6] = {
        {{14, 18, 19, 9, 2}, {B1, B2, B1, B2, B1}, 5, 0, 5}, {{8, 4}, {B2, B1}, 2, 0, 2},
        {{16, 17, 5}, {B2, B1, B2}, 3, 120, 3},           {{12, 13, 3, 7}, {B1, B2, B2, B1}, 4, 120, 2},
        {{6, 15, 11}, {B2, B2, B2}, 3, 120, 5},            {{20, 1, 10}, {B2, B2, B1}, 3, 120, 2},
    };
    for (const Drop& d : kDrops) {
        // Goes by count and not by the array's size, because the places left over hold 0, which is
        // no bullet's number.
        for (int i = 0; i < d.count; ++i) {
            EV_QueueAction(Bullet(d.bullets[static_cast<size_t>(i)]),
                           BulletActions[static_cast<size_t>(d.actions[static_cast<size_t>(i)])], &BulletTexlist, 1.3f,
                           kLoop, 0);
        }
        if (d.volume != 0) AtOfficers(kBulletsDrop, d.volume);
        EV_Wait(d.wait);
    }
    constexpr std::array<std::array<int32_t, 2>, 12> kPatter = {{{120, 3}, {120, 2}, {120, 3}, {120, 3}, {100, 2},
                                                                  {100, 3}, {100, 2}, {120, 3}, {120, 2}, {110, 2},
                                                                  {100, 3}, {120, 5}}};
    for (const auto& [volume, wait] : kPatter) {
        AtOfficers(kBulletsDrop, volume);
        EV_Wait(wait);
    }
    // With 19 frames for the groups and 33 for the patter this makes 92, enough for the camera's
    // 90-frame drift to finish before the bullets are freed.
    EV_Wait(40);
    for (EventTaskRef& b : Ev002B.bullets) FreeTaskRef(b);
}

// Officer 3 backs away from the boss by 10 over `frames`.
void BackAway(int32_t frames) {
    const Vec3 from = At(Off(3), kOfficersPoint);
    // The heading runs from the landing spot to him, so following it leads away from the boss.
    const Vec3 d = Heading(HeadingToward(kLanding, from)).Direction();
    EV_SetMoveObj(Off(3), from.x, from.y, from.z, from.x + 10.0f * d.x, from.y, from.z + 10.0f * d.z, frames);
}

// Act 3, beats 1 to 10: the officers give up and withdraw.
void TheRetreat() {
    Perspective(9102);
    const Vec3 low = Plus(kOfficersPoint, {-24.0f, 2.0f, 18.0f});
    MoveTo(0, low);
    Pitch(0, 0, AngleOfAtan2(low.x - kLanding.x, low.z - kLanding.z));
    MoveTo(180, Plus(low, {-4.0f, 0.0f, -30.0f}));
    Queue(2, P3, 1.0f, kLoop, 0);
    Queue(4, P2, 1.0f, kLoop, 0);
    Queue(3, P9, 1.0f, kOnce, 6);
    Queue(3, P10, 1.0f, kLoop, 6);
    // Given a key of its own so that it can be stopped by owner: that happens after 10 + 20 + 25 =
    // 55 frames, before its 60 are over.
    PlaySoundAt(kMurmur, Owner(kMurmurKey), 1, 80, 60, kOfficersPoint.x, kOfficersPoint.y, kOfficersPoint.z);
    Line(3);
    EV_Wait(10);
    EV_PlayVoiceAfter(408);
    EV_Wait(20);
    // Its 45 frames are the 25 and 20 waited before officer 3's move is cleared.
    BackAway(45);
    Retreat(0, 1.2f, 0.1f);
    Retreat(1, 1.0f, 0.2f);
    EV_PlayVoiceAfter(409);
    EV_Wait(25);
    StopSoundByOwner(Owner(kMurmurKey));
    Line(4);
    EV_Wait(20);
    FreeOfficer(4);
    Retreat(2, 1.2f, 0.1f);
    EV_ClearMoveObj(Off(3));
    // Queued twice so that the motion plays once for each of his two shots before he settles into
    // the loop.
    Queue(3, P11, 2.0f, kOnce, 6);
    Queue(3, P11, 2.0f, kOnce, 6);
    Queue(3, P10, 1.0f, kLoop, 6);
    EV_Wait(30);
    Shot(0);
    Flash(3, 0, 4.25f);
    EV_Wait(10);
    EV_DeleteSpriteSlot(0);
    Shot(1);
    Flash(3, 1, 4.25f);
    EventShotAt(EventCurve::Linear, 50, Plus(kLanding, {6.0f, 8.0f, 40.0f}), {-50.0f, 14.0f, 80.0f});
    Retreat(3, 1.2f, 0.1f);
    EV_Wait(20);
    EV_DeleteSpriteSlot(1);
    BackAway(20);
    EV_Wait(20);
    EV_StopVoice();
    EV_MsgClose();
    // Officer 2 has had 125 frames at 0.1 a frame, 12.5 points, which is enough for the 12 steps
    // of his path. Officer 6 has had 80 and is freed while still walking.
    FreeOfficer(2);
    FreeOfficer(6);
    EV_ClearMoveObj(Off(3));
    Queue(3, P9, 2.0f, kLoop, 6);
    MoveTo(90, Plus(kLanding, {-50.0f, 30.0f, 150.0f}));
    EV_Wait(30);
}

// Act 3, beats 11 to 15: Zibex on the ledge behind them.
void ZibexOnTheLedge() {
    FreeOfficer(7);
    EV_SetPosition(Zibex(), kLedge.x, kLedge.y, kLedge.z);
    EV_SetAngle(Zibex(), 0, kLedgeRotationY, 0);
    EV_Wait(1);
    EV_ClearMotionQueue(Zibex());
    Perspective(9102);
    Cut(Plus(kLedge, {0.0f, 8.0f, 0.0f}), {-10.0f, -30.0f, -40.0f});
    // The last officer left. Off(n) has no one to give from here on.
    FreeTaskRef(Ev002B.officers[2]);
    // This voice has no text in Ev002BLines, so no line is shown with it.
    EV_PlayVoiceAfter(406);
    MoveTo(35, Plus(kLedge, {-14.0f, -24.0f, -36.0f}));
    EV_Wait(30);
    EV_PlayVoiceAfter(410);
    Line(5);
    MoveTo(60, Plus(kLedge, {-18.0f, -20.0f, -32.0f}));
    EV_ClearFaceAnim(Zibex());
    EV_SetFaceAnim(Zibex(), "EEGE");
    EV_Wait(30);
    EV_CameraLookOff();
    const Vec3 plaza = {kLedge.x + 20.0f, 2.0f, kLedge.z - 70.0f};
    MoveTo(0, plaza);
    // Calls the camera directly because Pitch gives 0 for the third angle. The view starts tilted
    // by 0xFB00, about 7 degrees, and rights itself over the next 20 frames.
    EV_CameraMoveB(EventCurve::Linear, 0, 0x1000, AngleOfAtan2(plaza.x - kLedge.x, plaza.z - kLedge.z), 0xFB00);
    EV_CameraPerspective(EventCurve::Linear, 20, 10923);
    EV_CameraMoveB(EventCurve::Linear, 20, 0x1400, AngleOfAtan2(plaza.x - kLedge.x, plaza.z - kLedge.z), 0);
    MoveTo(20, Plus(plaza, {0.0f, 4.0f, 0.0f}));
    MoveTo(120, {kLedge.x + 8.0f, kLedge.y - 30.0f, kLedge.z - 40.0f});
    EV_Wait(25);
    EV_ClearFaceAnim(Zibex());
    EV_Wait(20);
}

// Act 3, beats 16 to 22: he jumps down and faces the boss.
void HeJumpsDown() {
    EV_MsgClose();
    EV_CameraLookAtTask(EventCurve::Cosine, 20, Zibex(), 0.0f, 6.0f, 0.0f, 0);
    MoveTo(40, {kLedge.x + 10.0f, 8.0f, kLedge.z - 60.0f});
    EV_ClearMotionQueue(Zibex());
    // From here the recorded pad input moves him and not a set position. The two waits of 30 that
    // follow match its 60 steps.
    EV_StartInputPlayback(0, &Ev002BZibexJumpsDown);
    EV_Wait(30);
    MoveTo(60, {kLedge.x + 30.0f, 10.0f, kLedge.z - 70.0f});
    EV_Wait(30);
    EV_CameraLookOff();
    Pitch(60, -0x0600, 0x2000);
    EV_Wait(20);
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStands), ZibexList(), 1.0f, kLoop, 16);
    EventShotAt(EventCurve::Linear, 120, Plus(kZibexInPlaza, {0.0f, 6.0f, 0.0f}), {40.0f, 10.0f, 30.0f});
    EV_Wait(45);
    EV_CameraPerspective(EventCurve::Linear, 1, 4551);
    Cut(Plus(kZibexInPlaza, {0.0f, 8.0f, 0.0f}), {-8.0f, 12.0f, -120.0f});
    // Puts him on the exact spot under cover of the cut, wherever the played input has brought
    // him; the remaining shots are framed on this point.
    EV_SetPosition(Zibex(), kZibexInPlaza.x, kZibexInPlaza.y, kZibexInPlaza.z);
    EV_SetAngle(Zibex(), kEv002BEndRotationX, kEv002BEndRotationY, 0);
    MoveTo(60, Plus(kZibexInPlaza, {-6.0f, 18.0f, -104.0f}));
    EV_Wait(60);
    EventShotAt(EventCurve::Linear, 30, Plus(kZibexInPlaza, {0.0f, 7.0f, 0.0f}), {6.0f, 2.0f, -28.0f});
    EV_Wait(30);
    MoveTo(90, Plus(kZibexInPlaza, {12.0f, 9.0f, -26.0f}));
    EV_Wait(60);
}

// Has to suit a scene stopped at an early beat as well as one played out, so it goes through all
// officers, bullets and flash slots, including those the play has already released.
void CleanUp() {
    // Ends slides still under way, such as an officer's when the scene is skipped, before their
    // tasks are freed.
    EV_ClearMoveObjAll();
    EV_SetPosition(Zibex(), kEnd.x, kEnd.y, kEnd.z);
    EV_SetAngle(Zibex(), kEv002BEndRotationX, kEv002BEndRotationY, 0);
    EV_Wait(1);
    EV_StopPlayer(0);
    EV_FreeMurko0();
    EV_FreeBossPoseD();
    for (EventTaskRef& o : Ev002B.officers) FreeTaskRef(o);
    for (EventTaskRef& b : Ev002B.bullets) FreeTaskRef(b);
    for (int16_t slot = 0; slot < kFlashes; ++slot) EV_DeleteSpriteSlot(slot);
    EV_CameraOff();
    EV_EnableControl();
}

void LayThePaths() {
    for (int path = 0; path < kPaths; ++path) {
        const int n = kPathOfficer[path] + 1;
        // Starts where act 1 leaves him, so that he does not jump when he is set on the path, and
        // leads straight out from the landing spot. Officer 6 starts 75 from it and goes 14 steps
        // of 5, ending 145 away.
        const Vec3 from = Slid(n);
        const Vec3 d = Heading(kSpots[n - 1].heading).Direction();
        auto& points = PathPoints[static_cast<size_t>(path)];
        for (int i = 0; i < kPathPoints[path]; ++i) {
            const float s = kPathStep * static_cast<float>(i);
            points[static_cast<size_t>(i)] = {0, 0, 0, 0, from.x + s * d.x, from.y, from.z + s * d.z};
        }
        Paths[static_cast<size_t>(path)] = {kPathPoints[path], points.data()};
    }
}

} // namespace

// The order of the beats is fixed: SetUp makes the tasks the rest act on, and the bullets drop
// only after the volley. The work is cleared for Play alone, since CleanUp needs the refs.
void Ev002BMain(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev002B);
        SetUp();
        TheArrival();
        TheOfficersCloseIn();
        ItJumpsDown();
        TheVolley();
        TheBulletsDrop();
        TheRetreat();
        ZibexOnTheLedge();
        HeJumpsDown();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

// The pack table has its entries only after BindEv002B, so that must run before the scene's packs
// are used.
const EventHeader Ev002BHeader = {Ev002BMain, Packs};

void BindEv002B() {
    Packs[0] = {"MP_10000_POLICE", &PoliceTexlist};
    Packs[1] = {"BULLET", &BulletTexlist};
    Packs[2] = {nullptr, EightPictureEffectList()};
    Packs[3] = {nullptr, nullptr};
    LayThePaths();
    // On a later call the packs and paths above are written again, but the models made the first
    // time are kept.
    if (OfficerActions[0] != nullptr) return;
    // An officer is a figure of three boxes of his pack's pictures, each
    // action held for its motion's frames; a bullet a small slug.
    ObjectNode* officer = stand_in::Group({stand_in::TexturedBoxNode({{0.0f, 2.5f, 0.0f}, {1.2f, 2.5f, 0.8f}}, 0),
                                           stand_in::TexturedBoxNode({{0.0f, 7.0f, 0.0f}, {1.8f, 2.0f, 1.0f}}, 1),
                                           stand_in::TexturedBoxNode({{0.0f, 10.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}, 2)});
    // All the actions share the one figure and differ only in how many frames they hold it.
    for (int a = 0; a < kOfficerActions; ++a) OfficerActions[static_cast<size_t>(a)] = stand_in::Held(officer, kOfficerFrames[a]);
    ObjectNode* bullet = stand_in::TexturedBoxNode({{0.0f, 0.3f, 0.0f}, {0.3f, 0.3f, 0.6f}}, 0);
    // B1 and B2 get the same slug and the same length, so which of the two a bullet is given makes
    // no difference to the picture.
    BulletActions[0] = stand_in::Held(bullet, kBulletFrames);
    BulletActions[1] = stand_in::Held(bullet, kBulletFrames);
}

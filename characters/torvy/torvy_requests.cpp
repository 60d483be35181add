// How Torvy answers the requests of other parts of the game: the event
// overrides, then one table while he holds nothing and one while he holds
// an object.
#include <cstddef>

#include "characters/torvy/torvy_local.h"
#include "characters/race/race.h"
#include "events/player_control.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_face.h"
#include "player/player_helpers.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"

namespace torvy {

namespace {

// What a row does besides setting mode and motion.
enum RowFlags : uint32_t {
    kReset = 0x0001,        // rotations x and z 0, still
    kHalt = 0x0002,         // still only
    kClearAir = 0x0004,     // clear attack, jump-ball and riding
    kDropJump = 0x0008,     // attack set: clear attack and jump-ball; clear riding
    kClearRiding = 0x0010,
    kSetAirBall = 0x0020,   // attack and jump-ball
    kSetRiding = 0x0040,
    kPathStart = 0x0080,    // path distance 0
    kRelease = 0x0100,      // drop the held object first
    kClearAttackIf = 0x0200, // clear attack and jump-ball when attack is set
    // Sets motion.frame to 0 after SetMode has run, so the motion begins at its first frame
    // whatever SetMode left there.
    kFrameZero = 0x0400,
    kBallRate = 0x0800,     // playback rate 2.0
    kFlightState = 0x1000,       // the flight state of requests 48 and 49
    kClimbSound = 0x2000,   // sound 34
    kNoCollision = 0x4000,  // control bit 3 and the look cleared (the clear pose)
    // The row's own motion is ignored when this is set, which is why the rows that use it can hold
    // -1.
    kRaceMotion = 0x8000,   // motion 54 when Torvy won, else 56
    kJumpBall = 0x10000,    // set jump-ball, clear attack (the flight)
    kClearBall = 0x20000,   // clear attack and jump-ball
};

// One request and its answer. The same code may stand in both tables with a different mode or
// flags, so a change to one table does not reach the other.
struct RequestRow {
    uint8_t code;
    Mode mode;
    // Handed to SetMode as it stands, -1 included, unless kRaceMotion replaces it.
    int16_t motion;
    uint32_t flags;
    // Played last, and only when above 0, so 0 means the row adds no sound of its own.
    int16_t sound;
};

// Not holding.
constexpr RequestRow kFree[] = {
    {kRequestSpring, kPathRun, 11, kPathStart | kClearAttackIf | kSetRiding, 0},
    {kRequestGardenCarry, kPathRoll, 15, kPathStart | kSetRiding | kSetAirBall, 0},
    {kRequestBounce, kLaunched, 17, kClearAir, 0},
    {kRequestLaunchKind3, kLaunched, 17, kClearAir, 0},
    {kRequestDash, kDashLaunch, 17, kDropJump, 0},
    {kRequestAction5, kDirectedLaunch, 94, kDropJump, 0},
    {kRequestLaunch, kLaunched, 64, kClearAir, 0},
    {kRequestLaunchKind2, kLaunched, 66, kClearAir, 0},
    {kRequestByKind2, kPose, 69, kReset | kDropJump, 0},
    {kRequestByKind3, kPose, 70, kReset | kDropJump, 0},
    {kRequestAction11, kFall, 33, kDropJump, 0},
    {kRequestByKind, kPose, 0, kReset | kDropJump, 0},
    {kRequestBallPose, kPose, 14, kReset | kSetAirBall | kBallRate, 767},
    {kRequestPose14, kPose, 11, kHalt | kDropJump, 0},
    {kRequestPushPose, kPose, 24, kReset | kDropJump, 0},
    {kRequestPose16, kPose, 72, kReset | kClearAir, 0},
    {kRequestPose17, kPose, 19, kReset | kClearAir, 0},
    {kRequestSeated, kHeld, 89, kReset | kClearAir, 0},
    {kRequestStageClear, kClearPose, -1, kReset | kClearAir | kNoCollision | kRaceMotion, 0},
    {kRequestPose20, kPose, 97, kReset | kClearAir, 0},
    {kRequestPose21, kPose, 99, kReset | kClearAir, 0},
    {kRequestPose22, kPose, 100, kReset | kClearAir, 0},
    {kRequestPathAt, kClimbHold, 91, kClimbSound | kFrameZero | kReset | kClearBall | kSetRiding, 0},
    {kRequestStageAction34, kScripted, 3, kClearAir, 0},
    {kRequestAction35, kBonk, 34, kClearAir, 1239},
    {kRequestDrown, kMode59, 31, kClearAir, 0},
    {kRequestStageAction40, kPose, 129, kReset | kClearAir, 0},
    {kRequestStageAction41, kScripted, 131, 0, 0},
    // The motion of this request lies one past his last row: he keeps the
    // motion he shows.
    {kRequestStageAction42, kScripted, -1, kReset | kClearAir, 0},
    {kRequestStageAction45, kBoardScripted, 128, kClearRiding | kSetAirBall, 0},
    {kRequestFlight, kFlight, 37, kFlightState | kJumpBall, 1243},
    {kRequestSelectPose, kHover, 41, kFlightState | kJumpBall, 0},
    {kRequestMiss, kMiss, 28, kClearAir, 0},
};

// Holding an object.
constexpr RequestRow kHolding[] = {
    {kRequestSpring, kPathRun, 11, kRelease | kPathStart | kClearAttackIf | kSetRiding, 0},
    {kRequestGardenCarry, kPathRoll, 15, kRelease | kPathStart | kSetRiding | kSetAirBall, 0},
    {kRequestBounce, kCarryLaunch, 80, kClearRiding, 0},
    {kRequestLaunchKind3, kCarryLaunch, 80, kClearRiding, 0},
    {kRequestDash, kCarryDashLaunch, 80, kClearRiding, 0},
    {kRequestLaunch, kCarryLaunch, 80, kClearRiding, 0},
    {kRequestLaunchKind2, kCarryLaunch, 80, kClearRiding, 0},
    {kRequestByKind2, kPose, 62, kReset | kClearRiding, 0},
    {kRequestByKind3, kPose, 62, kReset | kClearRiding, 0},
    {kRequestAction11, kCarryFall, 82, kClearRiding, 0},
    {kRequestByKind, kPose, 62, kReset | kClearRiding, 0},
    {kRequestBallPose, kPose, 14, kRelease | kReset | kSetAirBall | kBallRate, 767},
    {kRequestPose14, kPose, 11, kRelease | kHalt | kDropJump, 0},
    {kRequestPushPose, kPose, 24, kRelease | kReset | kClearRiding, 0},
    {kRequestPose16, kPose, 72, kReset | kClearRiding, 0},
    {kRequestPose17, kPose, 19, kReset | kClearRiding, 0},
    {kRequestSeated, kHeld, 89, kReset | kClearRiding, 0},
    {kRequestStageClear, kClearPose, -1, kRelease | kReset | kClearAir | kNoCollision | kRaceMotion, 0},
    {kRequestPose20, kPose, 97, kRelease | kReset | kClearAir, 0},
    {kRequestStop, kCarryStand, 62, kClearRiding, 0},
    {kRequestPathAt, kClimbHold, 91,
     kRelease | kClimbSound | kFrameZero | kReset | kClearBall | kSetRiding, 0},
    {kRequestStageAction34, kScripted, 3, kRelease | kClearAir, 0},
    {kRequestAction35, kBonk, 34, kRelease | kClearAir, 1239},
    {kRequestDrown, kMode59, 31, kRelease | kClearAir, 0},
    {kRequestFlight, kFlight, 37, kFlightState | kJumpBall, 1243},
    {kRequestSelectPose, kHover, 41, kFlightState | kJumpBall, 0},
    {kRequestMiss, kMiss, 28, kRelease | kClearAir, 0},
};

// Takes the array by reference so that N is deduced and rows can be added without a count to
// update. The scan stops at the first match, so a second row with the same code in one table would
// never be reached. An unlisted code gives nullptr, which both callers turn into a return of 0.
template <std::size_t N>
const RequestRow* rowOf(const RequestRow (&table)[N], uint8_t code) {
    for (const RequestRow& r : table) {
        if (r.code == code) return &r;
    }
    return nullptr;
}

// Carries out one row in a fixed order that does not depend on how the row lists its flags:
// release, mode, motion resets, flag clears, flag sets, then the special states and sounds. Rows
// rely on this when they combine opposite bits.
void applyRow(TaskWork* tw, PlayerWork* pw, MotionWork* mw, const RequestRow& r) {
    // Dropping comes before SetMode, so the release still sees the old mode. The flight and hover
    // rows of kHolding lack kRelease, so no drop is made here for them.
    if (r.flags & kRelease) TorvyReleaseHeld(tw, pw);
    const int32_t motion = (r.flags & kRaceMotion) ? (GetRaceState() == 1 ? 54 : 56) : r.motion;
    SetMode(tw, pw, r.mode, motion);
    if (r.flags & kReset) Reset(tw, pw, mw);
    if (r.flags & kHalt) ClearObjectMotion(mw, pw);
    if (r.flags & kClearAir) tw->flags &= ~kAirFlags;
    if (r.flags & kDropJump) {
        // Jump-ball is cleared only together with attack. With jump-ball set and attack clear,
        // jump-ball survives this step and only riding goes; kClearAir and kClearBall clear
        // without that test.
        if (tw->flags & kPlayerAttack) tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
        tw->flags &= ~kPlayerRiding;
    }
    if (r.flags & kClearAttackIf) {
        if (tw->flags & kPlayerAttack) tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
    }
    if (r.flags & kClearRiding) tw->flags &= ~kPlayerRiding;
    if (r.flags & kClearBall) tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
    // The sets come after the clears so that they win. The kRequestPathAt row, for example, has
    // kClearBall and kSetRiding: attack and jump-ball go first, then riding is set and stays.
    if (r.flags & kSetAirBall) tw->flags |= kPlayerAttack | kPlayerJumpBall;
    if (r.flags & kSetRiding) tw->flags |= kPlayerRiding;
    if (r.flags & kPathStart) pw->pathDistance = 0.0f;
    // This and the playback rate below are written after SetMode and Reset, so neither call can
    // overwrite them.
    if (r.flags & kFrameZero) pw->motion.frame = 0.0f;
    if (r.flags & kBallRate) pw->motionFrameStep = 2.0f;
    if (r.flags & kClimbSound) Sound(tw, 34);
    // Clears attack but sets jump-ball in one assignment, unlike kSetAirBall, which sets both.
    if (r.flags & kJumpBall) tw->flags = static_cast<uint16_t>((tw->flags & ~kPlayerAttack) | kPlayerJumpBall);
    if (r.flags & kFlightState) {
        // Flight starts with its timer at 0, the flying bit on and any earlier end-of-flight mark
        // removed, so a mark left by a previous flight cannot carry over into this one.
        StateOf(pw).flightTimer = 0.0f;
        TorvyFlightBits(tw) |= kTorvyFlying;
        TorvyControlBits(tw) &= ~kTorvyEndFlight;
    }
    if (r.flags & kNoCollision) {
        TorvyControlBits(tw) |= kTorvyNoCollision;
        ClearPlayerLook(SlotOf(tw));
    }
    // The one step chosen by the request code instead of a flag; it applies to both tables because
    // each has a row for this code.
    if (r.code == kRequestAction35) CreatePlayerBurstEffectTask(tw);
    if (r.sound > 0) Sound(tw, r.sound);
}

// Request 38: hurt, unless already hurt.
uint32_t hurt(TaskWork* tw, PlayerWork* pw, bool release) {
    // Returns before anything is touched: a held object stays held, the damaged flag stays as it
    // was and no sound plays.
    if (ModeOf(tw) == kHurt) return 0;
    if (release) TorvyReleaseHeld(tw, pw);
    tw->flags &= ~kPlayerDamaged;
    Sound(tw, 1249);
    SetMode(tw, pw, kHurt, 26);
    SetPlayerAuxParam(SlotOf(tw), 8);
    // The speeds are set after SetMode so that they are what he leaves with: x is the negated
    // threshold, sending him backwards, and y is his jump speed, sending him up. Riding is not
    // cleared here, only attack and jump-ball.
    pw->localSpeed.x = -Value(pw, PhysParam::SpeedThreshold10);
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
    return 1;
}

// Request 26 marks him riding at speed; it never changes the mode but in
// the spin attack.
uint32_t pathMark(TaskWork* tw, PlayerWork* pw, bool holding) {
    // Strictly greater, so a speed exactly at the threshold does not count as fast.
    const bool fast = pw->localSpeed.x > Value(pw, PhysParam::SpeedThreshold10);
    if (holding) {
        // The flag may change although the result is 0: the return value reports a change of mode,
        // not whether the request had an effect.
        if (ModeOf(tw) == kCarryWalk || fast) tw->flags |= kPlayerRiding;
        return 0;
    }
    if (ModeOf(tw) == kRun || fast) tw->flags |= kPlayerRiding;
    // Riding is already set by the line above, since this branch needs fast as well. A slower spin
    // keeps its mode and gets no riding mark unless it had one.
    if (ModeOf(tw) == kSpin && fast) {
        SetMode(tw, pw, kRun, 11);
        TorvyFlightBits(tw) &= ~kTorvySpinActive;
        return 1;
    }
    return 0;
}

// Takes hold only from the air. On the ground it returns 0 before the release, so a carried object
// is kept.
uint32_t hangFromPath(TaskWork* tw, PlayerWork* pw, MotionWork* mw, bool release) {
    if (OnGround(tw)) return 0;
    if (release) TorvyReleaseHeld(tw, pw);
    Sound(tw, 34);
    SetMode(tw, pw, kHangMove, 93);
    pw->motion.frame = 0.0f;
    ClearObjectMotion(mw, pw);
    tw->flags = static_cast<uint16_t>((tw->flags & ~(kPlayerAttack | kPlayerJumpBall)) | kPlayerRiding);
    return 1;
}

// The event overrides: -1 when neither applies.
int32_t eventOverrides(TaskWork* tw, PlayerWork* pw, bool pathTest) {
    PlayerControlWork* c = tw->control;
    // The control pointer may be null, in which case neither override applies. Automatic movement
    // is tested first and returns 0, so the callers stop there and a pending request is not looked
    // at in that pass.
    if (c && c->autoMoveMode) {
        ApplyEventFacing(tw);
        return 0;
    }
    // Only the empty-handed caller passes pathTest as true; while he holds something a queued path
    // falls through to -1 and ordinary requests are handled.
    if (pathTest && c && c->pathQueue) {
        tw->flags &= ~kAirFlags;
        Enter(tw, kControlPath);
        (void)pw;
        return 1;
    }
    return -1;
}

} // namespace

} // namespace torvy

using namespace torvy;

// Answers a request while his hands are free. Event overrides come first, then the codes that need
// more than a table row, then kFree. Returns 1 when a new mode was entered and 0 otherwise,
// including for codes that are not listed.
uint32_t TorvyCheckRequest(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    const int32_t e = eventOverrides(tw, pw, true);
    // The result is signed so that -1 can mean "carry on"; 0 and 1 are final answers and are
    // passed straight back.
    if (e >= 0) return static_cast<uint32_t>(e);
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    // subMode carries the request code, and is read as such only once the pending flag has been
    // seen.
    const uint8_t code = tw->subMode;
    switch (code) {
    case kRequestStop:
        if (tw->flags & kPlayerAttack) tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
        tw->flags &= ~kPlayerRiding;
        TorvyToStand(tw, pw);
        return 1;
    case kRequestPath:
        return pathMark(tw, pw, false);
    case kRequestPathFrom:
        return hangFromPath(tw, pw, mw, false);
    case kRequestHold: {
        // The range test depends on the riding modes lying together in the Mode enum, from
        // kRideHang to kRideSwingB. He is already on the object, so the code is zeroed and his
        // mode is left alone.
        if (ModeOf(tw) >= kRideHang && ModeOf(tw) <= kRideSwingB) {
            tw->subMode = 0;
            return 0;
        }
        const Task* o = pw->heldObject;
        // Stays 0 when there is no held object or it has no work, so the height test below then
        // compares against 0.
        float hang = 0.0f;
        if (o && o->work) {
            hang = o->work->position.y;
            const CollisionInfo* c = o->work->collision;
            // Lowers the height to the bottom of the first collision entry. With the object at y
            // 50, the entry's centre.y at 4 and b at 10, hang becomes 50 + 4 - 10 = 44.
            if (c && c->entryCount && c->entries) hang += c->entries[0].centre.y - c->entries[0].b;
        }
        // Level counts as below. With hang at 44, a position of 44 gives kRideHang and motion 102,
        // while 45 gives kRideSlide and motion 105.
        const bool below = tw->position.y <= hang;
        SetMode(tw, pw, below ? kRideHang : kRideSlide, below ? 102 : 105);
        Sound(tw, 34);
        ClearObjectMotion(mw, pw);
        tw->flags &= ~kAirFlags;
        // Keeps the low 16 bits and zeroes the rest, so 0x00030012 becomes 0x00000012.
        tw->objectWord &= 0xFFFF;
        return 1;
    }
    case kRequestTakeAir:
        SetMode(tw, pw, kScripted, 30);
        pw->underwaterFrames = 0;
        tw->flags &= ~kAirFlags;
        return 1;
    case kRequestAction37: {
        // The cast is unchecked: whoever raises this request must have put a Task in workPtrB. The
        // pointer is read before SetMode and stored in heldObject after it.
        Task* object = static_cast<Task*>(tw->workPtrB);
        SetMode(tw, pw, kCarryStand, 62);
        pw->heldObject = object;
        if (object && object->work) object->work->flags |= 0x1000;
        tw->flags &= ~(0x0008 | kAirFlags);
        tw->flags |= kPlayerHolding;
        return 1;
    }
    case kRequestStageAction38:
        return hurt(tw, pw, false);
    case kRequestBoard:
        SetMode(tw, pw, kBoardFall, 110);
        // Changes his physics values in place. The order matters, because the display offset is
        // half of the raised height: a height of 10 becomes 12 and the offset 6. The jump speed
        // raised below is also the one hurt() uses for its upward throw.
        pw->physics[PhysParam::BodyHeight] += 2.0f;
        pw->physics[PhysParam::DisplayHeightOffset] = pw->physics[PhysParam::BodyHeight] * 0.5f;
        pw->physics[PhysParam::JumpSpeed] *= 1.2f;
        if (tw->flags & kPlayerAttack) tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
        tw->flags &= ~kPlayerRiding;
        return 1;
    default:
        break;
    }
    const RequestRow* r = rowOf(kFree, code);
    if (r == nullptr) return 0;
    applyRow(tw, pw, mw, *r);
    return 1;
}

// The counterpart for when he holds an object. Here kRequestStop is an ordinary row leading to
// kCarryStand, and codes with neither a case nor a row, such as kRequestHold and kRequestBoard,
// return 0 and change nothing.
uint32_t TorvyCheckRequestHolding(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    const int32_t e = eventOverrides(tw, pw, false);
    if (e >= 0) return static_cast<uint32_t>(e);
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    const uint8_t code = tw->subMode;
    switch (code) {
    case kRequestPath:
        return pathMark(tw, pw, true);
    case kRequestPathFrom:
        return hangFromPath(tw, pw, mw, true);
    case kRequestStageAction38:
        // Passes release as true so the object is dropped before the hurt mode begins; the
        // path-hang case above does the same.
        return hurt(tw, pw, true);
    default:
        break;
    }
    const RequestRow* r = rowOf(kHolding, code);
    if (r == nullptr) return 0;
    applyRow(tw, pw, mw, *r);
    return 1;
}

// How Zibex answers the requests of other parts of the game: the event
// overrides, then one of three tables (normal, while carrying, super form).
#include "characters/effects/character_effects.h"
#include "characters/zibex/zibex.h"
#include "characters/zibex/zibex_local.h"
#include "core/math/game_math.h"
#include "events/player_control.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_helpers.h"
#include "player/player_requests.h"

namespace zibex {

namespace {

// What a row of the normal table does besides setting mode and motion.
enum RowFlags : uint16_t {
    kStop = 0x0001,         // level and still
    kHalt = 0x0002,         // still
    kSetAttack = 0x0004,    // attack and jump-ball bits
    kSetRiding = 0x0008,
    kPathStart = 0x0010,    // path distance 0
    kBallSpeed = 0x0020,    // motion speed 5.0
    kFrameZero = 0x0040,    // his frame counter 0
    kClimbSound = 0x0080,   // sound 34, 778 as the robot
    kKeepsHold = 0x0100,    // a carried object stays in his hands
    kDrops = 0x0200,        // a carried object is dropped first
};

// rowOf finds a row by its code and applyRow carries it out, so a new fixed answer needs just a
// line in kRows, as long as its effects are among those applyRow tests for.
struct RequestRow {
    uint8_t code;
    Mode mode;
    int16_t motion;         // -1: per stand step
    uint16_t flags;
    int16_t sound;          // 0: none
};

// Codes with a fixed answer; the others are answered in handleSpecial.
constexpr RequestRow kRows[] = {
    {kRequestSpring, kPathRun, 11, kPathStart | kSetRiding | kDrops, 0},
    {kRequestGardenCarry, kPathRoll, 15, kPathStart | kSetAttack | kSetRiding | kDrops, 0},
    {kRequestBounce, kLaunched, 16, 0, 0},
    {kRequestLaunchKind3, kLaunched, 16, 0, 0},
    {kRequestDash, kDashed, 16, 0, 0},
    {kRequestAction5, kThrown, 70, 0, 0},
    {kRequestLaunch, kLaunched, 39, 0, 0},
    {kRequestLaunchKind2, kLaunched, 41, 0, 0},
    {kRequestByKind2, kHeld, 44, kStop, 0},
    {kRequestByKind3, kHeld, 45, kStop, 0},
    {kRequestAction11, kFall, 26, 0, 0},
    {kRequestByKind, kHeld, 0, kStop, 0},
    {kRequestBallPose, kHeld, 14, kStop | kSetAttack | kBallSpeed | kDrops, 767},
    {kRequestPushPose, kHeld, 21, kStop | kDrops, 0},
    {kRequestPose16, kHeld, 47, kStop | kKeepsHold, 0},
    {kRequestPose17, kHeld, 18, kStop | kKeepsHold, 0},
    {kRequestSeated, kLauncher, 65, kStop | kKeepsHold, 0},
    {kRequestPose20, kHeld, 77, kStop | kDrops, 0},
    {kRequestPose21, kHeld, 79, kStop, 0},
    {kRequestPose22, kHeld, 80, kStop, 0},
    {kRequestPose23, kHeld, 88, kDrops, 0},
    {kRequestLaunchDirected, kRoll, 15, kSetAttack | kDrops, 768},
    {kRequestStageAction34, kPosed, 3, kDrops, 0},
    {kRequestDrown, kOutOfAir, 85, kDrops, 0},
    {kRequestStageAction40, kHeld, 126, kStop, 0},
    {kRequestStageAction41, kPosed, 128, 0, 0},
    {kRequestStageAction42, kPosed, 129, kStop, 0},
    {kRequestStageAction43, kShaftFall, 18, kKeepsHold, 0},
    {kRequestBoard, kBoardFall, 105, 0, 0},
    {kRequestStageAction45, kPinball, 125, kSetAttack, 0},
};

// Linear search, first match wins. A code without a row gives null, which ZibexHandleRequest takes
// as a request he doesn't answer.
const RequestRow* rowOf(uint8_t code) {
    for (const RequestRow& r : kRows) {
        if (r.code == code) return &r;
    }
    return nullptr;
}

// Callers run leaveAttack first, because the flags here are only added: a leaveAttack afterwards
// would wipe the riding and attack bits just set. For kRequestSpring this means kPathRun with
// motion 11, path distance 0 and riding on; for kRequestBallPose, motion 14 at frame step 5.0, the
// attack bits and sound 767.
void applyRow(TaskWork* tw, MotionWork* mw, PlayerWork* pw, const RequestRow& r) {
    Enter(tw, r.mode);
    // A negative motion leaves the current one running.
    if (r.motion >= 0) SetMotion(pw, r.motion);
    if (r.flags & kStop) Stop(tw, mw, pw);
    if (r.flags & kHalt) Halt(mw, pw);
    if (r.flags & kSetAttack) tw->flags |= kPlayerAttack | kPlayerJumpBall;
    if (r.flags & kSetRiding) tw->flags |= kPlayerRiding;
    if (r.flags & kPathStart) pw->pathDistance = 0.0f;
    // Comes after SetMotion, so that this step has the last word over the motion chosen above.
    if (r.flags & kBallSpeed) pw->motionFrameStep = 5.0f;
    if (r.sound > 0) PlaySound(r.sound, tw, 0, 0);
}

// The common part of every answer: off any path or object he rode, and out
// of an attack.
void leaveAttack(TaskWork* tw) {
    tw->flags &= ~kPlayerRiding;
    // The jump-ball bit goes only together with the attack bit; a ball without an attack keeps it.
    if (tw->flags & kPlayerAttack) tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
}

// Onto a climbing path: still, riding it, his climb frame at 0.
void startClimb(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Mode mode, int32_t motion) {
    leaveAttack(tw);
    SetMode(tw, mode, motion);
    Sound(tw, 34, 778);
    StateOf(pw).frameCounter = 0.0f;
    Halt(mw, pw);
    // Has to come after leaveAttack, which has just cleared this bit.
    tw->flags |= kPlayerRiding;
}

// Answers with more to them than a row. -1: not one of them.
int32_t handleSpecial(TaskWork* tw, MotionWork* mw, PlayerWork* pw, uint8_t code) {
    // Whatever this returns from 0 up ends the search in ZibexHandleRequest; only -1 lets it go on
    // to kRows. A code given a case here therefore hides a row with the same code.
    State& s = StateOf(pw);
    const uint8_t slot = SlotOf(tw);
    switch (code) {
    case kRequestPose14:
        leaveAttack(tw);
        SetMode(tw, kHeld, IsMetal() ? 146 : 12);
        Halt(mw, pw);
        return 1;
    case kRequestStageClear:
        leaveAttack(tw);
        SetMode(tw, kHeld, 75);
        Stop(tw, mw, pw);
        ClearPlayerLook(slot);
        return 1;
    case kRequestStop:
        leaveAttack(tw);
        ZibexToStand(tw, mw, pw);
        return 1;
    // In kRun or kRoll the speed isn't looked at; in other modes localSpeed.x must be above
    // JogThreshold.
    case kRequestPath:
        // Only marks him riding when he runs fast enough; the mode stays.
        if (ModeOf(tw) == kRun || ModeOf(tw) == kRoll || pw->localSpeed.x > JogThreshold(pw))
            tw->flags |= kPlayerRiding;
        return 0;
    case kRequestPathAt:
        startClimb(tw, mw, pw, kClimbA, 67);
        // On top of the Halt in startClimb; kRequestPathFrom goes without this and stays merely
        // halted.
        Stop(tw, mw, pw);
        return 1;
    case kRequestGrab: {
        // Already on the bar: the request code is wiped and the mode kept, so the hang doesn't
        // start over. The range test relies on the bar modes standing side by side in the enum.
        if (ModeOf(tw) >= kBarHang && ModeOf(tw) <= kBarPull) {
            tw->subMode = 0;
            return 0;
        }
        leaveAttack(tw);
        const Task* bar = pw->heldObject;
        // The bar counts as near up to 16 units above him, and also when it is below him. With the
        // bar at 30 he hangs from it at height 14 (difference 16) but is pulled to it from height
        // 10 (difference 20). Without a bar task the answer is the pull.
        const bool near = bar && bar->work && bar->work->position.y - tw->position.y <= 16.0f;
        SetMode(tw, near ? kBarHang : kBarPull, near ? 94 : 101);
        Sound(tw, 34, 778);
        Halt(mw, pw);
        s.actionTimer = 0;
        return 1;
    }
    case kRequestPathFrom:
        // Any ground bit refuses this climb, and his mode and flags stay as they were.
        if (tw->flags & kPlayerGroundAny) return 0;
        startClimb(tw, mw, pw, kClimbB, 69);
        return 1;
    case kRequestHold: {
        // Same rule as for the bar: a repeated request on the pole is dropped without a new start.
        if (ModeOf(tw) >= kPoleHang && ModeOf(tw) <= kPoleRight) {
            tw->subMode = 0;
            return 0;
        }
        leaveAttack(tw);
        const Task* pole = pw->heldObject;
        float top = 0.0f;
        if (pole && pole->work) {
            top = pole->work->position.y;
            const CollisionInfo* c = pole->work->collision;
            // The first collision entry shifts the limit by its centre height less b. A pole at
            // 100 with centre 20 and b 15 gives 105: at 105 or lower he hangs with motion 89,
            // higher up he slides with motion 92. Without a pole task the limit is 0.
            if (c && c->entryCount && c->entries) top += c->entries[0].centre.y - c->entries[0].b;
        }
        const bool below = tw->position.y <= top;
        SetMode(tw, below ? kPoleHang : kPoleSlide, below ? 89 : 92);
        Sound(tw, 34, 778);
        Halt(mw, pw);
        s.actionTimer = 0;
        return 1;
    }
    case kRequestCaught:
        leaveAttack(tw);
        SetMode(tw, kCaught, 81);
        s.actionTimer = 180;
        Halt(mw, pw);
        if (!IsMetal()) PlaySound(1500, tw, 0, 0);
        return 1;
    case kRequestAction35:
        leaveAttack(tw);
        SetMode(tw, kCrash, 27);
        if (slot == 0 && !IsMetal()) PlaySound(1222, tw, 0, 0);
        s.dashCounter = 0;
        CreatePlayerBurstEffectTask(tw);
        return 1;
    case kRequestTakeAir:
        leaveAttack(tw);
        SetMode(tw, kPosed, 84);
        pw->underwaterFrames = 0;
        return 1;
    case kRequestAction37: {
        leaveAttack(tw);
        // The object to carry arrives in workPtrB. If it is null he still enters kHold with the
        // holding flag; only the mark on the object itself is left out.
        Task* object = static_cast<Task*>(tw->workPtrB);
        SetMode(tw, kHold, 37);
        pw->heldObject = object;
        if (object && object->work) object->work->flags |= 0x1000;
        tw->flags |= kPlayerHolding;
        return 1;
    }
    case kRequestStageAction38:
        // Tested before anything else, so that a second request while trapped neither puts the
        // timer back to 300 nor spawns another shell.
        if (ModeOf(tw) == kTrapped) return 1;
        leaveAttack(tw);
        SetMode(tw, kTrapped, 82);
        s.actionTimer = 300;
        SpawnPlayerShell(slot);
        Halt(mw, pw);
        return 1;
    case kRequestStageAction46:
        leaveAttack(tw);
        StartSuperForm(tw, pw);
        SetMode(tw, kSuperHover, 134);
        return 1;
    case kRequestMiss:
        leaveAttack(tw);
        SetMode(tw, kMiss, 86);
        if (IsMetal()) {
            PlayVoice(2046);
        } else {
            PlaySound(1502, tw, 0, 0);
        }
        return 1;
    default:
        return -1;
    }
}

// The event overrides that come before every table: an automatic facing,
// then a queued path.
int32_t eventOverrides(TaskWork* tw, MotionWork*, PlayerWork*, bool pathTest) {
    // Returns 0 or 1 when an override has taken over and -1 when the request may be looked at.
    // Automatic movement comes first, so a queued path waits until it is off. Without a control
    // record there is no override.
    PlayerControlWork* c = tw->control;
    if (c && c->autoMoveMode) {
        ApplyEventFacing(tw);
        return 0;
    }
    if (pathTest && c && c->pathQueue) {
        // Clears the jump-ball bit even without an attack, unlike leaveAttack.
        tw->flags &= ~(kPlayerAttack | kPlayerJumpBall | kPlayerRiding);
        Enter(tw, kControlPath);
        return 1;
    }
    return -1;
}

} // namespace

} // namespace zibex

using namespace zibex;

// The overrides run even with no request pending. After them the order is the launcher lock,
// handleSpecial, then kRows; a result of 0 means that he wasn't given a new answer.
uint32_t ZibexHandleRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const int32_t e = eventOverrides(tw, mw, pw, true);
    if (e >= 0) return static_cast<uint32_t>(e);
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    // The request code is handed over in subMode, next to the pending flag.
    const uint8_t code = tw->subMode;
    if (ModeOf(tw) == kLauncher) {
        // Held in a launcher he only leaves when launched or on a miss.
        if (code == kRequestLaunch28) {
            // This code is answered only here; outside kLauncher it has neither a case nor a row
            // and gives 0.
            leaveAttack(tw);
            SetMode(tw, kLaunched, 16);
            return 1;
        }
        // A miss goes on to handleSpecial; any other request leaves him seated.
        if (code != kRequestMiss) return 0;
    }
    const int32_t special = handleSpecial(tw, mw, pw, code);
    if (special >= 0) return static_cast<uint32_t>(special);
    const RequestRow* r = rowOf(code);
    if (r == nullptr) return 0;
    // Waits until a row is found, so that an unknown code doesn't cost him his attack or his ride.
    leaveAttack(tw);
    applyRow(tw, mw, pw, *r);
    return 1;
}

namespace zibex {

// Requests fall into three groups here: those answered with a carrying motion, those for which he
// lets go and which then go to the normal handler, and the rest, which return 0. A queued path
// isn't tested at first, hence the false.
uint32_t ZibexHandleCarryRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const int32_t e = eventOverrides(tw, mw, pw, false);
    if (e >= 0) return static_cast<uint32_t>(e);
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    const uint8_t code = tw->subMode;
    switch (code) {
    // The four launches share motion 55 here, where the normal table tells them apart by motions
    // 16, 39 and 41.
    case kRequestBounce: case kRequestLaunch: case kRequestLaunchKind2: case kRequestLaunchKind3:
        SetMode(tw, kCarryLaunched, 55);
        return 1;
    case kRequestDash:
        SetMode(tw, kCarryDashed, 55);
        return 1;
    case kRequestByKind2: case kRequestByKind3: case kRequestByKind:
        SetMode(tw, kHeld, 37);
        Stop(tw, mw, pw);
        return 1;
    case kRequestAction11:
        SetMode(tw, kCarryFall, 57);
        return 1;
    case kRequestStop:
        // Back to the carrying stand rather than ZibexToStand, so the object stays with him.
        SetMode(tw, kHold, 37);
        tw->flags &= ~(kPlayerLightDashArmed | kPlayerRiding);
        return 1;
    case kRequestPath:
        if (ModeOf(tw) == kCarryRun || pw->localSpeed.x > JogThreshold(pw)) tw->flags |= kPlayerRiding;
        return 0;
    case kRequestPose16: case kRequestPose17: case kRequestSeated: case kRequestStageAction43: {
        // Used without a null test: each of these four codes must keep its row in kRows.
        const RequestRow* r = rowOf(code);
        leaveAttack(tw);
        applyRow(tw, mw, pw, *r);
        return 1;
    }
    case kRequestCaught: {
        // Caught: he lets go, without the cry.
        ClearCarryLink(tw, pw);
        leaveAttack(tw);
        SetMode(tw, kCaught, 81);
        StateOf(pw).actionTimer = 180;
        Halt(mw, pw);
        return 1;
    }
    case kRequestSpring: case kRequestGardenCarry: case kRequestBallPose: case kRequestPose14:
    case kRequestPushPose: case kRequestStageClear: case kRequestPose20: case kRequestPose23:
    case kRequestLaunchDirected: case kRequestPathAt: case kRequestPathFrom: case kRequestStageAction34:
    case kRequestAction35: case kRequestStageAction38: case kRequestDrown: case kRequestStageAction46:
    case kRequestMiss:
        // The link is cut before the request is passed on, so the normal answer starts with his
        // hands free.
        ClearCarryLink(tw, pw);
        // The normal handler begins with its own overrides, this time with the path test, so a
        // queued path takes him before this request is read.
        return ZibexHandleRequest(tw, mw, pw);
    default:
        return 0;
    }
}

// Neither eventOverrides nor leaveAttack is used here, so riding and attack bits from before stay
// on unless a case or something it calls changes them. Codes without a case, such as kRequestGrab,
// return 0.
uint32_t ZibexHandleSuperRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    const uint8_t slot = SlotOf(tw);
    switch (tw->subMode) {
    case kRequestSpring:
        SetMode(tw, kSuperPathFly, 137);
        pw->pathDistance = 0.0f;
        tw->flags |= kPlayerRiding;
        return 1;
    case kRequestBounce:
        SetMode(tw, kSuperLaunchB, 139);
        return 1;
    case kRequestDash:
        SetMode(tw, kSuperLaunchA, 139);
        return 1;
    case kRequestByKind:
        SetMode(tw, kHeld, 134);
        Stop(tw, mw, pw);
        return 1;
    case kRequestBallPose:
        SetMode(tw, kHeld, 145);
        Stop(tw, mw, pw);
        tw->flags |= kPlayerAttack | kPlayerJumpBall;
        return 1;
    case kRequestPose14:
        SetMode(tw, kHeld, 138);
        return 1;
    case kRequestStageClear:
        SetMode(tw, kHeld, 143);
        Stop(tw, mw, pw);
        // The normal answer to a cleared stage has no such write to his physics values.
        pw->physics[PhysParam::BodyHeight] = 10.0f;
        ClearPlayerLook(slot);
        return 1;
    case kRequestStop:
        SetMode(tw, kSuperHover, 134);
        return 1;
    case kRequestPath:
        if (ModeOf(tw) == kSuperFly || pw->localSpeed.x > JogThreshold(pw)) tw->flags |= kPlayerRiding;
        return 0;
    case kRequestStageAction47:
        // The bit goes before ZibexToStand, so that the stand is already chosen with the super
        // form ended.
        pw->upgradeBits &= ~kUpgradeSuper;
        ZibexToStand(tw, mw, pw);
        return 1;
    case kRequestMiss:
        // A miss ends the super form as well, then uses the same mode, motion and sounds as the
        // normal answer.
        pw->upgradeBits &= ~kUpgradeSuper;
        SetMode(tw, kMiss, 86);
        if (IsMetal()) {
            PlayVoice(2046);
        } else {
            PlaySound(1502, tw, 0, 0);
        }
        return 1;
    default:
        return 0;
    }
}

} // namespace zibex

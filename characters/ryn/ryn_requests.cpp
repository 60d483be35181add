// How Ryn answers the requests of other parts of the game: the event
// overrides, then one table while she holds nothing and one while she holds
// an object.
#include "characters/ryn/ryn_local.h"
#include "core/level_state.h"
#include "events/player_control.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"

namespace ryn {

namespace {

// applyRow reads these bits, and a row may join several. kClearRiding and kSetRiding don't belong
// in one row: the set comes after the clear and would win.
enum RowFlags : uint32_t {
    kFullStop = 0x0001,   // rotations x, z 0; velocity and local speed 0
    kRestStop = 0x0002,   // rotations x, z 0; ClearObjectMotion; air flags cleared
    kHoldStop = 0x0004,   // as the full stop, riding cleared
    kDropJump = 0x0008,   // the jump flags cleared when set
    kClearAir = 0x0010,   // 0x0100, 0x0400, 0x2000
    kClearRiding = 0x0020,
    kSetRiding = 0x0040,
    kPathStart = 0x0080,  // path distance 0
    kDrop = 0x0100,       // the held object is dropped first
    kClearLook = 0x0200,
    kClearMotion = 0x0400, // rotations x, z 0 and ClearObjectMotion
    kClearOn8 = 0x0800,    // flags 0x0100, 0x0400 and 0x0008 cleared
    kLevelMotion = 0x1000, // motion 42 from level 15 on, else 32
};

// A motion of -1 means the row gives none itself and needs kLevelMotion to supply it.
struct RequestRow {
    uint8_t code;
    Mode mode;
    int16_t motion;
    uint32_t flags;
};

// Codes that need more than flags are answered before the table is searched, among them
// kRequestStop in RynTakeRequest. A code found nowhere is left unanswered.
constexpr RequestRow kFree[] = {
    {kRequestSpring, kPathLaunch, 11, kPathStart | kDropJump | kSetRiding},
    {kRequestBounce, kLaunched, 16, kClearAir},
    {kRequestLaunchKind3, kLaunched, 16, kClearAir},
    {kRequestDash, kDashLaunched, 16, kDropJump | kClearRiding},
    {kRequestLaunch, kLaunched, 49, kClearAir},
    {kRequestLaunchKind2, kLaunched, 51, kClearAir},
    {kRequestByKind2, kPose, 54, kFullStop},
    {kRequestAction11, kFall, 29, kDropJump | kClearRiding},
    {kRequestByKind, kPose, 0, kFullStop},
    {kRequestPushPose, kPose, 22, kFullStop},
    {kRequestPose16, kPose, 55, kFullStop | kClearAir},
    {kRequestPose17, kPose, 18, kFullStop | kClearAir},
    {kRequestSeated, kRest, 76, kRestStop},
    {kRequestStageClear, kPose, -1, kFullStop | kClearAir | kClearLook | kLevelMotion},
    {kRequestPose20, kPose, 77, kRestStop},
    {kRequestPose21, kPose, 79, kRestStop},
    {kRequestPose22, kPose, 80, kRestStop},
    {kRequestDrown, kFloat, 37, 0},
    {kRequestMiss, kMiss, 26, kClearAir},
};

// Rows without kDrop let her keep the object through the new mode. kRequestStop is an ordinary row
// here, as RynTakeRequestHolding doesn't treat it specially.
constexpr RequestRow kHolding[] = {
    {kRequestSpring, kPathLaunch, 11, kDrop | kPathStart | kDropJump | kSetRiding},
    {kRequestGardenCarry, kPathLaunch, 11, kDrop | kPathStart | kDropJump | kSetRiding},
    {kRequestBounce, kHoldLaunched, 63, kClearRiding},
    {kRequestLaunch, kHoldLaunched, 63, kClearRiding},
    {kRequestLaunchKind2, kHoldLaunched, 63, kClearRiding},
    {kRequestLaunchKind3, kHoldLaunched, 63, kClearRiding},
    {kRequestDash, kHoldDashLaunched, 63, kClearRiding},
    {kRequestByKind2, kPose, 47, kHoldStop},
    {kRequestByKind3, kPose, 47, kHoldStop},
    {kRequestByKind, kPose, 47, kHoldStop},
    {kRequestAction11, kHoldFall, 65, kClearRiding},
    {kRequestBallPose, kPose, 22, kDrop | kHoldStop},
    {kRequestPushPose, kPose, 22, kDrop | kHoldStop},
    {kRequestPose16, kPose, 55, kHoldStop},
    {kRequestPose17, kPose, 18, kHoldStop},
    {kRequestSeated, kRest, 76, kClearMotion | kClearRiding},
    {kRequestStageClear, kPose, -1, kDrop | kHoldStop | kClearLook | kLevelMotion},
    {kRequestPose20, kPose, 77, kDrop | kRestStop},
    {kRequestPose23, kPose, 32, kDrop | kHoldStop},
    {kRequestStop, kHoldStand, 47, kClearRiding},
    {kRequestLaunchDirected, kHoldStand, 47, kClearRiding},
    {kRequestStageAction43, kHoldStand, 47, kClearRiding},
    {kRequestDrown, kFloat, 37, kDrop},
    {kRequestMiss, kMiss, 26, kDrop | kClearAir},
};

// The first row with the code wins, so a second row for it would have no effect.
template <std::size_t N>
const RequestRow* rowOf(const RequestRow (&table)[N], uint8_t code) {
    for (const RequestRow& r : table)
        if (r.code == code) return &r;
    return nullptr;
}

// The yaw is kept, so she stops facing the way she did.
void stop(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    PlayerMotion(mw)->velocity = {0.0f, 0.0f, 0.0f};
    pw->localSpeed = {0.0f, 0.0f, 0.0f};
}

// Carries out the row's flags in a fixed order, whatever their bit order. The drop comes first
// because the toss in RynDropHeld is turned by her rotation, which a stop sets to 0 on x and z.
void applyRow(TaskWork* tw, MotionWork* mw, PlayerWork* pw, const RequestRow& r) {
    if (r.flags & kDrop) RynDropHeld(tw, pw);
    int32_t motion = r.motion;
    // Level and act share one number: level 14 act 3 is 0x0E03 and gives 32, level 15 act 0 is
    // 0x0F00 and gives 42.
    if (r.flags & kLevelMotion) motion = ((CurrentLevel << 8) | CurrentAct) > 0x0EFF ? 42 : 32;
    SetMode(tw, pw, r.mode, motion);
    if (r.flags & (kFullStop | kHoldStop)) stop(tw, mw, pw);
    if (r.flags & kHoldStop) tw->flags &= ~kPlayerRiding;
    if (r.flags & (kRestStop | kClearMotion)) {
        tw->rotation.x = 0;
        tw->rotation.z = 0;
        ClearObjectMotion(mw, pw);
    }
    if (r.flags & (kRestStop | kClearAir)) tw->flags &= ~kAirFlags;
    if ((r.flags & kDropJump) && (tw->flags & kPlayerAttack)) tw->flags &= ~kJumpFlags;
    if (r.flags & kClearRiding) tw->flags &= ~kPlayerRiding;
    if (r.flags & kSetRiding) tw->flags |= kPlayerRiding;
    if (r.flags & kPathStart) pw->pathDistance = 0.0f;
    if (r.flags & kClearLook) ClearPlayerLook(0);
}

// Request 26 marks her riding at speed; it never changes the mode.
uint32_t pathMark(TaskWork* tw, PlayerWork* pw, Mode runMode) {
    // The result is 0 even when it marks her, so the caller goes on as if no request had come.
    // runMode is kRun or kHoldWalk, depending on the table.
    if (ModeOf(tw) == runMode || pw->localSpeed.x > Value(pw, PhysParam::SpeedThreshold10)) {
        pw->pathDistance = 0.0f;
        if (tw->flags & kPlayerAttack) tw->flags &= ~kJumpFlags;
        tw->flags |= kPlayerRiding;
    }
    return 0;
}

uint32_t hangFromPath(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // On the ground the request is refused and nothing changes.
    if (OnGround(tw)) return 0;
    SetMode(tw, pw, kPathHang, 72);
    pw->motion.frame = 0.0f;
    PlayerMotion(mw)->velocity = {0.0f, 0.0f, 0.0f};
    pw->localSpeed = {0.0f, 0.0f, 0.0f};
    tw->flags = static_cast<uint16_t>((tw->flags & ~kJumpFlags) | kPlayerRiding);
    return 1;
}

// Expects her hands to be empty already; answer drops a held object before the call.
uint32_t caught(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    SetMode(tw, pw, kCaught, 75);
    StateOf(pw).struggleCounter = 180;
    ClearObjectMotion(mw, pw);
    if (tw->flags & kPlayerAttack) tw->flags &= ~kJumpFlags;
    tw->flags &= ~kPlayerRiding;
    Sound(tw, 1393);
    return 1;
}

// The counterpart of letGo and RynDropHeld, which clear the same bit 0x1000 and kPlayerHolding.
// The object to hold comes in through workPtrB.
uint32_t takeHeld(TaskWork* tw, PlayerWork* pw) {
    Task* object = static_cast<Task*>(tw->workPtrB);
    SetMode(tw, pw, kHoldStand, 47);
    pw->heldObject = object;
    if (object && object->work) object->work->flags |= 0x1000;
    tw->flags &= ~(kJumpFlags | 0x0008);
    tw->flags |= kPlayerHolding;
    return 1;
}

// The automatic move of an event comes first: 0 then; -1 when none runs.
int32_t autoMove(TaskWork* tw) {
    // While an event moves her, its step runs here and both callers return 0, so a pending request
    // is not looked at.
    PlayerControlWork* c = tw->control;
    if (c && c->autoMoveMode) {
        CheckPlayerAutoMove(tw);
        return 0;
    }
    return -1;
}

// The codes both tables answer alike, then the table's rows.
template <std::size_t N>
uint32_t answer(TaskWork* tw, MotionWork* mw, PlayerWork* pw, const RequestRow (&table)[N], Mode runMode) {
    const uint8_t code = tw->subMode;
    switch (code) {
    case kRequestPath:
        return pathMark(tw, pw, runMode);
    case kRequestPathFrom:
        return hangFromPath(tw, mw, pw);
    case kRequestCaught:
        // RynDropHeld does nothing with empty hands, so this case serves both tables.
        RynDropHeld(tw, pw);
        return caught(tw, mw, pw);
    case kRequestAction37:
        return takeHeld(tw, pw);
    default:
        break;
    }
    const RequestRow* r = rowOf(table, code);
    if (r == nullptr) return 0;
    applyRow(tw, mw, pw, *r);
    return 1;
}

} // namespace

} // namespace ryn

using namespace ryn;

// Returns 1 when it has changed her mode, and the caller should then skip the rest of its step, as
// RynSpinStep does. An automatic move comes before a queued path, and the path before a pending
// request.
uint32_t RynTakeRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (autoMove(tw) == 0) return 0;
    if (tw->control && tw->control->pathQueue) {
        tw->flags &= ~kAirFlags;
        Enter(tw, kControlPath);
        return 1;
    }
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    // kFree has no row for this code. She goes through RynSetMode1 here instead of taking a fixed
    // mode and motion from a table.
    if (tw->subMode == kRequestStop) {
        RynSetMode1(tw, mw, pw);
        if (tw->flags & kPlayerAttack) tw->flags &= ~kJumpFlags;
        tw->flags &= ~kPlayerRiding;
        return 1;
    }
    return answer(tw, mw, pw, kFree, kRun);
}

// Unlike RynTakeRequest it leaves the path queue alone, so a queued path waits until her hands are
// free.
uint32_t RynTakeRequestHolding(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (autoMove(tw) == 0) return 0;
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    return answer(tw, mw, pw, kHolding, kHoldWalk);
}

// TorvyMain: his set-up, the fixed order of a pass, the movement of each
// mode, his collision shapes, damage and his destructor.
#include <cmath>

#include "characters/frame/mode_rows.h"
#include "characters/frame/motion_table.h"
#include "characters/torvy/torvy_bound.h"
#include "characters/torvy/torvy_local.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/load/texture_packs.h"
#include "events/player_control.h"
#include "objects/common/jump_panels.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rings.h"
#include "objects/ground_query.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_chains.h"
#include "player/player_face.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_path_ride.h"
#include "player/player_speed_steps.h"

namespace torvy {

namespace {

// The body (row 0), the two spin-attack tips (1, 2, mode 20), the rotor
// (3, mode 15) and the hand zone of the garden pick-up (4, mode 64).
constexpr uint8_t kDamagesObjects = 0x40 | 0x80;
// The tips and the rotor start out disabled. TorvySetCollisionShapes disables them again at each
// call and then enables just what the current mode uses.
constexpr uint32_t kTipFlags = kEntryDamageable | kEntryWorldCentre | kEntryDisabled;
constexpr uint32_t kHandFlags = 0x2000 | kEntryTakesNoHits | 0x80000 | 0x100000 | 0x200000;
// The index of a row is its meaning: TorvySetCollisionShapes writes entries 0 to 3 by number,
// TorvyMain switches entry 4, and initialise passes the count 5. A new shape goes at the end, with
// that count and the size check of TorvySetCollisionShapes raised along with it.
const CollisionEntry kShapes[5] = {
    {0, kShapeBody, 0x07, kDamagesObjects, kEntryDamageable | kEntryWorldCentre, {0.0f, 0.0f, 0.0f}, 4.0f, 4.0f,
     0.65f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x72, kDamagesObjects, kTipFlags, {0.0f, 0.0f, 0.0f}, 6.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x72, kDamagesObjects, kTipFlags, {0.0f, 0.0f, 0.0f}, 6.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x72, kDamagesObjects, kTipFlags, {0.0f, 0.0f, 0.0f}, 5.5f, 1.75f, 0.0f, 0,
     {0, 0, 0}},
    {2, kShapeUprightCylinder, 0x70, 0, kHandFlags, {0.0f, 2.0f, 4.0f}, 3.5f, 10.0f, 0.0f, 0, {0, 0, 0}},
};

BoundMotionTable<kMotionRows, BoundMotionRows, BoundMotion> motionRows;

// The player whose pass runs: TorvyPlaySound asks its slot.
TaskWork* currentTaskWork;

// The first pass after motion `m` has left, for the speed kick of the runs.
bool justLeft(const PlayerWork* pw, uint16_t m) { return pw->motion.previous == m && pw->motion.current != m; }

} // namespace

PlayerMotionEntry* MotionTable() { return motionRows.Get(); }

// ---- small shared helpers ----

uint16_t Requested(const PlayerWork* pw) { return pw->motion.requested; }
// A motion that is requested but not yet current already counts. A decision that follows SetMode
// in the same pass therefore sees the new motion, although UpdatePlayerMotionState runs later in
// TorvyMain.
bool MotionPlays(const PlayerWork* pw, uint16_t m) { return pw->motion.requested == m || pw->motion.current == m; }

// A negative motion changes the mode and leaves the pending request alone. The parameter is signed
// and wider than the stored number for this reason.
void SetMode(TaskWork* tw, PlayerWork* pw, Mode mode, int32_t motion) {
    Enter(tw, mode);
    if (motion >= 0) pw->motion.requested = static_cast<uint16_t>(motion);
}

bool MotionEnded(const PlayerWork* pw, uint16_t m) { return PlayerMotionEnded(pw, m); }


// Slot 1 stays silent, as in TorvyPlaySound and TorvyPushSound.
void Sound(const TaskWork* tw, int32_t n) {
    if (SlotOf(tw) != 1) PlaySound(n, tw, 0, 0);
}

void GroundAligned(TaskWork* tw, MotionWork* mw) {
    tw->rotation.x = PlayerMotion(mw)->tiltX;
    tw->rotation.z = PlayerMotion(mw)->tiltZ;
}

// Levels him and clears his motion, but keeps the heading in rotation.y.
void Reset(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    ClearObjectMotion(mw, pw);
}

// Null both without a collision record and without a contact. A task that is returned can still
// lack its work record, so a caller that reads the work has to test that as well.
Task* TouchedTask(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c && c->lastOther ? c->lastOther->owner : nullptr;
}

// What he holds or, with nothing held (a pull object gripped), what he
// touches: the class is read from his own record.
uint32_t HeldClass(TaskWork* tw, const PlayerWork*) { return GetObjectSurfaceClass(tw); }

// The held object is tested first because the class is read from his own record: with empty hands
// it could describe a thing he merely touches.
bool HoldingLiftable(TaskWork* tw, const PlayerWork* pw) {
    return pw->heldObject && (HeldClass(tw, pw) & kClassLiftable);
}

// ---- The movement of the modes ----

namespace {

void standMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainSteerRun(tw, mw, pw);
    TorvySelectIdleMotion(tw, pw, mw);
}

void runMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The kick goes in before the run chain, so it already counts in this pass's movement.
    if (justLeft(pw, 22)) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
    if (PlayerChainRunUnlessStopped(tw, mw, pw)) {
        TorvySelectRunMotion(tw, pw, mw);
        return;
    }
    // A wall bonk.
    Sound(tw, 1239);
    SetMode(tw, pw, kBonk, 34);
    CreatePlayerBurstEffectTask(tw);
    // Both speeds turn round and keep three tenths of their size: a forward speed of 4 becomes
    // -1.2.
    pw->localSpeed.x *= -0.3f;
    pw->localSpeed.z *= -0.3f;
}

void pathRunMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainPathRun(tw, mw, pw);
    TorvySelectRunMotion(tw, pw, mw);
}

void pushWallMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Motion 24 gets the plain step, and the other motions press against the hit face. The sound
    // 1242 marks the first pass after 24.
    if (Requested(pw) == 24) {
        PlayerMoveStepG(tw, mw, pw);
    } else {
        PlayerFaceHitAndAccelerate(tw, mw, pw);
        TorvyPushSound(tw);
        if (justLeft(pw, 24)) Sound(tw, 1242);
    }
    PlayerSpeedStepSurface(tw, mw, pw);
    PlayerChainCollide(tw, mw, pw);
}

void flightMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepD(tw, mw, pw);
    // The control works between the speed step and the closing chain, so what it writes to the
    // motion work is there when the chain finishes the same pass.
    TorvyFlightControl(mw);
    PlayerChainFinish(tw, mw, pw);
}

void carryWalkMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (justLeft(pw, 61)) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
    PlayerChainRun(tw, mw, pw);
    TorvySelectRunMotion(tw, pw, mw);
}

void pushSidewaysMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainPushSideways(tw, mw, pw);
    TorvyPushSound(tw);
}

void climbMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // A speed of zero alone does not prove a stop. TorvyClimbStep gets this result too and takes
    // up the hold only when both say that he rests.
    const bool moved = PlayerMoveOnPathClamped(tw, mw, pw) != 0;
    TorvyClimbStep(tw, pw, mw, moved);
}

void hangMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const bool moved = PlayerMoveOnPathForward(tw, mw, pw) != 0;
    TorvyHangStep(tw, pw, mw, moved);
}

void panelJumpMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // A result of 31 still requests motion 95, while 32 leaves the request as it is.
    if (JumpPanelJump(tw, mw, pw) < 32) pw->motion.requested = 95;
}

void rideMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) { TorvyPlaceOnRide(tw, pw, mw); }
// He floats up toward the water surface above him.
void floatUpMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const ShadowGroundRecord& g = pw->groundQuery;
    const float centre = tw->position.y + Value(pw, PhysParam::DisplayHeightOffset);
    float v = 0.0f;
    // Until the motion has ended, or with no surface flagged above his centre, the speed stays 0
    // and overwrites what vertical speed he had.
    if (pw->motion.endFlag && g.aboveFlags != 0 && g.aboveHeight > centre) {
        // The rise slows to the remaining gap near the surface: a gap of 2 gives 0.4, a gap of 0.1
        // gives 0.1.
        v = std::fmin(g.aboveHeight - centre, 0.4f);
    }
    pw->localSpeed.y = v;
    PlayerChainTiltStand(tw, mw, pw);
}

// A row per mode: what the mode's movement runs. Scripted poses do not move;
// the board modes move by the board's own steps.
constexpr character::MoveRow<Mode> kMoves[] = {
    {kInit, nullptr},
    {kStand, standMove},
    {kRun, runMove},
    {kPathRun, pathRunMove},
    {kRoll, PlayerChainSteerBrake},
    {kPathRoll, PlayerChainPathBrake},
    {kJump, PlayerChainAir},
    {kLaunched, PlayerChainFly},
    {kDashLaunch, PlayerChainDashLaunched},
    {kDirectedLaunch, PlayerChainDirected},
    {kFall, PlayerChainAir},
    {kBrake, PlayerChainStand},
    {kPushWall, pushWallMove},
    {kHurt, PlayerChainStand},
    {kMode14, PlayerChainStand},
    {kFlight, flightMove},
    {kBonk, PlayerChainStand},
    {kSlide, PlayerChainSteerDrag},
    {kPose, nullptr},
    {kTiredFall, PlayerChainAir},
    {kSpin, PlayerChainSteerRun},
    {kLift, PlayerChainDrag},
    {kStandThrow, PlayerChainDrag},
    {kCarryStand, PlayerChainSteerRun},
    {kPush, PlayerChainPush},
    {kCarryWalk, carryWalkMove},
    {kRunThrow, PlayerChainPointsDrag},
    {kCarryBrake, PlayerChainStand},
    {kCarryFall, PlayerChainAir},
    {kCarryJump, PlayerChainAir},
    {kCarryLaunch, PlayerChainFly},
    {kCarryDashLaunch, PlayerChainDashLaunched},
    {kPushSideways, pushSidewaysMove},
    {kAirThrow, PlayerChainTiltPointsDrag},
    {kPull, PushTouchedObject},
    {kCarryPush, character::HeldScaleMove},
    {kClimbHold, climbMove},
    {kClimb, climbMove},
    {kHangMove, hangMove},
    {kHang39, hangMove},
    {kPanelJump, panelJumpMove},
    {kMode41, nullptr},
    {kStruggle, PlayerChainDrag},
    {kHeld, nullptr},
    {kRideHang, rideMove},
    {kRideSlide, rideMove},
    {kRideSwingA, rideMove},
    {kRideSwingB, rideMove},
    {kBoardFirst, BoardMove},
    {static_cast<Mode>(static_cast<int>(kBoardFirst) + 1), BoardMove},
    {kBoardCarve, BoardMove},
    {kBoardFall, BoardMove},
    {kBoardJump, BoardMove},
    {kBoardRamp, BoardMove},
    {kBoardTumble, BoardMove},
    {kBoardScripted, BoardMove},
    {kBoardLast, BoardMove},
    {kScripted, PlayerChainStand},
    {kControlPath, character::ControlPathMove},
    {kMode59, floatUpMove},
    {kMiss, character::MissMove<28>},
    {kHover, nullptr},
    {kClearPose, nullptr},
    {kPickUp, PlayerChainRun},
    {kPickHold, PlayerChainSteerRun},
    {kPickEnd, PlayerChainSteerRun},
    {kActionPose, PlayerChainSteerRun},
};
// A row placed out of the order that RowsInModeOrder accepts stops the build, so a new mode needs
// its row in the right place here.
static_assert(character::RowsInModeOrder(kMoves));

} // namespace

// The movement of a pass, chosen by the mode.
void Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    character::RunModeMove(kMoves, tw, mw, pw);
}

// The shapes of this pass: the body, and the tips or the rotor by mode.
void TorvySetCollisionShapes(TaskWork* tw, PlayerWork* pw) {
    CollisionInfo* c = tw->collision;
    // The code below writes entries by fixed index, so a record with fewer than five entries is
    // left untouched.
    if (c == nullptr || c->entryCount < 5) return;
    CollisionEntry* e = c->entries;
    // Width and disable bits go back to their defaults before the mode is looked at. Otherwise the
    // narrow flight body or an enabled tip would outlast its mode.
    e[0].a = 4.0f;
    for (int i = 1; i <= 3; ++i) e[i].flags |= kEntryDisabled;
    // Both strengths are 1 while the attack flag is set and 0 otherwise.
    SetBodyStrength(tw, (tw->flags & kPlayerAttack) ? 1 : 0, (tw->flags & kPlayerAttack) ? 1 : 0);
    if (ModeOf(tw) == kFlight) {
        e[0].a = 2.25f;
        e[3].flags &= ~kEntryDisabled;
        // The centre is in world space, two units behind him along his heading and 8.25 above his
        // position. With rotation.y at 0 that is x - 2 with z unchanged.
        e[3].centre = {tw->position.x - 2.0f * kvCos(tw->rotation.y), tw->position.y + 8.25f,
                       tw->position.z - 2.0f * kvSin(tw->rotation.y)};
    } else if (ModeOf(tw) == kSpin) {
        // The tip positions are only read here; they must already be in his State when the shapes
        // are set.
        const State& s = StateOf(pw);
        e[1].flags &= ~kEntryDisabled;
        e[2].flags &= ~kEntryDisabled;
        e[1].centre = s.spinTip[0];
        e[2].centre = s.spinTip[1];
    }
}

namespace {


// TorvyMain calls this while the mode is kInit and ends the pass afterwards. Without a player
// record it returns before entering kStand and before any task, texture set or destructor is set
// up.
void initialise(Task* task, TaskWork* tw, MotionWork* mw) {
    const uint8_t slot = SlotOf(tw);
    PlayerWork* pw = InitCharacterSlot(task, tw, mw, Character::Torvy);
    if (pw == nullptr) return;
    pw->motion.table = motionRows.Fresh(); // from the tables bound now, at every set-up
    pw->motion.requested = 0;
    // The pointer leads into the same player record, so the two share one lifetime.
    pw->motion.speedSource = &pw->motionFrameStep;
    InstallCharacterNodePoints(pw, Character::Torvy);
    if (InitCollision(task, kShapes, 5, 0) && tw->collision) {
        tw->collision->entries[0].a = Value(pw, PhysParam::BodyRadius);
    }
    Enter(tw, kStand);
    CreateTorvyHeadControl(slot);
    CreateTorvyLookTask(slot);
    LoadTexlistSet(2);
    pw->idleFrames = 0;
    // The whole State is replaced, so the rotor morph, flight timer and spin tips of an earlier
    // run cannot carry over.
    State& s = StateOf(pw);
    s = State{};
    tw->workWordA = 0;
    if (!(tw->flags & kPlayerAttack)) TorvyUpgradeParts(tw, mw, pw);
    // Both helper tasks find their player through objectWord, so the slot is stored right after
    // creation. If a task cannot be created, he goes on without it.
    if (Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, TorvyHelperTaskInit)) t->work->objectWord = slot;
    if (Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, TorvySwayTask)) t->work->objectWord = slot;
    if (slot == 0) SetDefaultStageCameraMode(4, 20);
    task->destructor = TorvyDestructor;
    if (GameMode != GameModeId::Menus) task->display = TorvyDisplay;
}

} // namespace

} // namespace torvy

using namespace torvy;

// These four accessors return references into his work bytes 0 to 3, so a caller can write through
// them. The numbers must stay distinct.
uint8_t& TorvyRotorPhase(TaskWork* tw) { return tw->workBytesA[0]; }
// Signed, because TorvySpinFlightRotors compares the direction with -1.
int8_t& TorvyFlapDirection(TaskWork* tw) { return tw->workSignedBytesA[1]; }
uint8_t& TorvyFlightBits(TaskWork* tw) { return tw->workBytesA[2]; }
uint8_t& TorvyControlBits(TaskWork* tw) { return tw->workBytesA[3]; }

// The owner is the record TorvyMain stored for the running pass. With none stored the sound still
// plays, without an owner.
void TorvyPlaySound(int32_t sound) {
    if (currentTaskWork != nullptr && SlotOf(currentTaskWork) == 1) return;
    PlaySound(sound, currentTaskWork, 0, 0);
}

void TorvyPushSound(TaskWork* tw) {
    if (SlotOf(tw) == 1) return;
    Task* t = TouchedTask(tw);
    // The touched task needs a work record and the surface class needs bit 0x0400; otherwise
    // pushing is silent. stopPushSound ends sound 15.
    if (t && t->work && (GetObjectSurfaceClass(tw) & 0x0400)) PlaySound3D(15, tw, 1, 0, 2);
}

// In these three queries a null record counts as not being in the action.
uint32_t IsTorvyInAction66(const TaskWork* tw) { return tw && ModeOf(tw) == kActionPose ? 1 : 0; }
uint32_t IsTorvyInAction22(const TaskWork* tw) { return tw && ModeOf(tw) == kStandThrow ? 1 : 0; }
uint32_t IsTorvyInAction34(const TaskWork* tw) { return tw && ModeOf(tw) == kPull ? 1 : 0; }

void TorvyToStand(TaskWork* tw, PlayerWork* pw) {
    Enter(tw, kStand);
    pw->idleFrames = 0;
    // Without motion work the mode still changes, but the earlier motion request remains.
    MotionWork* mw = PlayerMotionWorks[SlotOf(tw) & 7];
    if (mw) TorvySelectIdleMotion(tw, pw, mw);
}

// Returns 1 only when he enters kHurt. A hit on the board or while held returns 0, though the
// blink timer and the rumble have already started by then.
uint32_t TorvyCheckDamage(TaskWork* tw, PlayerWork* pw) {
    if (tw->spareByteA == 2) return 0;
    // Either the damage flag or surface bit 0x10000 is enough to hurt him.
    if (!(tw->flags & kPlayerDamaged) && !(pw->surfaceBits & 0x10000)) return 0;
    PlayerBlinkTimer(tw) = 120;
    StartRumblePulse(SlotOf(tw), 7, 59, 6);
    if (ModeOf(tw) >= kBoardFirst && ModeOf(tw) <= kBoardTumble) {
        // On the board a hit only tumbles him; no rings are lost.
        Sound(tw, 1249);
        SetMode(tw, pw, kBoardTumble, 115);
        tw->flags &= ~kPlayerDamaged;
        return 0;
    }
    if (ModeOf(tw) == kHeld) return 0;
    Sound(tw, 1249);
    SetMode(tw, pw, kHurt, 26);
    tw->flags &= ~kPlayerDamaged;
    SetPlayerAuxParam(SlotOf(tw), 8);
    // The knock sends him backward by one threshold and upward at jump speed.
    pw->localSpeed.x = -Value(pw, PhysParam::SpeedThreshold10);
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    // With the attack flag gone, TorvySetCollisionShapes sets his body strength to 0 again.
    tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
    return 1;
}

// The order of a pass matters: decisions pick the mode, the movement follows it, then come the
// motion and node points, and after those whatever reads them, such as the carried object.
void TorvyMain(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    if (ModeOf(tw) == kInit) {
        initialise(task, tw, mw);
        return;
    }
    PlayerWork* pw = BeginCharacterPass(tw, mw);
    if (pw == nullptr) return;
    // Stored before the decisions, because TorvyPlaySound reads it.
    currentTaskWork = tw;
    // In kMiss no decisions run; only the movement can act.
    if (ModeOf(tw) != kMiss) TorvyActions(tw, pw, mw);
    // Entry 4 is outside the loop of TorvySetCollisionShapes. It is switched after the decisions,
    // so a mode entered in this pass counts at once.
    SetShapeEnabled(tw, 4, ModeOf(tw) == kPickHold);
    Move(tw, mw, pw);
    UpdatePlayerMotionState(&pw->motion);
    if (!(tw->flags & kPlayerAttack)) {
        TorvyUpgradeParts(tw, mw, pw);
        UpdatePlayerNodePoints(tw, mw, pw);
    }
    TorvyHelperA(tw, pw);
    TorvyDisplay(task);
    // This places the object at the hand points, so it follows the node point update.
    if (pw->heldObject) TorvyCarryUpdate(tw, pw, mw);
    UpdatePlayerShadowGround(tw, &pw->groundQuery);
    // With the bit set, his shapes are neither updated nor registered in this pass.
    if (!(TorvyControlBits(tw) & kTorvyNoCollision) && tw->collision) {
        TorvySetCollisionShapes(tw, pw);
        RegisterCollision(tw);
        const Vec3& v = pw->localSpeed;
        // The radius grows with his speed: (3, 4, 0) adds 5 to BodyHeight.
        SetCollisionRadius(tw->collision,
                           std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) + Value(pw, PhysParam::BodyHeight));
    }
    ResetPlayerAction(tw, mw, pw);
}

void TorvyDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    // The rotor nodes belong to the bound tables, not to this task, so his changes to them have to
    // be undone.
    TorvyRestoreRotors();
    // The slot is freed only if it still belongs to this task; a successor already in it is left
    // alone.
    if (PlayerTasks[SlotOf(tw) & 7] == task) FreePlayerSlot(SlotOf(tw));
    StopSoundByOwner(tw);
    // A later TorvyPlaySound would otherwise use the record of a task that has ended.
    if (currentTaskWork == tw) currentTaskWork = nullptr;
    // Balances the LoadTexlistSet call of initialise.
    ReleaseTexlistSet(2);
}

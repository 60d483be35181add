// RynMain: her set-up, the fixed order of a pass, the movement of each mode,
// her damage reaction and her destructor.
#include <cmath>

#include "characters/frame/mode_rows.h"
#include "characters/frame/motion_table.h"
#include "characters/ryn/ryn_local.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "bosses/robots/companion/companion.h"
#include "events/player_control.h"
#include "objects/common/jump_panels.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rings.h"
#include "objects/ground_query.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/land_math.h"
#include "player/player_chains.h"
#include "player/player_face.h"
#include "player/player_effects.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_path_ride.h"
#include "player/player_speed_steps.h"

namespace ryn {

namespace {

// Her body (0), the weapon's attack sphere (1, during the swings) and the
// hand zone of the garden lift (2, mode 50).
constexpr uint8_t kDamagesObjects = 0x40 | 0x80;
constexpr uint8_t kSwingAttack = 0x03;   // the swing strikes at level 3
// The sphere and the hand zone both start disabled and have to be switched on by the modes that
// use them.
constexpr uint32_t kSphereFlags = kEntryDamageable | kEntryWorldCentre | kEntryDisabled;
constexpr uint32_t kHandFlags = 0x2000 | kEntryTakesNoHits | kEntryDisabled | 0x80000 | 0x100000 | 0x200000;
// The order is relied on elsewhere: initialise overwrites the radius of entry 0, and RynMain
// switches entry 2 by its index.
const CollisionEntry kShapes[3] = {
    {0, kShapeBody, 0x07, kDamagesObjects, kEntryDamageable | kEntryWorldCentre, {0.0f, 0.0f, 0.0f}, 3.5f, 3.5f,
     0.65f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x72, kDamagesObjects | kSwingAttack, kSphereFlags, {0.0f, 0.0f, 0.0f}, 7.5f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {2, kShapeUprightCylinder, 0x70, 0, kHandFlags, {0.0f, 2.0f, 4.0f}, 3.5f, 10.0f, 0.0f, 0, {0, 0, 0}},
};

// One writable table serves her; initialise rebuilds it through FreshMotionTable, which also
// discards row changes made during an earlier run.
BoundMotionTable<kMotionRows, BoundMotionRows, BoundMotion> motionRows;

// Tells that a motion has just given way to another. The modes ask this before
// UpdatePlayerMotionState runs in the same pass, so they see the change recorded by the pass
// before.
bool justLeft(const PlayerWork* pw, uint16_t m) { return pw->motion.previous == m && pw->motion.current != m; }

// The landing hit of the airborne swing sounds once per swing.
void swingHitSound(TaskWork* tw, PlayerWork* pw) {
    State& s = StateOf(pw);
    const CollisionInfo* c = tw->collision;
    // airSwingMove also serves the plain jump, so the motion number is what limits the sound to
    // the swing. hitSoundDone then keeps a lasting contact from repeating it.
    if (pw->motion.requested != 99 || s.hitSoundDone || c == nullptr || c->lastOther == nullptr) return;
    Sound(tw, (pw->upgradeBits & kWeaponUpgrade) ? 797 : 796);
    s.hitSoundDone = 1;
}

// Mode 46: she floats up toward the water surface above her.
void floatUp(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const ShadowGroundRecord& g = pw->groundQuery;
    const float centre = tw->position.y + Value(pw, PhysParam::DisplayHeightOffset);
    float v = 0.0f;
    // She rises only after the motion's end flag is set and while water lies above her centre;
    // otherwise the vertical speed is 0. The rise is the remaining gap, capped at 0.4, so a gap of
    // 1 gives 0.4 and a gap of 0.25 gives 0.25, and she does not overshoot the surface.
    if ((pw->motion.endFlag & 1) && g.aboveHeight > centre && (g.aboveFlags & 2)) {
        v = std::fmin(g.aboveHeight - centre, 0.4f);
    }
    pw->localSpeed.y = v;
    PlayerChainTiltStand(tw, mw, pw);
}

} // namespace

PlayerMotionEntry* FreshMotionTable() { return motionRows.Fresh(); }

PlayerMotionEntry* MotionTable() { return motionRows.Get(); }

// ---- small shared helpers ----


void SetMode(TaskWork* tw, PlayerWork* pw, Mode mode, int32_t motion) {
    Enter(tw, mode);
    if (motion >= 0) pw->motion.requested = static_cast<uint16_t>(motion);
}

void Sound(const TaskWork* tw, int32_t n) { PlaySound(n, tw, 0, 0); }

void GroundAligned(TaskWork* tw, MotionWork* mw) {
    tw->rotation.x = PlayerMotion(mw)->tiltX;
    tw->rotation.z = PlayerMotion(mw)->tiltZ;
}

// Null when there is no collision record or nothing was touched, so callers must test the result.
Task* TouchedTask(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c && c->lastOther ? c->lastOther->owner : nullptr;
}

// What she touches, or holds while she holds something: the class is read
// from her own record.
uint32_t SurfaceClass(TaskWork* tw) { return GetObjectSurfaceClass(tw); }

// Gives 0 for a missing table, a motion past the last row, or a row without an action or motion.
float FrameCountOf(const PlayerWork* pw, uint16_t motion) {
    const PlayerMotionEntry* t = pw->motion.table;
    if (t == nullptr || motion >= kMotionRows || t[motion].action == nullptr || t[motion].action->motion == nullptr)
        return 0.0f;
    return static_cast<float>(t[motion].action->motion->frameCount);
}

bool PadStick(uint8_t slot, int32_t* angle) {
    const PadState& p = PlayerPads[slot & 7];
    const float x = static_cast<float>(p.x1 * 256);
    const float y = static_cast<float>(p.y1 * 256);
    // The limit is 15000 squared. Along one axis a stick value of 58 gives 14848 and is ignored,
    // while 59 gives 15104 and counts. The angle is written only when the stick counts.
    if (x * x + y * y <= 2.25e8f) return false;
    if (angle) *angle = land::RadiansToAngle(std::atan2(y, x)) & 0xFFFF;
    return true;
}

// ---- The movement of the modes ----

namespace {

void standMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainSteerRun(tw, mw, pw);
    RynCommonStep(tw, mw, pw);
}

void runMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The threshold speed is added as motion 21 ends, so she gets her push after the start-up
    // motion, not during it. turnMove requests the same motion when it hands over to the run.
    if (justLeft(pw, 21)) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
    if (PlayerChainRunUnlessStopped(tw, mw, pw)) {
        RynActionStepG(tw, mw, pw);
        return;
    }
    // The run chain reports a stop, so she bounces back: both horizontal speeds are reversed and
    // the vertical one is kept.
    SetMode(tw, pw, kBounce, 30);
    CreatePlayerBurstEffectTask(tw);
    pw->localSpeed.x = -pw->localSpeed.x;
    pw->localSpeed.z = -pw->localSpeed.z;
}

void pathLaunchMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainPathRun(tw, mw, pw);
    RynActionStepG(tw, mw, pw);
}

void airSwingMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainAir(tw, mw, pw);
    swingHitSound(tw, pw);
}

void turnMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainStand(tw, mw, pw);
    // Once the turn is done and she has forward speed, she goes over to the run. Her yaw is set to
    // the wanted one last, after the move step.
    if (pw->localSpeed.x > 0.0f && AutoMoveArrived(tw)) {
        SetMode(tw, pw, kRun, 21);
        PlayerMoveStepE(tw, mw, pw);
        tw->rotation.y = PlayerMotion(mw)->wantedYaw;
    }
}

void pushWallMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Motion 22 is the lead-in to the push. After it she faces the object and pushes, with a sound
    // at the change and another while the surface is of the heavy class.
    if (pw->motion.requested == 22) {
        PlayerMoveStepG(tw, mw, pw);
    } else {
        PlayerFaceHitAndAccelerate(tw, mw, pw);
        if (SurfaceClass(tw) & 0x400) PlaySound3D(15, tw, 1, 0, 2);
        if (pw->motion.previous == 22) Sound(tw, 1286);
    }
    PlayerSpeedStepSurface(tw, mw, pw);
    PlayerChainCollide(tw, mw, pw);
}

void aimMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    int32_t angle = 0;
    // The stick angle picks the animation frame directly, a full turn spanning 32 frames: 16384
    // gives frame 8. With the stick at rest the last frame stays.
    if (PadStick(0, &angle)) pw->motion.frame = static_cast<float>(angle) / 65536.0f * 32.0f;
    if (GetHitWorkOfKind2(tw)) RynSetMode1(tw, mw, pw);
}

void spinMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The move depends on the motion within the spin: 91 and 92 run her own step and the full
    // movement, 88 and 89 a single move step. Collision and the sound are run for every motion of
    // the mode.
    const uint16_t m = pw->motion.requested;
    if (m == 91 || m == 92) {
        RynActionStepC(tw, mw, pw);
        PlayerMoveAndCollide(tw, mw, pw);
        PlayerSpeedStepAccel(tw, mw, pw);
    } else if (m == 88 || m == 89) {
        PlayerMoveStepE(tw, mw, pw);
    }
    PlayerChainCollide(tw, mw, pw);
    PlaySound3D(798, tw, 1, 0, 2);
}

void runSmashMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Motions 94 to 97 use the air movement; the rest of the smash is steered like a run.
    if (pw->motion.requested >= 94 && pw->motion.requested <= 97) {
        PlayerChainAir(tw, mw, pw);
    } else {
        PlayerChainSteerRun(tw, mw, pw);
    }
}

void holdWalkMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The same push as in runMove, here when the carrying motion 46 ends. This walk uses the plain
    // run chain and has no bounce.
    if (justLeft(pw, 46)) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
    PlayerChainRun(tw, mw, pw);
    RynActionStepG(tw, mw, pw);
}

void clampHangMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveOnPathClamped(tw, mw, pw);
    RynActionStepF(tw, mw, pw);
}

void pathHangMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveOnPathForward(tw, mw, pw);
    RynActionStepE(tw, mw, pw);
}

// A row per mode: what the mode's movement runs. Scripted poses, the form
// change and rest do not move.
constexpr character::MoveRow<Mode> kMoves[] = {
    {kInit, nullptr},
    {kStand, standMove},
    {kRun, runMove},
    {kPathLaunch, pathLaunchMove},
    {kPathPush, PlayerChainPathBrake},
    {kJump, airSwingMove},
    {kLaunched, PlayerChainFly},
    {kDashLaunched, PlayerChainDashLaunched},
    {kFall, PlayerChainAir},
    {kTurn, turnMove},
    {kPushWall, pushWallMove},
    {kHurt, PlayerChainTiltRun},
    {kMode12, PlayerChainStand},
    {kPose, nullptr},
    {kBounce, PlayerChainStand},
    {kAim, aimMove},
    {kBalance, RynActionStepD},
    {kTakeForm, nullptr},
    {kLeaveForm, nullptr},
    {kSwing, PlayerChainSteerDrag},
    {kSpin, spinMove},
    {kRunSmash, runSmashMove},
    {kAirSwing, airSwingMove},
    {kGrab, PlayerChainSteerRun},
    {kPutDown, PlayerChainDrag},
    {kHoldStand, PlayerChainSteerRun},
    {kHang, PlayerChainPush},
    {kHoldWalk, holdWalkMove},
    {kThrowRun, PlayerChainPointsDrag},
    {kHoldTurn, PlayerChainStand},
    {kHoldFall, PlayerChainAir},
    {kHoldJump, PlayerChainAir},
    {kHoldLaunched, PlayerChainFly},
    {kHoldDashLaunched, PlayerChainDashLaunched},
    {kPull, PlayerChainPushSideways},
    {kAirThrow, PlayerChainTiltPointsDrag},
    {kPushKind7, PushTouchedObject},
    {kWind, character::HeldScaleMove},
    {kClampHang, clampHangMove},
    {kClampMove, clampHangMove},
    {kPathHang, pathHangMove},
    {kPathMove, pathHangMove},
    {kPanelJump, character::PanelJumpMove},
    {kPanelStand, nullptr},
    {kCaught, PlayerChainDrag},
    {kControlPath, character::ControlPathMove},
    {kFloat, floatUp},
    {kMiss, character::MissMove<27>},
    {kRest, nullptr},
    {kLift, PlayerChainSteerRun},
    {kLiftHold, PlayerChainSteerRun},
    {kLiftPut, PlayerChainSteerRun},
    {kGardenAction, PlayerChainSteerRun},
    {kFreeMove, character::FreeMove},
};
// Stops the build when a row is out of mode order, so a new mode needs its row at the matching
// place. A null row means the mode has no movement.
static_assert(character::RowsInModeOrder(kMoves));

} // namespace

// The movement of a pass, chosen by the mode.
void Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    character::RunModeMove(kMoves, tw, mw, pw);
}

namespace {

void initialise(Task* task, TaskWork* tw, MotionWork* mw) {
    const uint8_t slot = SlotOf(tw);
    PlayerWork* pw = InitCharacterSlot(task, tw, mw, Character::Ryn);
    // Without a slot the set-up ends here, before Enter puts her into kStand.
    if (pw == nullptr) return;
    InstallCharacterNodePoints(pw, Character::Ryn);
    pw->motion.table = FreshMotionTable();
    pw->motion.requested = 0;
    pw->motion.speedSource = &pw->motionFrameStep;
    if (InitCollision(task, kShapes, 3, 0) && tw->collision) {
        // The body radius in kShapes is only a starting value; her physics record replaces it.
        tw->collision->entries[0].a = Value(pw, PhysParam::BodyRadius);
    }
    Enter(tw, kStand);
    // Balanced by the ReleaseTexlistSet call with the same number in RynDestructor.
    LoadTexlistSet(5);
    CreateRynHeadControl(slot);
    CreateRynModelTasks(slot);
    // Creates the cleared record in the player's block. StateOf may be used only after this.
    State& s = *NewStateIn(pw);
    task->destructor = RynDestructor;
    if (GameMode != GameModeId::Menus) task->display = RynDisplay;
    // A handle from an earlier run is dropped here without a free, so that a later CreateWaveField
    // starts a new task.
    ResetWaveFieldHandle();
    ClearGraxrobHandle();
    RynStageTable();
    s.formState = 0;
    SpawnRynPickupObjects();
    CreateRynFollower();
    RynStage12Task();
}

} // namespace

} // namespace ryn

using namespace ryn;

// Returns her to standing without requesting a motion and restarts the idle count before the
// common step runs.
void RynSetMode1(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    Enter(tw, kStand);
    pw->idleFrames = 0;
    RynCommonStep(tw, mw, pw);
}

// Returns 1 only when she is put into kHurt. A hit can still cost her shield or rings while the
// result is 0, in the scripted pose below.
uint32_t RynCheckDamage(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // A null player work is handled like invulnerability. The blink count is cleared too, so no
    // leftover protection remains afterwards.
    if (pw == nullptr || (pw->effectBits & kInvulnerable)) {
        tw->flags |= kPlayerDamageTaken;
        PlayerBlinkTimer(tw) = 0;
        return 0;
    }
    // While she blinks, a hit is thrown away and the count goes down by one per call. The 120 set
    // below therefore protects her for 120 calls.
    if (PlayerBlinkTimer(tw) != 0) {
        tw->flags &= ~kPlayerDamaged;
        --PlayerBlinkTimer(tw);
        tw->flags &= ~kPlayerDamageTaken;
        return 0;
    }
    // A surface with this bit hurts her even without a hit from an object. In kRest neither has an
    // effect.
    const bool hit = ((tw->flags & kPlayerDamaged) || (pw->surfaceBits & 0x10000)) && ModeOf(tw) != kRest;
    if (!hit) {
        tw->flags &= ~kPlayerDamageTaken;
        return 0;
    }
    State& s = StateOf(pw);
    uint32_t hurt = 0;
    if (ModeOf(tw) == kTakeForm || ModeOf(tw) == kLeaveForm) SpawnRynEffectAt(&tw->position);
    // In this one scene she keeps her pose and motion. She still loses what she holds and her
    // shield or rings, as the steps after the block run in both cases.
    const bool scripted = CurrentLevel == Level::Lumifair && CurrentAct == 1 && ModeOf(tw) == kPose &&
                          pw->motion.requested == 32;
    if (!scripted) {
        SetMode(tw, pw, kHurt, 24);
        tw->flags &= ~kPlayerDamaged;
        pw->localSpeed.x = -Value(pw, PhysParam::SpeedThreshold10);
        pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
        PlayerBlinkTimer(tw) = 120;
        StartRumblePulse(SlotOf(tw), 7, 59, 6);
        SetPlayerAuxParam(SlotOf(tw), 8);
        hurt = 1;
    }
    (void)s;
    (void)mw;
    tw->flags |= kPlayerDamageTaken;
    // The held object is dropped before the holding flag is cleared.
    if (pw->heldObject) RynDropHeld(tw, pw);
    tw->flags &= ~(kPlayerAttack | kPlayerHolding | kPlayerRequestPending | kPlayerRiding);
    // A barrier takes the place of the rings: both barrier bits go together and no ring is lost.
    if (pw->effectBits & (kEffectBarrier | kEffectThunderBarrier)) {
        pw->effectBits &= ~(kEffectBarrier | kEffectThunderBarrier);
    } else {
        LosePlayerRings(SlotOf(tw));
    }
    return hurt;
}

// The first pass only sets her up. After that the order is fixed: the action handler chooses the
// mode, Move acts on it, the motion is updated, and only then are display, ground query and
// collision done with the new position.
void RynMain(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    if (ModeOf(tw) == kInit) {
        initialise(task, tw, mw);
        return;
    }
    PlayerWork* pw = BeginCharacterPass(tw, mw);
    if (pw == nullptr) return;
    // A global stop forces the free mode on each pass it lasts, even over kMiss. Otherwise kMiss
    // skips the action handler, so no input or check there can take her out of it.
    if (GetGlobalStopFlags() != 0) {
        Enter(tw, kFreeMove);
    } else if (ModeOf(tw) != kMiss) {
        RynActionHandler(tw, mw, pw);
    }
    // Set on each pass from the mode just chosen, so the hand zone closes as soon as she leaves
    // the lift.
    SetShapeEnabled(tw, 2, ModeOf(tw) == kLiftHold);
    Move(tw, mw, pw);
    // Comes after Move, which reads the previous motion change through justLeft; updating earlier
    // would shift those checks by a pass.
    UpdatePlayerMotionState(&pw->motion);
    RynSetWeaponModel(pw);
    UpdatePlayerNodePoints(tw, mw, pw);
    RynDisplay(task);
    RynDrawAttachment(tw, pw);
    if (pw->heldObject) RynActionStepB(tw, mw, pw);
    // Taken at the moved position. floatUp reads this record during the next pass's Move.
    UpdatePlayerShadowGround(tw, &pw->groundQuery);
    RynActionStepA(tw, mw, pw);
    // During motion 42 she is not registered, so she takes no part in collision. Otherwise the
    // radius is brought up to date before the entry is handed in.
    if (pw->motion.requested != 42 && tw->collision) {
        UpdateCollisionRadius(tw);
        RegisterCollision(tw);
    }
    ResetPlayerAction(tw, mw, pw);
    // The pickup candidate and the request bits last for one pass and are cleared after their
    // readers have run.
    RynPickupCandidate = nullptr;
    StateOf(pw).frameRequests = 0;
}

void RynDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    // The slot is freed only if it still belongs to this task, so a late end cannot remove a newer
    // player from it.
    if (PlayerTasks[SlotOf(tw) & 7] == task) FreePlayerSlot(SlotOf(tw));
    StopSoundByOwner(tw);
    ReleaseTexlistSet(5);
}

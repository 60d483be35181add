// RynMain: her set-up, the fixed order of a pass, the movement of each mode,
// her damage reaction and her destructor.
#include <cmath>

#include "characters/ryn/ryn_local.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "bosses/graxrob_services.h"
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
constexpr uint32_t kSphereFlags = kEntryDamageable | kEntryWorldCentre | kEntryDisabled;
constexpr uint32_t kHandFlags = 0x2000 | kEntryTakesNoHits | kEntryDisabled | 0x80000 | 0x100000 | 0x200000;
const CollisionEntry kShapes[3] = {
    {0, kShapeBody, 0x07, kDamagesObjects, kEntryDamageable | kEntryWorldCentre, {0.0f, 0.0f, 0.0f}, 3.5f, 3.5f,
     0.65f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x72, kDamagesObjects | kSwingAttack, kSphereFlags, {0.0f, 0.0f, 0.0f}, 7.5f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {2, kShapeUprightCylinder, 0x70, 0, kHandFlags, {0.0f, 2.0f, 4.0f}, 3.5f, 10.0f, 0.0f, 0, {0, 0, 0}},
};

void groundSet(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepAccel(tw, mw, pw);
    PlayerGroundContact(tw, mw, pw);
    UpdatePlayerLocalSpeed(tw, mw, pw);
}

void followSet(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepD(tw, mw, pw);
    if (!PlayerFollowPoints(tw, mw, pw)) PlayerMoveStepF(tw, mw, pw);
}

void standSet(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveStepE(tw, mw, pw);
    PlayerMoveAndCollide(tw, mw, pw);
    groundSet(tw, mw, pw);
}

PlayerMotionEntry motionRows[kMotionRows];
bool motionRowsReady;

bool justLeft(const PlayerWork* pw, uint16_t m) { return pw->motion.previous == m && pw->motion.current != m; }

// The landing hit of the airborne swing sounds once per swing.
void swingHitSound(TaskWork* tw, PlayerWork* pw) {
    State& s = StateOf(pw);
    const CollisionInfo* c = tw->collision;
    if (pw->motion.requested != 99 || s.hitSoundDone || c == nullptr || c->lastOther == nullptr) return;
    Sound(tw, (pw->upgradeBits & kWeaponUpgrade) ? 797 : 796);
    s.hitSoundDone = 1;
}

// Mode 46: she floats up toward the water surface above her.
void floatUp(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const ShadowGroundRecord& g = pw->groundQuery;
    const float centre = tw->position.y + Value(pw, PhysParam::DisplayHeightOffset);
    float v = 0.0f;
    if ((pw->motion.endFlag & 1) && g.aboveHeight > centre && (g.aboveFlags & 2)) {
        v = std::fmin(g.aboveHeight - centre, 0.4f);
    }
    pw->localSpeed.y = v;
    PlayerSpeedStepD(tw, mw, pw);
    PlayerMoveStepG(tw, mw, pw);
    groundSet(tw, mw, pw);
}

} // namespace

PlayerMotionEntry* FreshMotionTable() {
    motionRowsReady = false;
    return MotionTable();
}

PlayerMotionEntry* MotionTable() {
    if (!motionRowsReady) {
        for (uint32_t i = 0; i < kMotionRows && i < BoundMotionRows(); ++i) {
            const BoundMotionRow e = BoundMotion(i);
            motionRows[i] = {e.action, e.nodeNumber, e.playMode, static_cast<uint8_t>(e.nextMotion), e.blendStep,
                             e.frameStep};
        }
        motionRowsReady = true;
    }
    return motionRows;
}

// ---- small shared helpers ----


void SetMode(TaskWork* tw, PlayerWork* pw, int8_t mode, int32_t motion) {
    tw->mode = mode;
    if (motion >= 0) pw->motion.requested = static_cast<uint16_t>(motion);
}

void Sound(const TaskWork* tw, int32_t n) { PlaySound(n, tw, 0, 0); }

void GroundAligned(TaskWork* tw, MotionWork* mw) {
    tw->rotation.x = PlayerMotion(mw)->tiltX;
    tw->rotation.z = PlayerMotion(mw)->tiltZ;
}

Task* TouchedTask(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c && c->lastOther ? c->lastOther->owner : nullptr;
}

// What she touches, or holds while she holds something: the class is read
// from her own record.
uint32_t SurfaceClass(TaskWork* tw) { return GetObjectSurfaceClass(tw); }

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
    if (x * x + y * y <= 2.25e8f) return false;
    if (angle) *angle = land::RadiansToAngle(std::atan2(y, x)) & 0xFFFF;
    return true;
}

// The movement of a pass, chosen by the mode.
void Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    switch (tw->mode) {
    case kStand:
        standSet(tw, mw, pw);
        RynCommonStep(tw, mw, pw);
        break;
    case kRun:
        if (justLeft(pw, 21)) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
        PlayerMoveAndCollide(tw, mw, pw);
        PlayerSpeedStepAccel(tw, mw, pw);
        if (PlayerGroundContact(tw, mw, pw) == kMoveStopped) {
            SetMode(tw, pw, kBounce, 30);
            CreatePlayerBurstEffectTask(tw);
            pw->localSpeed.x = -pw->localSpeed.x;
            pw->localSpeed.z = -pw->localSpeed.z;
        } else {
            UpdatePlayerLocalSpeed(tw, mw, pw);
            RynActionStepG(tw, mw, pw);
        }
        break;
    case kPathLaunch:
        PlayerSpeedStepGravity(tw, mw, pw);
        PlayerSpeedStepC(tw, mw, pw);
        PlayerMoveOnPath(tw, mw, pw);
        RynActionStepG(tw, mw, pw);
        break;
    case kPathPush:
        PlayerSpeedStepB(tw, mw, pw);
        PlayerSpeedStepC(tw, mw, pw);
        PlayerMoveOnPath(tw, mw, pw);
        break;
    case kJump:
    case kAirSwing:
        followSet(tw, mw, pw);
        groundSet(tw, mw, pw);
        swingHitSound(tw, pw);
        break;
    case kLaunched:
    case kHoldLaunched:
        PlayerMoveStepF(tw, mw, pw);
        groundSet(tw, mw, pw);
        break;
    case kDashLaunched:
    case kHoldDashLaunched:
        PlayerMoveStepDashLaunched(tw, mw, pw);
        groundSet(tw, mw, pw);
        break;
    case kFall:
    case kHoldFall:
    case kHoldJump:
        followSet(tw, mw, pw);
        groundSet(tw, mw, pw);
        break;
    case kTurn:
        PlayerMoveStepG(tw, mw, pw);
        groundSet(tw, mw, pw);
        if (pw->localSpeed.x > 0.0f && AutoMoveArrived(tw)) {
            SetMode(tw, pw, kRun, 21);
            PlayerMoveStepE(tw, mw, pw);
            tw->rotation.y = PlayerMotion(mw)->wantedYaw;
        }
        break;
    case kPushWall:
        if (pw->motion.requested == 22) {
            PlayerMoveStepG(tw, mw, pw);
        } else {
            PlayerFaceHitAndAccelerate(tw, mw, pw);
            if (SurfaceClass(tw) & 0x400) PlaySound3D(15, tw, 1, 0, 2);
            if (pw->motion.previous == 22) Sound(tw, 1286);
        }
        PlayerSpeedStepSurface(tw, mw, pw);
        PlayerGroundContact(tw, mw, pw);
        UpdatePlayerLocalSpeed(tw, mw, pw);
        break;
    case kHurt:
        PlayerSpeedStepD(tw, mw, pw);
        PlayerMoveAndCollide(tw, mw, pw);
        groundSet(tw, mw, pw);
        break;
    case kMode12:
    case kBounce:
    case kHoldTurn:
        PlayerMoveStepG(tw, mw, pw);
        groundSet(tw, mw, pw);
        break;
    case kAim: {
        int32_t angle = 0;
        if (PadStick(0, &angle)) pw->motion.frame = static_cast<float>(angle) / 65536.0f * 32.0f;
        if (GetHitWorkOfKind2(tw)) RynSetMode1(tw, mw, pw);
        break;
    }
    case kBalance:
        RynActionStepD(tw, mw, pw);
        break;
    case kSwing:
        PlayerMoveStepE(tw, mw, pw);
        PlayerSpeedStepDrag(tw, mw, pw);
        groundSet(tw, mw, pw);
        break;
    case kSpin: {
        const uint16_t m = pw->motion.requested;
        if (m == 91 || m == 92) {
            RynActionStepC(tw, mw, pw);
            PlayerMoveAndCollide(tw, mw, pw);
            PlayerSpeedStepAccel(tw, mw, pw);
        } else if (m == 88 || m == 89) {
            PlayerMoveStepE(tw, mw, pw);
        }
        PlayerGroundContact(tw, mw, pw);
        UpdatePlayerLocalSpeed(tw, mw, pw);
        PlaySound3D(798, tw, 1, 0, 2);
        break;
    }
    case kRunSmash:
        if (pw->motion.requested >= 94 && pw->motion.requested <= 97) {
            followSet(tw, mw, pw);
            groundSet(tw, mw, pw);
        } else {
            standSet(tw, mw, pw);
        }
        break;
    case kGrab:
    case kHoldStand:
    case kLift:
    case kLiftHold:
    case kLiftPut:
    case kGardenAction:
        standSet(tw, mw, pw);
        break;
    case kPutDown:
    case kCaught:
        PlayerSpeedStepDrag(tw, mw, pw);
        groundSet(tw, mw, pw);
        break;
    case kHang:
        PlayerFaceHitAndAccelerate(tw, mw, pw);
        PlayerSpeedStepSurface(tw, mw, pw);
        PlayerGroundContact(tw, mw, pw);
        UpdatePlayerLocalSpeed(tw, mw, pw);
        break;
    case kHoldWalk:
        if (justLeft(pw, 46)) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
        PlayerMoveAndCollide(tw, mw, pw);
        groundSet(tw, mw, pw);
        RynActionStepG(tw, mw, pw);
        break;
    case kThrowRun:
        PlayerMoveStepOnPoints(tw, mw, pw);
        PlayerSpeedStepDrag(tw, mw, pw);
        groundSet(tw, mw, pw);
        break;
    case kPull:
        PlayerFaceHitAndAccelerate(tw, mw, pw);
        PlayerRunStepAlias(tw, mw, pw);
        PlayerGroundContact(tw, mw, pw);
        UpdatePlayerLocalSpeed(tw, mw, pw);
        break;
    case kAirThrow:
        PlayerSpeedStepD(tw, mw, pw);
        PlayerMoveStepOnPoints(tw, mw, pw);
        PlayerSpeedStepDrag(tw, mw, pw);
        groundSet(tw, mw, pw);
        break;
    case kPushKind7:
        PushTouchedObject(tw, mw, pw);
        break;
    case kWind:
        ScaleHeldObjectToMotionFrame(pw);
        break;
    case kClampHang:
    case kClampMove:
        PlayerMoveOnPathClamped(tw, mw, pw);
        RynActionStepF(tw, mw, pw);
        break;
    case kPathHang:
    case kPathMove:
        PlayerMoveOnPathForward(tw, mw, pw);
        RynActionStepE(tw, mw, pw);
        break;
    case kPanelJump:
        tw->flags &= ~kPlayerGroundHeld;
        JumpPanelJump(tw, mw, pw);
        break;
    case kControlPath:
        FollowControlPath(tw);
        break;
    case kFloat:
        floatUp(tw, mw, pw);
        break;
    case kMiss:
        if (OnGround(tw)) pw->motion.requested = 27;
        PlayerSpeedStepD(tw, mw, pw);
        PlayerMoveStepG(tw, mw, pw);
        groundSet(tw, mw, pw);
        break;
    case kFreeMove:
        DebugFreeMove(tw);
        break;
    default:
        // Scripted poses, the form change and rest (13, 17, 18, 43, 48) do not move.
        break;
    }
}

namespace {

void initialise(Task* task, TaskWork* tw, MotionWork* mw) {
    const uint8_t slot = SlotOf(tw);
    PlayerWork* pw = InitCharacterSlot(task, tw, mw, Character::Ryn);
    if (pw == nullptr) return;
    InstallCharacterNodePoints(pw, Character::Ryn);
    pw->motion.table = FreshMotionTable();
    pw->motion.requested = 0;
    pw->motion.speedSource = &pw->motionFrameStep;
    if (InitCollision(task, kShapes, 3, 0) && tw->collision) {
        tw->collision->entries[0].a = Value(pw, PhysParam::BodyRadius);
    }
    tw->mode = kStand;
    LoadTexlistSet(5);
    CreateRynHeadControl(slot);
    CreateRynModelTasks(slot);
    State& s = *NewStateIn(pw);
    task->destructor = RynDestructor;
    if (GameMode != GameModeId::Menus) task->display = RynDisplay;
    ResetWaveFieldHandle();
    // pending: ClearGraxrobHandle()
    RynStageTable();
    s.formState = 0;
    SpawnRynPickupObjects();
    CreateRynFollower();
    RynStage12Task();
}

} // namespace

} // namespace ryn

using namespace ryn;

void RynSetMode1(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    tw->mode = kStand;
    pw->idleFrames = 0;
    RynCommonStep(tw, mw, pw);
}

uint32_t RynCheckDamage(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (pw == nullptr || (pw->effectBits & kInvulnerable)) {
        tw->flags |= kPlayerDamageTaken;
        PlayerBlinkTimer(tw) = 0;
        return 0;
    }
    if (PlayerBlinkTimer(tw) != 0) {
        tw->flags &= ~kPlayerDamaged;
        --PlayerBlinkTimer(tw);
        tw->flags &= ~kPlayerDamageTaken;
        return 0;
    }
    const bool hit = ((tw->flags & kPlayerDamaged) || (pw->surfaceBits & 0x10000)) && tw->mode != kRest;
    if (!hit) {
        tw->flags &= ~kPlayerDamageTaken;
        return 0;
    }
    State& s = StateOf(pw);
    uint32_t hurt = 0;
    if (tw->mode == kTakeForm || tw->mode == kLeaveForm) SpawnRynEffectAt(&tw->position);
    const bool scripted = CurrentLevel == Level::Lumifair && CurrentAct == 1 && tw->mode == kPose &&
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
    if (pw->heldObject) RynDropHeld(tw, pw);
    tw->flags &= ~(kPlayerAttack | kPlayerHolding | kPlayerRequestPending | kPlayerRiding);
    if (pw->effectBits & (kEffectBarrier | kEffectThunderBarrier)) {
        pw->effectBits &= ~(kEffectBarrier | kEffectThunderBarrier);
    } else {
        LosePlayerRings(SlotOf(tw));
    }
    return hurt;
}

void RynMain(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    if (tw->mode == kInit) {
        initialise(task, tw, mw);
        return;
    }
    PlayerWork* pw = BeginCharacterPass(tw, mw);
    if (pw == nullptr) return;
    if (GetGlobalStopFlags() != 0) {
        tw->mode = kFreeMove;
    } else if (tw->mode != kMiss) {
        RynActionHandler(tw, mw, pw);
    }
    SetShapeEnabled(tw, 2, tw->mode == kLiftHold);
    Move(tw, mw, pw);
    UpdatePlayerMotionState(&pw->motion);
    RynSetWeaponModel(pw);
    UpdatePlayerNodePoints(tw, mw, pw);
    RynDisplay(task);
    RynDrawAttachment(tw, pw);
    if (pw->heldObject) RynActionStepB(tw, mw, pw);
    UpdatePlayerShadowGround(tw, &pw->groundQuery);
    RynActionStepA(tw, mw, pw);
    if (pw->motion.requested != 42 && tw->collision) {
        UpdateCollisionRadius(tw);
        RegisterCollision(tw);
    }
    ResetPlayerAction(tw, mw, pw);
    RynPickupCandidate = nullptr;
    StateOf(pw).frameRequests = 0;
}

void RynDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    if (PlayerTasks[SlotOf(tw) & 7] == task) FreePlayerSlot(SlotOf(tw));
    StopSoundByOwner(tw);
    ReleaseTexlistSet(5);
}

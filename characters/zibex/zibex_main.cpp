// ZibexMain: his set-up, the fixed order of a pass, the movement of each
// mode and his destructor.
#include <cmath>

#include "characters/effects/character_effects.h"
#include "characters/frame/motion_table.h"
#include "characters/zibex/zibex.h"
#include "characters/zibex/zibex_local.h"
#include "characters/zibex/zibex_bound.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/flow/stage.h"
#include "events/player_control.h"
#include "frontend/menus/menus.h"
#include "objects/ground_query.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_chains.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_path_ride.h"
#include "player/player_speed_steps.h"

namespace zibex {

namespace {

// Body (entry 0) and the shape of the garden call (entry 1, mode 72 only).
// The body is every character's: a column of half height 4 with a foot of
// 0.65 to stand on solids, pushed by the objects of all kinds (his height
// of 10 is the physics row's, not the column's); its radius is set at start.
// Its attacks reach the objects and enemies (kinds 2-5), never the other
// players; its strength is set every pass.
constexpr uint8_t kBodyDamagesObjects = 0x40 | 0x80;
// The order of the entries matters: initialise writes the body radius into entry 0 and
// BodyStrength switches entry 1 by its index. Entry 1 starts disabled.
const CollisionEntry kShapes[2] = {
    {0, kShapeBody, 0x07, kBodyDamagesObjects, kEntryWorldCentre | kEntryDamageable, {0.0f, 0.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0,
     {0, 0, 0}},
    {0, kShapeSphere, 0, 0, kEntryDisabled | kEntryGivesNoHits, {0.0f, 5.0f, 6.0f}, 8.0f, 0.0f, 0.0f, 0,
     {0, 0, 0}},
};

// The player framework's motion rows, made from the bound table.
BoundMotionTable<147, BoundMotionRows, BoundMotion> MotionTable;

// Running, with a head-on crash at speed sending him into the crash mode.
void runOrCrash(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool crashes) {
    // The stop result of the finishing chain is what triggers a crash. Carrying runs pass crashes
    // as false, so a blocked run with an object in his hands stays in its mode.
    PlayerMoveAndCollide(tw, mw, pw);
    if (PlayerChainFinish(tw, mw, pw) == kMoveStopped && crashes) CrashStart(tw, mw, pw);
}

// Below the jog threshold nothing is spawned and bit 0 of the spin history stays clear for this
// pass.
void spinEffects(TaskWork* tw, PlayerWork* pw) {
    if (pw->localSpeed.x >= JogThreshold(pw)) {
        SpawnZibexSpinEffect(tw);
        SpawnZibexTrailEffect(tw);
        StateOf(pw).spinHistory |= 1;
    }
}

} // namespace

// The movement of a pass, chosen by the mode.
void Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    State& s = StateOf(pw);
    switch (ModeOf(tw)) {
    case kStand:
    case kHold:
    case kGarden72:
    case kGarden73:
    case kGarden74:
        PlayerChainSteerRun(tw, mw, pw);
        // The four other modes of this group share the steering but not the choice of idle motion.
        // The mode is read again after the chain, so a change made there is respected.
        if (ModeOf(tw) == kStand) ZibexStandStep(tw, mw, pw);
        break;
    case kRun:
    case kCarryRun: {
        const uint16_t leaving = ModeOf(tw) == kRun ? 30 : 36;
        // On the change out of motion 30 (36 when carrying) he gets one walk threshold of forward
        // speed. While that motion is requested, ZibexRunMotionBySpeed leaves it alone, so this
        // marks the moment it has given way to another.
        if (pw->motion.previous == leaving && pw->motion.current != leaving) pw->localSpeed.x += WalkThreshold(pw);
        runOrCrash(tw, mw, pw, ModeOf(tw) == kRun);
        // The mode is tested again because runOrCrash may have entered kCrash with motion 27,
        // which a motion chosen by speed would overwrite.
        if (ModeOf(tw) == kRun || ModeOf(tw) == kCarryRun) ZibexRunMotionBySpeed(tw, mw, pw);
        break;
    }
    case kPathRun:
        PlayerChainPathRun(tw, mw, pw);
        ZibexRunMotionBySpeed(tw, mw, pw);
        break;
    case kCharge:
        PlayerMoveStepE(tw, mw, pw);
        PlayerChainStand(tw, mw, pw);
        SpawnChargeFlash(tw);
        // On the ground a light ball appears in roughly one pass out of ten.
        if ((tw->flags & kPlayerGroundAny) && Random01() < 0.1f) SpawnChargeLightBalls(tw);
        break;
    case kRoll:
        PlayerChainSteerBrake(tw, mw, pw);
        spinEffects(tw, pw);
        break;
    case kStraightDash: {
        // The dash step sets the velocity first, so the ground contact after it works on this
        // pass's movement and can report that he was stopped.
        ZibexDashStep(tw, mw, pw);
        const int32_t r = PlayerGroundContact(tw, mw, pw);
        UpdatePlayerLocalSpeed(tw, mw, pw);
        if (r == kMoveStopped) {
            // Once the mode is kCrash, StraightDashAction no longer gets to end the dash. Its
            // clean-up of the counter, the ball flag and sound 764 is therefore done here as well.
            CrashStart(tw, mw, pw);
            s.dashCounter = 0;
            tw->flags &= ~kPlayerJumpBall;
            StopSoundById(764);
        }
        SpawnZibexSpinEffect(tw);
        s.spinHistory |= 1;
        break;
    }
    case kPathRoll:
        PlayerChainPathBrake(tw, mw, pw);
        SpawnZibexTrailEffect(tw);
        break;
    case kBallJump:
    case kFall:
    case kCarryFall:
    case kCarryJump:
        PlayerChainAir(tw, mw, pw);
        break;
    case kLaunched:
    case kCarryLaunched:
        PlayerChainFly(tw, mw, pw);
        break;
    case kDashed:
    case kCarryDashed:
        PlayerChainDashLaunched(tw, mw, pw);
        break;
    case kThrown:
        PlayerChainDirected(tw, mw, pw);
        break;
    case kSkid:
    case kRecover:
    case kCrash:
    case kCarrySkid:
    case kPosed:
        PlayerChainStand(tw, mw, pw);
        break;
    case kHoming:
        PlayerSpeedStepD(tw, mw, pw);
        // The homing step sets the velocity toward the target before the collision chain runs, so
        // the chain deals with the new direction in the same pass.
        ZibexHomingStep(tw, mw, pw);
        PlayerChainCollide(tw, mw, pw);
        SpawnZibexSpinEffect(tw);
        SpawnZibexTrailEffect(tw);
        s.spinHistory |= 1;
        break;
    case kHurt:
        // This speed step is limited to the ground, so the airborne part of the knock-back set by
        // ZibexCheckDamage goes without it.
        if (tw->flags & kPlayerGroundAny) PlayerSpeedStepD(tw, mw, pw);
        PlayerChainStand(tw, mw, pw);
        break;
    case kSlide:
        PlayerChainSteerDrag(tw, mw, pw);
        break;
    case kLightDash:
        PlayerSpeedStepD(tw, mw, pw);
        // Zero means that no target is left or that he has chased the same one for too long. He
        // changes to the fall, but the collision chain below still completes this pass's movement.
        if (!ZibexLightDashStep(tw, mw, pw)) SetMode(tw, kFall, 18);
        PlayerChainCollide(tw, mw, pw);
        SpawnZibexSpinEffect(tw);
        s.spinHistory |= 1;
        break;
    case kPickUp:
        PlayerChainRun(tw, mw, pw);
        break;
    case kControlPath:
        FollowControlPath(tw);
        break;
    case kMiss:
        PlayerSpeedStepD(tw, mw, pw);
        PlayerChainStand(tw, mw, pw);
        // ZibexMain skips the action step in this mode, so the motion for lying on the ground has
        // to be requested here.
        if (tw->flags & kPlayerGroundAny) SetMotion(pw, 87);
        break;
    case kFreeMove:
        ZibexFreeMoveStep(tw);
        break;
    case kHeld:
    case kLauncher:
    case kOnPanel:
        break;
    default:
        ObjectModeMove(tw, mw, pw);
        break;
    }
}

// Attack and defence of the body, and the shape of the garden call.
void BodyStrength(TaskWork* tw, PlayerWork* pw) {
    State& s = StateOf(pw);
    if (tw->collision) {
        // The first match wins. Both dashes are tested before the plain attack flag, so a light
        // dash with that flag set gets 2 and 3 instead of 1 and 1.
        if ((pw->effectBits & 0x8000) || InSuperForm(pw)) {
            SetBodyStrength(tw, 3, 3);
        } else if (ModeOf(tw) == kLightDash) {
            SetBodyStrength(tw, 2, 3);
        } else if (ModeOf(tw) == kStraightDash) {
            SetBodyStrength(tw, 1, 3);
        } else if (tw->flags & kPlayerAttack) {
            SetBodyStrength(tw, 1, 1);
        } else if (ModeOf(tw) == kLauncher) {
            SetBodyStrength(tw, 0, 1);
        } else {
            SetBodyStrength(tw, 0, 0);
        }
        SetShapeEnabled(tw, 1, ModeOf(tw) == kGarden72);
    }
    // Nothing here resets the counter when the attack flag drops; the steps that use it do that,
    // such as endCharge. It rises before Move, so the movement steps see the value of this pass.
    if (tw->flags & kPlayerAttack) ++s.attackCounter;
    // The range test relies on the super modes being numbered without a gap from 75 to 82.
    SuperFormLightFlag = (ModeOf(tw) >= kSuperHover && ModeOf(tw) <= kSuperJump) ? 1 : 0;
}

namespace {

void initialise(Task* task, TaskWork* tw, MotionWork* mw) {
    const uint8_t slot = SlotOf(tw);
    PlayerWork* pw = InitCharacterSlot(task, tw, mw, Character::Zibex);
    // Without a PlayerWork the mode is left at kInit, so a later call of ZibexMain comes here
    // again.
    if (pw == nullptr) return;
    pw->motion.table = MotionTable.Fresh(); // from the tables bound now, at every set-up
    pw->motion.requested = 0;
    // The motion takes its speed from motionFrameStep, the value ZibexRunMotionBySpeed writes from
    // his running speed.
    pw->motion.speedSource = &pw->motionFrameStep;
    State& s = StateOf(pw);
    const ObjectNode* face = Node(ZibexNode("face"));
    s.facePart = face ? face->sibling : nullptr;
    if (InitCollision(task, kShapes, 2, 0) && tw->collision) {
        tw->collision->entries[0].a = pw->physics[PhysParam::BodyRadius];
    }
    Enter(tw, kStand);
    pw->idleFrames = 0;
    LoadTexlistSet(0);
    if (IsMetal()) LoadTexlistSet(8);
    s.morphWeights[0] = s.morphWeights[1] = 0.0f;
    CreateZibexHeadControl(slot, BoundHeadNodes());
    ZibexSecondHeadNode = Node(ZibexNode("second head"));
    UpdatePlayerMotionState(&pw->motion);
    InstallCharacterNodePoints(pw, Character::Zibex, IsMetal());
    UpdatePlayerNodePoints(tw, mw, pw);
    if (!IsMetal()) CreateZibexAuxTasks(slot);
    // Set after the texture sets are loaded, so the releases in ZibexDestructor have their
    // matching loads: set 0 for both forms and set 8 for the robot double.
    task->destructor = ZibexDestructor;
    task->display = ZibexDisplay;
}

} // namespace

} // namespace zibex

using namespace zibex;

// The actions choose the mode, BodyStrength and Move act on it, and then come the motion state,
// display, carried object and collision. A mode changed inside Move therefore affects his body
// strength from the next pass on.
void ZibexMain(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    if (ModeOf(tw) == kInit) {
        initialise(task, tw, mw);
        return;
    }
    PlayerWork* pw = BeginCharacterPass(tw, mw);
    if (pw == nullptr) return;
    PlayerMotionWork* m = PlayerMotion(mw);
    // While a global stop is set, his mode is overwritten with kFreeMove and no action step runs,
    // so Move goes straight to ZibexFreeMoveStep.
    if (GetGlobalStopFlags()) {
        Enter(tw, kFreeMove);
    } else if (ModeOf(tw) != kMiss) {
        ZibexRunActions(tw, mw, pw);
    }
    BodyStrength(tw, pw);
    Move(tw, mw, pw);
    UpdatePlayerMotionState(&pw->motion);
    // During an attack the part variants and node points keep their values from the last pass
    // without one.
    if (!(tw->flags & kPlayerAttack)) {
        if (!IsMetal()) SetZibexPartVariants(pw);
        UpdatePlayerNodePoints(tw, mw, pw);
    }
    if (IsMetal()) ZibexLoopSound(tw, pw);
    TorvyHelperA(tw, pw);
    ZibexDisplay(task);
    // Bars and poles are hung from, not held: only a held object is carried.
    if (pw->heldObject && (tw->flags & kPlayerHolding)) CarryStep(tw, mw, pw);
    // Shifted after the display, so that bit 0 still means this pass while he is drawn. Marks on
    // two passes in a row give 1, then 2 after the shift, then 3, and a mark drops out after eight
    // shifts.
    StateOf(pw).spinHistory = static_cast<uint8_t>(StateOf(pw).spinHistory << 1);
    UpdatePlayerShadowGround(tw, &pw->groundQuery);
    const uint16_t shown = pw->motion.current;
    // The bar test covers modes 55 to 60; kBarFlight, 61, has its body again.
    const bool bodyless = shown == 75 || shown == 143 || (ModeOf(tw) >= kBarHang && ModeOf(tw) < kBarFlight);
    if (tw->collision) {
        if (!bodyless) {
            RegisterCollision(tw);
            const Vec3& v = m->velocity;
            // The radius grows with the distance covered in a pass. With a velocity of (3, 4, 0)
            // and a body height of 10 it is 5 + 10 = 15.
            SetCollisionRadius(tw->collision,
                               std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) + pw->physics[PhysParam::BodyHeight]);
        } else {
            // He is not registered in this pass, so old contacts are wiped. HomingEnded and
            // StraightDashAction read lastOther and would otherwise act on a touch from an earlier
            // pass.
            tw->collision->lastOwnEntry = -1;
            tw->collision->lastOtherEntry = -1;
            tw->collision->lastOther = nullptr;
            tw->collision->flags &= ~0x1F;
        }
    }
    ResetPlayerAction(tw, mw, pw);
}

void ZibexDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    PlayerWork* pw = task->motionWork ? PlayerMotion(task->motionWork)->player : nullptr;
    if (pw) {
        // The motion request and the leg morph are put back while the PlayerWork is still his,
        // before the slot is freed below.
        pw->motion.requested = 0;
        ZibexLegMorph(pw, true);
    }
    // The slot may already belong to a player put in his place.
    if (PlayerTasks[SlotOf(tw)] == task) FreePlayerSlot(SlotOf(tw));
    StopSoundByOwner(tw);
    if (IsMetal()) ReleaseTexlistSet(8);
    ReleaseTexlistSet(0);
}

// GubMain: his set-up, the order of a pass, the movement of each mode, his
// collision shapes and his destructor.
#include <cmath>
#include <cstring>

#include "characters/frame/mode_rows.h"
#include "characters/frame/motion_table.h"
#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/fishing/lure.h"
#include "characters/gub/gub_local.h"
#include "characters/gub/gub_bound.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_chains.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_path_ride.h"
#include "player/player_speed_steps.h"

namespace gub {

namespace {

// Other code reaches these by index, so the order is fixed: 0 is the body, 1 the rod's sphere and
// 2 a cylinder used while he reaches. The body's first size is replaced by his BodyRadius value at
// set-up.
const CollisionEntry kShapes[3] = {
    {0, kShapeBody, 0x07, 0xE0, 0x420, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x70, 0xEE, 0x430, {0.0f, 0.0f, 0.0f}, 8.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {2, kShapeUprightCylinder, 0x70, 0x00, 0x382008, {0.0f, 2.0f, 4.5f}, 4.0f, 10.0f, 0.0f, 0, {0, 0, 0}},
};

constexpr int kMotionRows = 105;
// The motion numbers used by the modes are indices into these rows, so the row count must stay
// above the highest one requested.
BoundMotionTable<kMotionRows, BoundMotionRows, BoundMotion> motionRows;

// Level 19 act 0 loads his own pack into his texture list instead of set 7.
bool OwnPackLevel() { return CurrentLevel == Level::PerfectMurko && CurrentAct == 0; }
constexpr uint32_t kGubTexlistSet = 7;

// His model's texture list, which level 19 fills from his own pack.
TexList* ownList() { return GubModelTexlist(); }

void runMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, uint16_t kickMotion, bool bump) {
    // The extra speed comes on the one pass in which the kick motion has just become current. On
    // later passes the previous motion equals it too, and nothing more is added.
    if (pw->motion.current == kickMotion && pw->motion.previous != kickMotion)
        pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
    if (!bump) {
        PlayerChainRun(tw, mw, pw);
    } else if (!PlayerChainRunUnlessStopped(tw, mw, pw)) {
        // A false result means the run was stopped, and he is thrown back: a local speed of (3, 0,
        // 1) becomes (-3, 0, -1). The early return matters, as GubSetRunMotion would choose a
        // running motion over the bump.
        Sound(tw, 1312);
        SetMode(tw, pw, kBump, 22);
        CreatePlayerBurstEffectTask(tw);
        pw->localSpeed.x = -pw->localSpeed.x;
        pw->localSpeed.z = -pw->localSpeed.z;
        return;
    }
    GubSetRunMotion(tw, pw, mw);
}

void pushSound(TaskWork* tw) {
    Task* t = TouchedTask(tw);
    if (t != nullptr && t->work != nullptr && (GetObjectSurfaceClass(tw) & 0x400)) PlaySound3D(15, tw, 1, 0, 2);
}

// ---- The movement of the modes ----

void standMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainSteerRun(tw, mw, pw);
    GubSetIdleMotion(tw, pw, mw);
}

// Running on foot can end in a bump; carrying cannot, and it has its own kick motion.
void runOnFootMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) { runMove(tw, mw, pw, 24, true); }
void carryMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) { runMove(tw, mw, pw, 29, false); }

void pathMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainPathRun(tw, mw, pw);
    GubSetRunMotion(tw, pw, mw);
}

void pushMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Motion 17 is the stage before the push proper: while it is still requested he takes another
    // step and makes no push sound. When the request has moved on but 17 is still current, sound
    // 1317 marks the change.
    if (pw->motion.requested == 17) {
        PlayerMoveStepG(tw, mw, pw);
    } else {
        PlayerFaceHitAndAccelerate(tw, mw, pw);
        pushSound(tw);
        if (pw->motion.current == 17) Sound(tw, 1317);
    }
    PlayerSpeedStepSurface(tw, mw, pw);
    PlayerChainCollide(tw, mw, pw);
}

void gripTurnMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerChainPush(tw, mw, pw);
    // The mode is read after the chain has run, so no push sound follows if he has left the grip
    // turn by then.
    if (ModeOf(tw) == kGripTurn) pushSound(tw);
}

void climbMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveOnPathForward(tw, mw, pw);
    GubClimbStep(tw, mw, pw);
}

void requestPoseMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveStepE(tw, mw, pw);
    PlayerChainStand(tw, mw, pw);
}

void floatReadyMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    GubWaterLift(tw, mw, pw);
    PlayerMoveStepE(tw, mw, pw);
    PlayerChainFly(tw, mw, pw);
}

// Shares the float-ready movement, then checks the mode again in case that changed it. With his
// feet at 95, a head height of 10 and the surface at 100, his head is out of the water and motion
// 92 is requested.
void underWaterMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    floatReadyMove(tw, mw, pw);
    if (ModeOf(tw) == kUnderWater && WaterSurface(pw) < tw->position.y + Value(pw, PhysParam::HeadHeight))
        pw->motion.requested = 92;
}

void floatStillMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    GubWaterLift(tw, mw, pw);
    PlayerChainStand(tw, mw, pw);
}

void swimMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    GubWaterLift(tw, mw, pw);
    PlayerChainTiltFly(tw, mw, pw);
}

void dragMove(TaskWork*, MotionWork*, PlayerWork* pw) {
    if (Task* h = pw->heldObject; h != nullptr && h->motionWork != nullptr) {
        // The dragged object is pushed by his motion's frame.
        const float v = pw->motion.frame * 0.01f;
        // The force grows with the motion: frame 25 gives 0.25 on each axis. Gub himself gets no
        // movement in this mode.
        h->motionWork->As<ObjectMotionWork>()->force = {v, v, v};
    }
}

void liftedMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    float v = 0.0f;
    const float centre = BodyCentre(tw, pw).y;
    // Once the motion has ended he rises toward the surface by at most 0.4. A gap of 0.25 gives
    // just 0.25, so his centre does not overshoot; in all other cases the upward speed is set to
    // 0.
    if (pw->motion.endFlag && InWater(pw) && WaterSurface(pw) > centre) v = std::fmin(WaterSurface(pw) - centre, 0.4f);
    pw->localSpeed.y = v;
    PlayerChainTiltStand(tw, mw, pw);
}

// A row per mode: what the mode's movement runs. The posed, quick-swing,
// fall-in and seized modes do not move.
constexpr character::MoveRow<Mode> kMoves[] = {
    {kInit, nullptr},
    {kStand, standMove},
    {kRun, runOnFootMove},
    {kPath, pathMove},
    {kJump, PlayerChainAir},
    {kSpring, PlayerChainFly},
    {kSpringHigh, PlayerChainDashLaunched},
    {kLaunched, PlayerChainDirected},
    {kFall, PlayerChainAir},
    {kSkid, PlayerChainStand},
    {kPush, pushMove},
    {kHurt, PlayerChainStand},
    {kBump, PlayerChainStand},
    {kSlide, PlayerChainSteerDrag},
    {kPosed, nullptr},
    {kLift, PlayerChainDrag},
    {kSetDown, PlayerChainDrag},
    {kHold, PlayerChainSteerRun},
    {kGrip, PlayerChainPush},
    {kCarry, carryMove},
    {kThrow, PlayerChainPointsDrag},
    {kCarrySkid, PlayerChainStand},
    {kCarryFall, PlayerChainAir},
    {kCarryJump, PlayerChainAir},
    {kCarrySpring, PlayerChainFly},
    {kCarrySpringHigh, PlayerChainDashLaunched},
    {kGripTurn, gripTurnMove},
    {kAirThrow, PlayerChainTiltPointsDrag},
    {kShove, PushTouchedObject},
    {kClimb, climbMove},
    {kClimbStill, climbMove},
    {kRodSwing, PlayerChainStand},
    {kReady, PlayerChainStand},
    {kAim, PlayerChainStand},
    {kQuickSwing, nullptr},
    {kWait, PlayerChainStand},
    {kTwitch, PlayerChainStand},
    {kShowCatch, PlayerChainStand},
    {kRequestPose, requestPoseMove},
    {kFallIn, nullptr},
    {kFloatReady, floatReadyMove},
    {kFloatAim, floatStillMove},
    {kFloatQuickSwing, floatStillMove},
    {kFloatWait, floatStillMove},
    {kFloatTwitch, floatStillMove},
    {kFloatShowCatch, floatStillMove},
    {Mode{46}, nullptr},  // no mode of his
    {kUnderWater, underWaterMove},
    {kSwim, swimMove},
    {kRise, PlayerChainTiltFly},
    {kDrag, dragMove},
    {kApproach, PlayerChainRun},
    {kReach, PlayerChainSteerRun},
    {kReachEnd, PlayerChainRun},
    {kAction, PlayerChainSteerRun},
    {kSeized, nullptr},
    {kLed, character::ControlPathMove},
    {kLifted, liftedMove},
    {kFallen, character::MissMove<100>},
};
// The rows must follow the order of the modes without a gap, which is why the unused number 46 has
// a row. A new mode needs its row at the matching place.
static_assert(character::RowsInModeOrder(kMoves));

// The movement of a pass, chosen by the mode.
void Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    character::RunModeMove(kMoves, tw, mw, pw);
}

void placeShapes(TaskWork* tw, PlayerWork* pw) {
    CollisionInfo* c = tw->collision;
    // Entry 1 is written below, so a collision record with fewer than three entries is left alone.
    // The reaching cylinder is not placed here.
    if (c == nullptr || c->entryCount < 3) return;
    CollisionEntry* e = c->entries;
    e[0].centre = BodyCentre(tw, pw);
    // The rod's sphere: from the fifth tagged point back along its direction.
    const Vec3& p = pw->pointPositions[4];
    const Vec3& d = pw->pointDirections[4];
    // With the point at (0, 5, 20) and a direction of (0, 0, 1) the offset is (0, 5, 10). It is
    // then turned with his rotation and added to the body's centre, which must therefore be set
    // first.
    Vec3 o{p.x - 10.0f * d.x, p.y - 10.0f * d.y, p.z - 10.0f * d.z};
    SetupObjectMatrix(tw, &o);
    e[1].centre = {e[0].centre.x + o.x, e[0].centre.y + o.y, e[0].centre.z + o.z};
}

void strength(TaskWork* tw, PlayerWork* pw) {
    // The effect bit outranks the seized mode. Only the ordinary case sets the rod's sphere from
    // the swing flag, while the reaching cylinder follows the mode in all three.
    if (pw->effectBits & 0x8000) {
        SetBodyStrength(tw, 3, 3);
    } else if (ModeOf(tw) == kSeized) {
        SetBodyStrength(tw, 0, 1);
    } else {
        SetBodyStrength(tw, 0, 0);
        SetShapeEnabled(tw, 1, (tw->flags & kRodSwingFlag) != 0);
    }
    SetShapeEnabled(tw, 2, ModeOf(tw) == kReach);
}

void initialise(Task* task, TaskWork* tw, MotionWork* mw) {
    const uint8_t slot = SlotOf(tw);
    PlayerWork* pw = InitCharacterSlot(task, tw, mw, Character::Gub);
    // Without a slot the mode stays kInit, so GubMain tries the set-up again on its next pass.
    if (pw == nullptr) return;
    InstallCharacterNodePoints(pw, Character::Gub);
    pw->motion.table = FreshMotionTable();
    pw->motion.requested = 0;
    pw->motion.speedSource = &pw->motionFrameStep;
    // Has to come before the first use of StateOf, which expects a State to exist in the block
    // already. It also starts him with no requests and no marker.
    NewStateIn(pw);
    FishSweepRadius = GameMode == GameModeId::Mission ? 1.5f : 5.5f;
    if (InitCollision(task, kShapes, 3, 0) && tw->collision)
        tw->collision->entries[0].a = Value(pw, PhysParam::BodyRadius);
    Enter(tw, kStand);
    pw->idleFrames = 0;
    if (OwnPackLevel()) {
        if (TexList* list = ownList()) LoadPvm("GUB", list);
    } else {
        LoadTexlistSet(kGubTexlistSet);
    }
    CreateHeadControl(slot, BoundHeadNodes(), GubHeadControlTask);
    // Each helper learns from this word which player's slot it serves. A task that could not be
    // created is simply left out.
    if (Task* helper = CreateTask(kTaskWork | kTaskMotionWork, 3, GubNodeHelperInit)) helper->work->objectWord = slot;
    if (Task* flap = CreateTask(kTaskWork | kTaskMotionWork, 3, GubFlapTask)) flap->work->objectWord = slot;
    // The lure, the stage counters and the fishing state exist once and belong to the first
    // player. Setting him up again therefore resets the fish count, the flags and the gate.
    if (slot == 0) {
        Task* lure = CreateGubLureTask(task);
        FishingState.lureTask = lure;
        CreateGubStageCounters();
        FishingState.fishCount = 0;
        FishingState.flags = 0;
        FishingState.fishGate = 0;
    }
    task->destructor = GubDestructor;
    task->display = GubDisplay;
}

} // namespace

TexList* GubModelTexlist() {
    // The set ends at the first entry without a list. An entry without a pack name is skipped
    // before the compare, and a set with no match gives null, which callers here test for.
    for (const TexPackTableEntry* e = CharacterTexSetTable[kGubTexlistSet]; e != nullptr && e->list != nullptr; ++e)
        if (e->packName != nullptr && std::strcmp(e->packName, "GUB") == 0) return e->list;
    return nullptr;
}

PlayerMotionEntry* FreshMotionTable() { return motionRows.Fresh(); }

PlayerMotionEntry* MotionTable() { return motionRows.Get(); }

} // namespace gub

using namespace gub;

// These three hand out references into his state block, so they may be used only after his set-up
// has made it.
uint32_t& GubRequestWord(PlayerWork* pw) { return StateOf(pw).request; }
Task*& GubRodTask(PlayerWork* pw) { return StateOf(pw).rod; }
float& GubBlendFactor(PlayerWork* pw) { return StateOf(pw).blend; }

uint32_t IsGubMode54(const TaskWork* tw) { return tw != nullptr && ModeOf(tw) == kAction ? 1 : 0; }

void CopyGubMaterialParams() { FillGubMotionSlots(); }

void FillGubMotionSlots() {
    // The library's rows are filled first and his own marked stale after, because BoundMotion
    // hands out copies: rows taken earlier would go on holding the former actions.
    FillBoundMotionSlots();
    motionRows.MarkStale();
}

void GubClearCameraFunc(CameraModeParams* p) {
    const TaskWork* tw = PlayerTaskWorks[0];
    if (tw == nullptr) return;
    // A fixed offset in his own frame, turned with him and added to his position, so the camera
    // keeps the same view of him whichever way he faces. It looks at the body shape's centre, or
    // at his position when he has no shapes.
    Vec3 o{-36.0729f, 5.7132f, -1.5176f};
    SetupObjectMatrix(tw, &o);
    p->position = {tw->position.x + o.x, tw->position.y + o.y, tw->position.z + o.z};
    const CollisionInfo* c = tw->collision;
    p->target = c != nullptr && c->entryCount > 0 ? c->entries[0].centre : tw->position;
}

void GubMain(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    // The set-up takes a pass of its own; actions and movement begin with the next one.
    if (ModeOf(tw) == kInit) {
        initialise(task, tw, mw);
        return;
    }
    PlayerWork* pw = BeginCharacterPass(tw, mw);
    if (pw == nullptr) return;
    // Under water and swimming an object gives him no ground.
    if (ModeOf(tw) == kUnderWater || ModeOf(tw) == kSwim) tw->flags &= ~kPlayerGroundHeld;
    // Actions run before the request bits are read, so a bit raised by an action is served in the
    // same pass. A fallen Gub takes no actions but still moves.
    if (ModeOf(tw) != kFallen) GubRunActions(pw, tw, mw);
    State& s = StateOf(pw);
    // Each bit is cleared as it is served, so one request makes one marker or one cast.
    if (s.request & GubRequest::CreateMarker) {
        s.rod = CreateGubAimMarker(task);
        s.request &= ~GubRequest::CreateMarker;
    }
    if (s.request & GubRequest::Cast) {
        FishingState.flags |= FishingFlag::CastRequest;
        s.request &= ~GubRequest::Cast;
    }
    strength(tw, pw);
    Move(tw, mw, pw);
    // Follows the movement because several moves request a motion themselves. The node points come
    // after it and before the shapes, since placeShapes reads them for the rod.
    UpdatePlayerMotionState(&pw->motion);
    GubUpgradeVisuals(tw, pw);
    UpdatePlayerNodePoints(tw, mw, pw);
    placeShapes(tw, pw);
    GubDisplay(task);
    if (pw->heldObject) GubCarryHeldObject(tw, mw, pw);
    UpdatePlayerShadowGround(tw, &pw->groundQuery);
    // While the previous motion is 48 he is not registered for collision at all, so nothing can
    // touch him in that pass.
    if (pw->motion.previous != 48 && tw->collision) {
        UpdateCollisionRadius(tw);
        RegisterCollision(tw);
    }
    ResetPlayerAction(tw, mw, pw);
}

void GubDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    // The slot is given up only if it still holds this task, so a character that has taken the
    // slot over is not thrown out.
    if (PlayerTasks[SlotOf(tw) & 7] == task) FreePlayerSlot(SlotOf(tw));
    StopSoundByOwner(tw);
    // Mirrors the choice made at set-up. The level and act must still be the same as then, or the
    // release would not match what was loaded.
    if (OwnPackLevel()) {
        if (TexList* list = ownList()) ReleaseTexlistSafe(list);
    } else {
        ReleaseTexlistSet(kGubTexlistSet);
    }
}

// Q-703's values and entries into the hover-robot core.
#include "bosses/robots/q703/q703.h"

#include "bosses/common/robot_helpers.h"
#include "bosses/robots/q701/q701.h"
#include "bosses/robots/q704/q704.h"
#include "core/action_requests.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "enemies/creatures/creatures.h"
#include "objects/effects/sprite_spawners.h"
#include "player/player_slots.h"

// Describes one robot to the shared hover-robot core and routes the core's callbacks back to it.
// The init function passes Q703Kind to InitHoverRobot and then installs the task's callbacks; the
// table's function pointers lead to the entries below, most of which forward straight to a core
// routine. Q703BossMain chooses the state function from the task's mode. The missile counter and
// the models are file-wide, so they are shared by all robots of this kind.
static int32_t Q703MissileCount = 0;
static HoverRobotModels Q703Models;

namespace {

// The valley's pack table puts "GUSTERYN_Q703" in its second slot.
constexpr int kPackSlot = 1;

// This one test fills two slots of the table, the hover check and the spot check, so moving the
// 150 changes both.
bool Hovers(const HoverRobotWork& w) { return w.heightAboveFloor >= 150.0f; }

// The defeat waits while the player is off the ground or missing, and while
// the robot is not down.
bool DefeatWaits(const Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    // A missing player counts as away, and the null test comes first so the flags are not read
    // through it. The sub-mode means a miss only while a request is pending.
    const bool playerAway = p == nullptr || (p->flags & kPlayerGroundAny) == 0 ||
                            ((p->flags & kPlayerRequestPending) && p->subMode == kRequestMiss);
    return playerAway || !(HoverRobotOf(task)->flags & kRobotOnGround);
}


SpriteFxParams Q703Smoke = {0.5f, 0.02f, 0.25f, 0.98f, -0.02f, {}, {0.0f, 0.3f, 0.0f}, 0.6f, 0.3f, 0.3f, 0.3f};
SpriteFxParams Q703Trail = {0.7f, -0.01f, 0.3f, 0.9f, 0.0f, {}, {}, 0.8f, 1.0f, 0.8f, 0.5f};
// The segment runs 270 units along x and climbs 60, past the three landing spots, whose x values
// lie between 3020 and 3170.
constexpr Vec3 kCameraSegment[2] = {{3010.0f, -480.0f, -1300.0f}, {3280.0f, -420.0f, -1360.0f}};

} // namespace

// The table keeps addresses of the counter, models and effect values above, so they must live as
// long as it does. In units of 65536 to a turn, a missile turn of 910 is about 5 degrees and the
// camera yaw of 57344 is 315. The ceiling of -470 lies 12 above the highest spot, at -482.
const HoverRobotKind Q703Kind = {
    .name = "Q-703",
    .title = "Q703Q",
    .states = kOneArmStates,
    .missileCount = &Q703MissileCount,
    .missileLimit = 2,
    .missileLife = 210,
    .missileTurn = 910,
    .missilePush = 0.4f,
    .missileTrail = &Q703Trail,
    .spots = {{3170.0f, -482.0f, -1444.0f}, {3043.0f, -521.0f, -1460.0f}, {3020.0f, -525.0f, -1433.0f}},
    .cameraSegment = kCameraSegment,
    .ceiling = -470.0f,
    .bothArms = false,
    .smokeAt = 1.0f,
    .sparksAt = 0.0f,
    .smoke = &Q703Smoke,
    .defeatCameraYaw = 57344,
    .creature = InitLevelCreatureKind5,
    .clearSound = 1430,
    .models = &Q703Models,
    .hovers = Hovers,
    .spotBelow = Hovers,
    .defeatWaits = DefeatWaits,
    .settleTilt = TurnYawClamped,
    .dispatch = Q703BossMain,
    .createMissile = CreateQ703Missile,
    .startBlast = StartQ703DefeatBlast,
    .startCamera = StartQ703DefeatCamera,
    .jetDust = Q703JetDust,
};

void InitBossQ703(Task* task) {
    // The models are built once, with a null body marking the first use; the texture list is set
    // again at each init.
    if (Q703Models.body == nullptr) BuildHoverRobotModels(&Q703Models);
    Q703Models.texlist = &StageObjectTexlists[kPackSlot];
    // If the core refuses, the task keeps the callbacks it came with and none of this robot's run.
    if (!InitHoverRobot(task, &Q703Kind)) return;
    task->exec = Q703BossExec;
    task->display = Q703Display;
    task->destructor = Q703BossEnd;
}

// These entries hold no logic of their own. A change made in the core function reaches Q-704 as
// well, which forwards to the same ones.
void Q703BossExec(Task* task) { HoverRobotExec(task); }
void Q703Display(Task* task) { HoverRobotDisplay(task); }
void Q703BossEnd(Task* task) { HoverRobotEnd(task); }
void Q703Physics(Task* task) { HoverRobotPhysics(task); }
void Q703DamageCheck(Task* task) { HoverRobotDamageCheck(task); }
void Q703NodeCallback(ObjectNode* node) { HoverRobotNodeCallback(node); }

void TurnTowardTargetXZ(Task* task, const Vec3* point, int32_t step) {
    static constexpr Vec3 kOrigin{0.0f, 0.0f, 0.0f};
    // A null point turns the robot toward the world origin. The call is also handed the work
    // block's distanceSq to write to.
    TurnTowardPoint(task, point != nullptr ? point : &kOrigin, step, &HoverRobotOf(task)->distanceSq);
}

// The limit is a squared distance: for a range of 50 units, pass 2500.
bool IsPlayerNearXZ(Task* task, float distanceSq) { return CheckPlayerInRangeXZ(task->work, distanceSq) != 0; }
bool IsPlayerCloseOnGround(Task* task) { return HoverRobotPlayerNearOnGround(task->work); }
// No spot is chosen or stored here; the result only says whether the robot is 150 or more above
// the floor.
bool PickNextLandingSpot(Task* task) { return Hovers(*HoverRobotOf(task)); }

void Q703BossMain(Task* task) {
    switch (task->work->mode) {
    case kRobotAppear: Q703AppearState(task); break;
    case kRobotIdle: Q703IdleState(task); break;
    // The leap goes through Q-704's entry, which forwards to the core's leap, so changing that
    // function changes this robot too.
    case kRobotLeap: Q704ActionSeq2(task); break;
    case kRobotTakeOff: Q703TakeOffState(task); break;
    case kRobotFly: Q703FlyState(task); break;
    case kRobotLand: Q703LandState(task); break;
    case kRobotHit: Q703HitState(task); break;
    case kRobotFire: Q703FireState(task); break;
    // With one arm there is no second firing state, so its mode number serves as the defeat. Q-704
    // has its defeat one number higher.
    case kRobotFireOther: Q703DefeatState(task); break;
    default: break;
    }
}

void Q703AppearState(Task* task) { HoverRobotAppear(task); }
void Q703IdleState(Task* task) { HoverRobotIdle(task); }
void Q703TakeOffState(Task* task) { HoverRobotTakeOff(task); }
void Q703FlyState(Task* task) { HoverRobotFly(task); }
void Q703LandState(Task* task) { HoverRobotLand(task); }
void Q703HitState(Task* task) { HoverRobotHit(task); }
void Q703FireState(Task* task) { HoverRobotFire(task); }
void Q703DefeatState(Task* task) { HoverRobotDefeat(task); }

// ---- missiles, blast, camera and small effects ----

void FireQ703Missile(Task* task) { FireRobotMissile(task, 0); }

// The core builds the missile from this robot's table, then its callbacks are replaced with the
// ones below. A null result is passed on, so callers must expect it.
Task* CreateQ703Missile(const Vec3* point, const Vec3* direction, CollisionInfo* owner) {
    Task* t = CreateRobotMissile(&Q703Kind, point, direction, owner);
    if (t != nullptr) {
        t->exec = Q703MissileExec;
        t->display = Q703MissileDisplay;
        t->destructor = Q703MissileEnd;
    }
    return t;
}

void Q703MissileExec(Task* task) { RobotMissileExec(task); }
bool Q703MissileCheckEnd(Task* task) { return RobotMissileCheckEnd(task); }
void Q703MissileHeight(Task* task, float* speedY) { HoverTowardPlayerHeight(task, speedY); }
void Q703MissileDisplay(Task* task) { RobotMissileDisplay(task); }
void Q703MissileEnd(Task* task) { RobotMissileEnd(task); }
void Q703MissileTrail(Task* task) { RobotMissileTrail(task); }

Task* StartQ703DefeatBlast(Task* boss) { return StartRobotDefeatBlast(boss); }
void StartQ703DefeatCamera(const Vec3* centre, int32_t yaw, int32_t passes) {
    // The camera routine is passed along as a callback, which is how the core comes to run this
    // robot's own entry.
    StartRobotDefeatCamera(centre, yaw, passes, Q703DefeatCamera);
}
void Q703DefeatCamera(CameraModeParams* params) { RobotDefeatCamera(params); }
void SpawnQ703Smoke(Task* task) { SpawnRobotSmoke(task); }
void Q703SparkTimer(Task* task) { RobotSparkTimer(task); }
Task* SpawnQ703Spark(const Vec3* point) { return CreateQ701SparkTask(point); }
void Q703JetDust(TaskWork* boss, float floor) { RobotJetDust(boss, floor); }

// Q-704's values and entries into the hover-robot core.
#include "bosses/robots/q704/q704.h"

#include <algorithm>
#include <cstdlib>

#include "bosses/common/robot_helpers.h"
#include "bosses/robots/q701/q701.h"
#include "core/draw/drawing.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/creatures/creatures.h"
#include "objects/effects/sprite_spawners.h"
#include "player/collision/collision_info.h"

// Supplies the second hover robot's values and the entry points through which the shared core
// drives it. Q704Main registers Q704Kind with the core and installs the task callbacks, and
// Q704StateDispatch turns the task's mode into a state function. Most entries forward unchanged;
// the floor tests, the defeat condition, the tilt spring and the blast's callbacks are what this
// robot decides for itself. The missile counter, models and texture list are global and can be
// reached from other files.
int32_t Q704MissileCount = 0;
HoverRobotModels Q704Models;
TexList Q704Texlist;

namespace {

// The volcano's pack table puts the robot's pack in its third slot.
constexpr int kPackSlot = 2;

// The two limits differ on purpose of use: this one holds below a floor height of 64, the next at
// 50 or less. Over a floor at 60 the robot hovers, since 46 is under 50, but the spot test fails.
// At the spots' own height of 67 both are false.
bool Hovers(const HoverRobotWork& w) { return w.floorHeight - 14.0f < 50.0f; }
bool SpotBelow(const HoverRobotWork& w) { return w.floorHeight <= 50.0f; }

// The defeat waits while the robot is neither down nor resting on something.
bool DefeatWaits(const Task* task) {
    const HoverRobotWork* w = HoverRobotOf(task);
    const CollisionInfo* c = task->work->collision;
    // Being pushed by something counts as resting on it. Without a collision record, only the
    // on-ground flag can end the wait.
    return !(w->flags & kRobotOnGround) && !(c != nullptr && (c->flags & kCollisionPushed));
}

SpriteFxParams Q704Smoke = {0.5f, 0.02f, 0.25f, 0.98f, -0.02f, {}, {0.0f, 0.3f, 0.0f}, 0.6f, 0.3f, 0.3f, 0.3f};
SpriteFxParams Q704Trail = {0.7f, -0.01f, 0.3f, 0.9f, 0.0f, {}, {}, 0.8f, 1.0f, 0.8f, 0.5f};
constexpr Vec3 kCameraSegment[2] = {{-2300.0f, 100.0f, 2400.0f}, {-2100.0f, 120.0f, 2500.0f}};

} // namespace

// Compared with Q-703, three missiles may fly instead of two and live 500 instead of 210, but they
// turn half as fast: 455 is about 2.5 degrees at 65536 units to a turn. The camera yaw of 8192 is
// 45 degrees. Smoke and sparks have thresholds of 2 and 1, each one higher than there.
const HoverRobotKind Q704Kind = {
    .name = "Q-704",
    .title = "Q704X",
    .states = kBothArmsStates,
    .missileCount = &Q704MissileCount,
    .missileLimit = 3,
    .missileLife = 500,
    .missileTurn = 455,
    .missilePush = 0.2f,
    .missileTrail = &Q704Trail,
    .spots = {{-2150.0f, 67.0f, 2650.0f}, {-2300.0f, 67.0f, 2600.0f}, {-2400.0f, 67.0f, 2500.0f}},
    .cameraSegment = kCameraSegment,
    .ceiling = 120.0f,
    .bothArms = true,
    .smokeAt = 2.0f,
    .sparksAt = 1.0f,
    .flightSettles = RobotSettle::Head,
    .smoke = &Q704Smoke,
    .defeatCameraYaw = 8192,
    .creature = InitLevelCreatureKind4,
    .clearSound = 1429,
    .models = &Q704Models,
    .hovers = Hovers,
    .spotBelow = SpotBelow,
    .defeatWaits = DefeatWaits,
    .settleTilt = SettleQ704Tilt,
    .dispatch = Q704StateDispatch,
    .createMissile = CreateQ704Missile,
    .startBlast = StartQ704DefeatBlast,
    .startCamera = StartQ704DefeatCamera,
    .jetDust = Q704JetDust,
};

void Q704Main(Task* task) {
    // A null body means the models have not been built, so later robots of this kind reuse the
    // first one's set.
    if (Q704Models.body == nullptr) BuildHoverRobotModels(&Q704Models);
    Q704Models.texlist = &StageObjectTexlists[kPackSlot];
    // The callbacks are installed only after the core has accepted the task; on refusal it keeps
    // those it had.
    if (!InitHoverRobot(task, &Q704Kind)) return;
    task->exec = Q704BossExec;
    task->display = Q704Display;
    task->destructor = Q704BossEnd;
}

void Q704BossExec(Task* task) { HoverRobotExec(task); }
void Q704Display(Task* task) { HoverRobotDisplay(task); }
void Q704BossEnd(Task* task) { HoverRobotEnd(task); }
void Q704Physics(Task* task) { HoverRobotPhysics(task); }
void Q704DamageCheck(Task* task) { HoverRobotDamageCheck(task); }
void Q704NodeCallback(ObjectNode* node) { HoverRobotNodeCallback(node); }

void SettleQ704Tilt(int32_t* tilt, int32_t* speed) {
    // The pull toward upright is capped at 182, about 1 degree, while the speed loses a fifth per
    // call. From a tilt of 1000 at rest, a pull of -182 gives speed -182 and tilt 818; the next
    // call gives -182 + 36 - 182 = -328 and tilt 490.
    const int32_t d = std::clamp(AngleDiff(*tilt, 0), -182, 182);
    *speed = *speed - static_cast<int32_t>(static_cast<float>(*speed) * 0.2f) + d;
    *tilt += *speed;
    // Both must be small, or a fast swing through upright would be stopped dead. The snap is
    // needed because the cast truncates: a speed of 4 or less loses nothing to the drag.
    if (std::abs(*speed) < 91 && std::abs(*tilt) < 91) *speed = *tilt = 0;
}

int32_t Q704PickNextSpot(Task* task) {
    const HoverRobotWork* w = HoverRobotOf(task);
    // The answer is a plain yes or no about the floor height; no spot is stored. A task without a
    // robot record gives 0.
    return w != nullptr && SpotBelow(*w) ? 1 : 0;
}

int32_t Q704PlayerNearOnGround(Task* task) { return HoverRobotPlayerNearOnGround(task->work) ? 1 : 0; }

void Q704StateDispatch(Task* task) {
    switch (task->work->mode) {
    case kRobotAppear: Q704AppearState(task); break;
    case kRobotIdle: Q704IdleState(task); break;
    case kRobotLeap: Q704ActionSeq2(task); break;
    case kRobotTakeOff: Q704TakeOffState(task); break;
    case kRobotFly: Q704FlyState(task); break;
    case kRobotLand: Q704LandState(task); break;
    case kRobotHit: Q704HitState(task); break;
    // Either arm's firing mode enters the same state function, which leaves the defeat the number
    // after them, matching kBothArmsStates in the table.
    case kRobotFire:
    case kRobotFireOther: Q704FireState(task); break;
    case kRobotFireOther + 1: Q704DefeatState(task); break;
    default: break;
    }
}

void Q704AppearState(Task* task) { HoverRobotAppear(task); }
void Q704IdleState(Task* task) { HoverRobotIdle(task); }
void Q704ActionSeq2(Task* task) { HoverRobotLeap(task); }
void Q704TakeOffState(Task* task) { HoverRobotTakeOff(task); }
void Q704FlyState(Task* task) { HoverRobotFly(task); }
void Q704LandState(Task* task) { HoverRobotLand(task); }
void Q704HitState(Task* task) { HoverRobotHit(task); }
void Q704FireState(Task* task) { HoverRobotFire(task); }
void Q704DefeatState(Task* task) { HoverRobotDefeat(task); }

// ---- missiles, blast, camera and small effects ----

void FireQ704Missile(Task* task, int arm) { FireRobotMissile(task, arm); }

Task* CreateQ704Missile(const Vec3* point, const Vec3* direction, CollisionInfo* owner) {
    Task* t = CreateRobotMissile(&Q704Kind, point, direction, owner);
    // When no missile could be made, the null goes back to the caller and no callback is set.
    if (t != nullptr) {
        t->exec = Q704MissileExec;
        t->display = Q704MissileDisplay;
        t->destructor = Q704MissileEnd;
    }
    return t;
}

void Q704MissileExec(Task* task) { RobotMissileExec(task); }
bool Q704MissileCheckEnd(Task* task) { return RobotMissileCheckEnd(task); }
void Q704MissileDisplay(Task* task) { RobotMissileDisplay(task); }
void Q704MissileEnd(Task* task) { RobotMissileEnd(task); }
void Q704MissileTrail(Task* task) { RobotMissileTrail(task); }

// The core's blast is kept, but its update and display are replaced with this robot's entries.
// Q-703 returns the same blast untouched.
Task* StartQ704DefeatBlast(Task* boss) {
    Task* t = StartRobotDefeatBlast(boss);
    if (t != nullptr) {
        t->exec = Q704BlastClusterExec;
        t->display = Q704BlastBallDisplay;
    }
    return t;
}
// Clusters made directly from parameters get the same two callbacks as the defeat blast, so both
// kinds run through the entries below.
Task* CreateQ704BlastCluster(const BlastClusterParams* params) {
    Task* t = CreateBlastCluster(params);
    if (t != nullptr) {
        t->exec = Q704BlastClusterExec;
        t->display = Q704BlastBallDisplay;
    }
    return t;
}
void Q704BlastClusterExec(Task* task) { BlastClusterExec(task); }
void Q704BlastGlowPulse(Task* task) { BlastGlowPulse(task); }
void Q704BlastBallUpdate(Task* task) { BlastBallUpdate(task); }
void Q704BlastBallDisplay(Task* task) { BlastBallDisplay(task); }
void SpawnQ704BlastDebris(Task* task, float radius, float size) { SpawnBlastDebris(task, radius, size); }
void StartQ704DefeatCamera(const Vec3* centre, int32_t yaw, int32_t passes) {
    // Passing Q704DefeatCamera makes the core call back into this file for the camera.
    StartRobotDefeatCamera(centre, yaw, passes, Q704DefeatCamera);
}
void Q704DefeatCamera(CameraModeParams* params) { RobotDefeatCamera(params); }
void SpawnQ704Smoke(Task* task) { SpawnRobotSmoke(task); }
void Q704SparkTimer(Task* task) { RobotSparkTimer(task); }
// The spark comes from Q-701's code, which Q-703 uses too, so a change there shows on all three
// robots.
Task* SpawnQ704Spark(const Vec3* point) { return CreateQ701SparkTask(point); }
void Q704JetDust(TaskWork* boss, float floor) { RobotJetDust(boss, floor); }

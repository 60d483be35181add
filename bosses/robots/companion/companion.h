#pragma once
// The villain's robot companion: the hunting robot that chases Ryn through
// her stages (one at a time, reached through a handle), its sight, laser,
// lock-on ring, chained arm, stamp ring and marks, and the same robot as an
// actor of the event scripts in a player slot.
#include <cstdint>

#include "platform/kv/math.h"
#include "player/player_motion.h"

struct Task;
struct TaskWork;
struct TexList;
struct Action;
struct ObjectNode;
struct SpriteFrame;

// Where a robot is made: kind 0 walks in from the position toward the
// target, kind 1 drops in place, kind 2 jumps from the position toward the
// target.
struct GraxrobSpawnRecord {
    int32_t kind;
    Vec3 position;
    Vec3 target{};
};

// Arm status.
enum GraxrobArmStatus : int32_t {
    kArmLaunched = 0,
    kArmLaunchFailed = 1,
    kArmWindUp = 2,
    kArmFlyingOut = 3,
    kArmReachedPlayer = 4,
    kArmPassedTarget = 5,
    kArmTooFar = 6,
    kArmHome = 7,
};

constexpr int kGraxrobChainPoints = 16;
constexpr int kGraxrobMotionCount = 21;

// The robot's one record: there is only one robot that attacks at a time.
// The robot's motion record is a player's.
using PlayerMotionState = MotionStateRecord;

struct GraxrobState {
    PlayerMotionState motion;
    float damage;            // 0 to 1; at 1 hits do nothing
    float aggression;        // 0 to 1
    float motionSpeed;       // the motion's speed factor
    int32_t sightFlag;       // the last probe touched the player
    int32_t probeAlive;
    int32_t lockFlag;        // the laser has locked on to a target
    int32_t armStatus;       // GraxrobArmStatus
    // One-frame inputs, cleared at the end of every pass.
    int32_t attackBlocked;
    Vec3 push;
    // The event robot's arm request: 0 none, 1 requested, 2 taken.
    int32_t armRequest;
    Vec3 armRequestTarget;
    float reverseFrame;
    // The laser.
    Vec3 aimPoint;
    Vec3 aimVelocity;
    int32_t reaimCounter;
    float beamLength;        // 0 to 150
    Vec3 emitter;
    Vec3 beamEnd;
    int32_t groundHitBefore;
    Vec3 previousHit;
    int32_t groundTestOff;   // 1: the beam passes through the level
    Vec3 lockTarget;
    // The arm.
    Vec3 hand;
    Vec3 head;
    Vec3 headVelocity;
    int32_t headYaw;
    int32_t headPitch;
    Vec3 chain[kGraxrobChainPoints];
    Vec3 scorchA, scorchB;
    uint8_t actorTurnStep;   // the event robot's turn sub-state (0 to 3)
};
extern GraxrobState Graxrob;
// The stage robot, null when there is none.
extern Task* GraxrobHandle;

// What the robot draws: its tree and 21 actions, the chain link, the hand,
// the ring, and the texture list of "GRAXROB".
struct GraxrobDrawing {
    ObjectNode* tree;
    ObjectNode* handNodes[4];
    ObjectNode* bodyTurnNode;
    ObjectNode* halfTurnNode;
    Action* actions[kGraxrobMotionCount];
    ObjectNode* link;
    ObjectNode* handModel;
    ObjectNode* ring;
    PlayerMotionEntry motions[kGraxrobMotionCount];
    const SpriteFrame* markFrames; // search (8) frames 0-2, alert (9) frames 3-5
};
extern GraxrobDrawing GraxrobData;
extern TexList GraxrobTexlist;
void BindGraxrobData();

// The handle.
int32_t SpawnGraxrob(const GraxrobSpawnRecord* record);
Task* CreateGraxrob(const GraxrobSpawnRecord* record);
int32_t DeleteGraxrob();
int32_t HideGraxrob();
int32_t GetGraxrobPosition(Vec3* out);
void ClearGraxrobHandle();
void LoadGraxrobTextures();
void PushGraxrob(const Vec3* vector);
void BlockGraxrobAttack();
void LateDrawActionFlagged(const Action* action, float frame);

// The stage robot.
void GraxrobInit(Task* task);
void GraxrobExec(Task* task);
void GraxrobDisplay(Task* task);
void GraxrobDestructor(Task* task);
void ResetGraxrobState(Task* task);
void ResetGraxrobArm(Task* task);
void ApplyGraxrobGravity(TaskWork* tw);
void MoveGraxrob(TaskWork* tw);
void CollideGraxrobWithLand(TaskWork* tw);
int32_t StepGraxrobMotionFrame(float step);

// Attacks and effects.
int32_t GraxrobCanAttack(Task* robot);
void ResetGraxrobLaserAim();
void UpdateGraxrobLaser(Task* robot);
int32_t LaunchGraxrobArm(Task* robot);
int32_t ExtendGraxrobArm(Task* robot);
int32_t RetractGraxrobArm(Task* robot);
void UpdateGraxrobHandPosition(Task* robot);
void GraxrobSightProbeExec(Task* task);
void LaserAfterimageExec(Task* task);
void LaserScorchExec(Task* task);
void LockOnRingExec(Task* task);
void ArmShadowExec(Task* task);
// The robot's own stamp ring (a shock ring of the effect tasks has the same name).
namespace graxrob {
void ShockRingExec(Task* task);
void ShockRingDisplay(Task* task);
} // namespace graxrob
void AlertMarkExec(Task* task);
void AlertMarkDisplay(Task* task);
void SightMarkExec(Task* task);
void SightMarkDisplay(Task* task);
Task* CreateLockOnRing();
Task* CreateShockRing(const Vec3& at);
Task* CreateAlertMark(Task* robot);
Task* CreateSightMark(const Vec3& at);

// The event actor.
void GraxrobPlayerMain(Task* task);
// What a scene calls to bring the robot in: its models bound and the robot
// made in the player slot at the point, facing the heading; the task, null
// when the slot could not be filled.
Task* CreateEventGraxrob(uint8_t slot, float x, float y, float z, int32_t heading);
int32_t SetGraxrobArmTarget(const Vec3* point);

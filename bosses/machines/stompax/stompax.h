#pragma once
// Level 21: the fight with Stompax, the four-legged walking machine, on a
// long, narrow floor. It walks the floor, stamps with its legs (a stamped
// leg glows and breaks under a hit on its foot), falls on its side once
// every stamped leg is broken and then takes a hit on its cockpit; five such
// hits beat it. Between stamps it fires its cannon and flamethrower, drops
// bombs and jumps.
//
// Which file holds what:
//   stompax_level.cpp    level and background tasks, arena box, hints, hum,
//                        voices, the arena decoration and its lamps
//   material_flags.cpp   MaskModelMaterialFlags (also the city's lamps)
//   stompax_machine.cpp  the machine's task: records, points, shapes,
//                        action dispatch, walking and drawing
//   stompax_legs.cpp     the stamp and fall (action 8), leg poses, shock
//                        wave and leg glows
//   stompax_camera.cpp   the fight camera and the sky
//   stompax_attacks.cpp  cannon, flamethrower, bombs, jump and defeat
//   stompax_props.cpp    the arena props, their shards and the timed flash
//   stompax_data.cpp     what the fight draws, built into the program
//   object_list.cpp      the level's object list
#include <cstdint>

#include "objects/motion_control.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"

struct Task;
struct TaskWork;
struct TexList;
struct TexPackTableEntry;
struct CameraModeParams;
struct UVScrollDesc;
struct SpriteFrame;

// ---- the machine's record ----

enum StompaxAction : uint8_t {
    kStompaxFirstPass = 0,
    kStompaxOpening = 1,
    kStompaxWalking = 2,
    kStompaxJump = 4,
    kStompaxCannon = 5,
    kStompaxFlame = 6,
    kStompaxBombs = 7,
    kStompaxStamp = 8,
    kStompaxDefeat = 9,
};
// The closing step of an action.
constexpr uint8_t kStompaxActionEnd = 0xFF;

enum StompaxMotion : uint16_t {
    kStompaxMotionStand = 0,
    kStompaxMotionWalkForward = 1,  // toward lower z
    kStompaxMotionWalkBackward = 2, // toward higher z
    kStompaxMotionJump = 5,
    kStompaxMotionFallFront = 6,    // legs 0 and 1 side
    kStompaxMotionRiseFront = 7,
    kStompaxMotionFallBack = 8,     // legs 2 and 3 side
    kStompaxMotionRiseBack = 9,
};
constexpr int kStompaxMotionCount = 10;

enum StompaxWalkState : uint8_t { kWalkStanding, kWalkStarting, kWalkToLowerZ, kWalkToHigherZ };

enum StompaxLegState : uint8_t { kLegIdle = 0, kLegStamped = 1, kLegChosen = 2, kLegBroken = 3 };

constexpr int kStompaxPointCount = 20;
// Points and collision shapes share their numbers.
enum StompaxPoint : int {
    kPointBody = 0,
    kPointCockpit = 1,
    kPointFeet = 2,       // 2-5, legs 0-3
    kPointAnkles = 6,     // 6-9
    kPointShins = 10,     // 10-13
    kPointUpperJoints = 14,
    kPointArms = 18,
};

struct StompaxWork {
    MotionControl motion;
    int32_t turretYaw;            // relative to the heading
    int32_t wantedTurretYaw;
    int32_t cannonPitch;
    int32_t wantedCannonPitch;
    float shotSpeed;
    int32_t flameSweepTimer;
    int32_t flamePitchTimer;
    int32_t flamePitch;
    int32_t wantedFlamePitch;
    uint8_t sweepToggle;
    uint8_t pitchToggle;
    Vec3 jumpVelocity;
    Vec3 walkTarget;
    float walkSpeedFactor;
    uint8_t walkState;            // StompaxWalkState
    uint8_t jumpMode;
    uint8_t zigzag;
    float zigzagReferenceZ;
    uint8_t legStates[4];         // StompaxLegState
    float hitPoints;
};

// A body point: a node of the current motion's tree and an offset from it;
// turret points are turned with the turret about the body node.
struct StompaxPointEntry {
    uint8_t node;
    uint8_t pad[3];
    Vec3 offset;
    uint32_t turret;
};
extern const StompaxPointEntry StompaxPointTable[kStompaxPointCount];

// A posed copy of one node of a leg.
struct StompaxPoseNode {
    Vec3 position;
    int32_t rotation[3];
    Vec3 scale;
    void* model;
    StompaxPoseNode* child;
    StompaxPoseNode* sibling;
};

// One leg's pose: a copy of the leg's nodes that the stamp raises and lowers
// apart from the walk animation, and the twelve numbers it moves.
struct StompaxLegPose {
    StompaxPoseNode* copy;
    int32_t* joints[3];           // three angles each
    Vec3* position;
    int32_t standingJoints[3][3];
    Vec3 standingPosition;
    int32_t jointSteps[3][3];
    Vec3 positionStep;
    uint8_t interpolating;
    uint8_t drawCopy;
};
extern StompaxLegPose StompaxLegPoses[4];
enum StompaxPoseMode : uint8_t { kPoseNone, kPoseRaising, kPoseLowering, kPoseBlending };
extern uint8_t StompaxPoseMode;

// The stamp's state (one fight at a time).
struct StompaxStampState {
    int32_t chosenLeg;
    int32_t legsToStamp;
    int32_t fallSide;             // 0 legs 0 and 1, 1 legs 2 and 3
    uint8_t fell;
    uint8_t cockpitHit;
};
extern StompaxStampState StompaxStamp;

// The hints' and hum's state.
struct StompaxHintState {
    int32_t cooldown;
    uint8_t hintADone;
    uint8_t hintBDone;
    uint8_t legHitCount;          // falls so far
};
extern StompaxHintState StompaxHints;
struct StompaxHumState {
    int8_t countdown;
    uint8_t playing;
};

// The camera's state.
struct StompaxCameraState {
    const Vec3* machinePosition;
    const TaskWork* machine;
    Vec3 tracked;
    uint8_t near;
    uint8_t switchRequest;
    uint8_t focus;
    uint8_t secondFocus;
    uint8_t side;
    int32_t smoothedAngle;
    float height;
    Vec3 shakeOffset;
    Vec3 shakeVelocity;
    Vec3 bodyVelocity;
    Vec3* bodyPosition;
    Vec3 wantedCamera;
    Vec3 wantedTarget;
};
extern StompaxCameraState StompaxCamera;

// The timed flash: the explosion of shells, bombs and props.
struct TimedFlashParams {
    float* position;
    uint32_t flags;               // kFlashCopyPosition, kFlashFollow
    int32_t pulseStart;
    int32_t pulseEnd;
    int32_t pulseWords[2];
    int32_t growthStart;
    int32_t growthEnd;
    int32_t fadeStart;
    int32_t end;
    float fullSize;
};
constexpr uint32_t kFlashCopyPosition = 0x01;
constexpr uint32_t kFlashFollow = 0x02;
struct TimedFlashWork {
    int32_t count;
    Vec3 copied;
    int32_t pulseWords[4];
    float size;
    float sizeSpeed;
    float alpha;
    float* position;
    TimedFlashParams params;
};

// ---- what the fight draws ----

struct StompaxModels {
    ObjectNode* body;             // the machine's tree
    ObjectNode* legNodes[4];      // each leg's first node in the tree
    ObjectNode* turret;
    ObjectNode* cannon;
    ObjectNode* flamethrower;
    ObjectNode* glass;
    ObjectNode* shell;
    ObjectNode* bomb;
    ObjectNode* blast;
    ObjectNode* ring;             // a stamp's shock ring
    ObjectNode* prop;
    ObjectNode* shards[6];
    ObjectNode* sky;
    ObjectNode* decoration;
    ObjectNode* lampBase;
    ObjectNode* lamp;
    ObjectNode* arenaTrees[3];    // drawn by the decoration
    Vec3 lampPlaces[10];
    int32_t lampTurns[10];
    UVScrollDesc* scrolls[3];
    MotionTableEntry motions[kStompaxMotionCount];
    TexList* texlist;
    TexList* effectTexlist;
    TexList* skyTexlist;
    const SpriteFrame* smokeFrames;
    const SpriteFrame* flameFrames;
    const SpriteFrame* glowFrames;
};
extern StompaxModels StompaxData;
// Pictures of the effect sprites in the machine's pack.
constexpr int kStompaxGlowPicture = 11;   // 11-13, animated
constexpr int kStompaxFlamePicture = 14;
constexpr int kStompaxSmokePicture = 15;
constexpr int kStompaxSpriteFrames = 16;
constexpr int kStompaxBodyNodes = 38;
constexpr int kStompaxLegFirstNode[4] = {6, 14, 22, 30};

// ---- stompax_level.cpp ----
void StompaxLevelTask(Task* task);
void StompaxBgTask(Task* task);
void KeepPlayerInStompaxArena();
void StartStompaxHum();
void UpdateStompaxHum();
void ResetStompaxHum();
void PlayStompaxVoice(int32_t index);
void UpdateStompaxHintA(int32_t reset);
void UpdateStompaxHintB(int32_t reset);
void CountStompaxFall();
void StompaxArenaDecoration(Task* task);
void StompaxDecorationLampExec(Task* task);

// ---- stompax_machine.cpp ----
Task* CreateStompax();
void StompaxExec(Task* task);
void StompaxDisplay(Task* task);
void StompaxDestructor(Task* task);
StompaxWork* StompaxWorkOf(const Task* task);
void InitStompax(Task* task);
void StompaxIntroAction(Task* task);
void StompaxWalkAction(Task* task);
void ChooseStompaxAttack(Task* task);
void AimStompaxTurret(Task* task);
void UpdateStompaxWalk(Task* task);
void ZigzagStompaxTarget(Task* task);
void StopStompaxWalk(Task* task);
void TurnStompaxTowardTarget(Task* task);
void UpdateStompaxPoints(Task* task);
void UpdateStompaxLegShapeFlags(Task* task);
const Vec3* GetStompaxPoint(int32_t k);
// Where a point of the machine (or its body, as a state begins) and player 0
// stand, and where the camera looks from ("Stompax WHAT at X Y Z player X Y Z
// camera X Z"), for the runs that walk the player to a stamped foot or the
// fallen cockpit.
void TraceStompaxPlace(const char* what, const Vec3& at);
const Matrix* GetStompaxBodyMatrix();
// Asks the machine for an action, as the shared boss request does.
void RequestStompaxAction(int32_t action);
// Direction of (dx, dz) as a heading: 0 faces lower z.
int32_t StompaxHeadingOf(float dx, float dz);
// The turret's world yaw turned into the projectile yaw of the velocity rule.
Vec3 StompaxVelocity(int32_t yaw, int32_t pitch, float speed);
Task* CreateStompaxIntroTarget(const Vec3* machine);

// ---- stompax_legs.cpp ----
void StompaxStompAction(Task* task);
void InitStompaxLegPoses();
void FreeStompaxLegPoses();
StompaxPoseNode* CopyNodeTreeToPose(StompaxPoseNode* destination, const ObjectNode* node, int32_t firstOnly);
void StartStompaxWalkPose();
void StartStompaxStandPose();
int32_t IsStompaxPoseBlending();
void StepStompaxLegPoses();
void LiftRaisedLegShapes(Task* task);
void UpdateLegNodeVisibility();
void DrawStompaxPosedLegs(Task* task);
void DrawStompaxLegGlows(Task* task);
void StartLegRaise(int32_t leg);
void StartLegStomp(int32_t leg);
void ChooseStompaxLegs(Task* task);
void CheckStompaxLegHits(Task* task);
int32_t AreStompaxLegsDone(Task* task);
int32_t CheckStompaxCockpitHit(Task* task);
Task* CreateLegShockWave(int32_t leg);
void LegShockWaveExec(Task* task);
void ShockRingModelExec(Task* task);
void ShockDustExec(Task* task);

// ---- stompax_camera.cpp ----
void StartStompaxCamera(const Vec3* position, const TaskWork* machine);
void StompaxCameraMode(CameraModeParams* params);
void ShakeStompaxCamera(int32_t n);
void FocusStompaxCameraOnCockpit();
int32_t GetStompaxCameraSide();
void SmoothStompaxCamera();
void ClampStompaxCamera();
void DrawStompaxSky();
Task* CreateStompaxCameraBody();

// ---- stompax_attacks.cpp ----
void StompaxCannonAction(Task* task);
void AimStompaxCannon(Task* task);
void StompaxFlameAction(Task* task);
void AimStompaxFlamethrower(Task* task);
void FireStompaxFlame(Task* task);
void StompaxBombAction(Task* task);
void StompaxJumpAction(Task* task);
void CalcStompaxJumpVelocity(Task* task, const Vec3* target);
void StompaxDefeatAction(Task* task);
void StompaxDefeatSparks(Task* task);
Task* CreateStompaxShell(const Vec3* point, int32_t yaw, int32_t pitch, float speed);
Task* CreateStompaxFlame(const Vec3* point, int32_t yaw, int32_t pitch, float speed);
Task* CreateStompaxBomb(const Vec3* point, const Vec3* velocity, int32_t bounce);
void InitStompaxSprites();
// A camera-facing sprite of `size` across at a point, additive (blend 8 and
// 10), in the colour and alpha given.
struct ColorF;
void DrawStompaxSprite(const Vec3& at, float size, const SpriteFrame* frames, int frame, const ColorF& colour);
// The muzzles in the world for the current turret yaw.
Vec3 StompaxCannonMuzzle(Task* task);
Vec3 StompaxFlameNozzle(Task* task);

// ---- stompax_props.cpp ----
void SpawnStompaxProps();
Task* CreateStompaxProp(const Vec3* position, int32_t yaw);
void StompaxPropExec(Task* task);
void BreakStompaxProp(Task* task);
void StompaxPropShardExec(Task* task);
Task* CreateTimedFlashEffect(const TimedFlashParams* params);
void TimedFlashExec(Task* task);
void UpdateFlashBlast(Task* task);
void FlashBlastDisplay(Task* task);

// ---- stompax_data.cpp ----
void BindStompaxStageData();

#pragma once
// Level 23: the fight with the walking robot ZERO on the floating arena.
// Its armour shrugs off every blow; lured into the electric fence round the
// arena it is shocked, opens its armour and can be struck; three strikes
// beat it. Its models and motions come from its model file
// (bosses/robots/model_files/zero_model_file.h).
//
// zero_level.cpp   the level and background tasks, fog, sky, strip layers,
//                  the level's packs, land and stand-ins
// zero_boss.cpp    the boss task, its pass, hit reaction, states 0, 1, 9-11
// zero_attacks.cpp states 2-8 (walk, turn, recoil, laser, punch, jump, spin)
// zero_arms.cpp    the chained hands
// zero_laser.cpp   the eye laser, its afterimage, scorches and the marker
// zero_camera.cpp  the fight camera
// zero_fence.cpp   the electric fence and the shock effects
// zero_blast.cpp   the final blast and the debris
#include <cstdint>

#include "objects/effects/particles.h"
#include "objects/motion_control.h"
#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct TexList;
struct CameraModeParams;
struct TexPackTableEntry;
struct LandTable;

// ZeroWork flags.
constexpr uint32_t kZeroKnockBack = 0x01;
constexpr uint32_t kZeroVulnerable = 0x02;
constexpr uint32_t kZeroMotionFrozen = 0x04;
constexpr uint32_t kZeroGravity = 0x08;
constexpr uint32_t kZeroBounced = 0x10;
constexpr uint32_t kZeroLanded = 0x20;
constexpr uint32_t kZeroNoBounce = 0x40;
constexpr uint32_t kZeroHidden = 0x80;

enum ZeroState : int32_t {
    kZeroStart, kZeroChoose, kZeroWalk, kZeroTurn, kZeroRecoil, kZeroLaser, kZeroPunch, kZeroJump, kZeroSpin,
    kZeroShocked, kZeroHit, kZeroDefeated, kZeroStateCount
};
constexpr uint8_t kZeroLeaving = 0xFF;

constexpr float kZeroFloor = 742.09f;
constexpr float kZeroArenaFloor = 752.09f;
constexpr float kZeroCentreZ = -385.89f;
constexpr int kZeroMotionCount = 21;

// The boss's record: its motion control first, then its own fields.
struct ZeroWork {
    MotionControl motion;
    uint32_t passCounter;
    int32_t timer;
    uint32_t flags;
    int32_t requestedState;
    int32_t requestingState;
    int32_t phase;
    float hitPoints;
    int32_t phaseCounter;
    int32_t decideFlag;
    float groundLevel;
    float previousGroundLevel;
    float heightAboveGround;
    Vec3 velocity;
    float forwardSpeed;
    float gravity;
    int32_t spinSpeed;
    float leadFactor;
    float targetDistance;       // squared, x/z
    Vec3 targetPoint;
    int32_t turnAmount;
    int32_t turnSpeed;          // the turn still to make in state 3
    int32_t targetAngle;
    const Vec3* activeTarget;
    Vec3 markerPoint;
    Vec3 eyePoint;
    Vec3 eyeMovement;
    Vec3 handPoints[2];
    bool missStarted;           // the fall below the arena has started the miss
};

// One point of a hand's chain: point 0 at the hand, 15 at the arm.
struct ZeroChainPoint {
    Vec3 position;
    int32_t spare0;
    int32_t angle;              // direction of the link toward the hand
    int32_t spare1;
    Vec3 velocity;
    Vec3 force;
};
constexpr int kZeroChainPoints = 16;

struct ZeroFencePost {
    Vec3 position;
    float fallSpeed;
    int32_t yaw;
    Vec3 points[6];
    uint32_t animationCounter;
    float alpha;
    int32_t state;
    int32_t countdown;
};

struct ZeroBlastParams {
    const Vec3* position;
    int32_t pulseStart;
    int32_t pulseEnd;
    float pulseSize;
    int32_t glowRate;
    int32_t growthStart;
    int32_t growthEnd;
    int32_t fadeStart;
    int32_t end;
    float growthAmount;
};

struct ZeroDebrisPiece {
    Matrix matrix;
    Vec3 offset;
    Vec3 velocity;
    int32_t spin[3];            // about Z, X and Y, per pass
    int32_t counter;            // negative: the piece's delay
};

// ---- the level (zero_level.cpp) ----
extern TexList ZeroTexList;
extern uint32_t ZeroHintShown;
void ZeroLevelTask(Task* task);
void LoadZeroArena(Task* task);
void ZeroBackgroundTask(Task* task);
void ReleaseZeroArenaTextures(Task* task);
void DrawZeroBackground(Task* task);
void DrawZeroSky();
void DrawZeroArenaPlane(uint32_t slotArgument);
void SetZeroArenaStart();
void ApplyZeroArenaFog();
void BindZeroStageData();
// The clip level's edit of the arena's land table.
void ApplyClipLevelToZeroArena(int32_t clipLevel);

// The swaying strip layers under a floating arena, for every fight that
// draws them: the level that draws them, its terrain list and the two
// textures, the slot of the layers' settings, and the scale on x and z.
struct ArenaStripLayers {
    int32_t level;
    TexList* texlist;
    int32_t lowerTexture;
    int32_t upperTexture;
    int32_t slot;
    float scale;
    bool followCamera;
};
void DrawArenaStripLayers(const ArenaStripLayers& layers);

// ---- the boss (zero_boss.cpp) ----
extern Task* ZeroTask;
extern MotionTableEntry ZeroMotionTable[kZeroMotionCount];
void InitBossZero();
void ZeroExec(Task* task);
void ZeroDisplay(Task* task);
void ZeroDestructor(Task* task);
ZeroWork* ZeroWorkOf(const Task* task);
void CheckZeroHit(Task* task);
void StepZeroHeight(Task* task);
// Adds the velocity and runs the fall, except in a leaving call.
void MoveZero(Task* task);
void UpdateZeroPosePoints(Task* task);
void ChooseZeroPhase(ZeroWork& w, const TaskWork* tw);
void CheckZeroHint(Task* task);
void RequestZeroState(Task* task, int32_t state);
void SetZeroMotion(Task* task, uint16_t motion);
bool ZeroMotionEnded();
void SetZeroVelocityFromYaw(Task* task);
void SetZeroVelocityToPoint(Task* task, const Vec3* point, int32_t passes);
void TurnZeroTowardTarget(Task* task, int32_t step);
void CloseZeroArmour(Task* task);
void OpenZeroArmour(Task* task);
void DisableZeroHands(Task* task);
void GetZeroHandPoint(int32_t i, Vec3* out);
void SetZeroHandSphere(int32_t i, const Vec3* point);
int32_t GetZeroYaw();
int32_t ZeroAngleOf(float dz, float dx);
void ZeroStateStart(Task* task);
void ZeroStateChoose(Task* task);
void ZeroStateShocked(Task* task);
void ZeroStateHit(Task* task);
void ZeroStateDefeated(Task* task);

// ---- attacks (zero_attacks.cpp) ----
void ZeroWalkStep(Task* task);
void ZeroApproachStep(Task* task);
void ZeroStateWalk(Task* task);
void ZeroStateTurn(Task* task);
void ZeroStateRecoil(Task* task);
void ZeroStateLaser(Task* task);
void ZeroStatePunch(Task* task);
void ZeroStateJump(Task* task);
void ZeroStateSpin(Task* task);

// ---- the chained hands (zero_arms.cpp) ----
void CreateZeroArms();
void SetZeroArmState(int32_t state);
int32_t GetZeroArmState();
void UpdateZeroArms();
void DrawZeroArms();
void HideZeroHandNodes(int32_t i);
void ShowZeroHandNodes(int32_t i);
void FireZeroHand(int32_t i);
int32_t FlyZeroHand(int32_t i);
int32_t ReturnZeroHand(int32_t i);
void StepZeroChain(int32_t i, const Vec3* anchor);
void StartZeroArmSwings();
int32_t SwingZeroArmsOut();
void SwingZeroArms();
int32_t ReturnZeroHands();
const Vec3* ZeroHandPosition(int32_t i);
const ZeroChainPoint* ZeroChain(int32_t i);
void FreeZeroArms();

// ---- the laser and the marker (zero_laser.cpp) ----
extern int32_t ZeroLaserMode;
void SetupZeroLaser(Vec3* eyePoint, Vec3* eyeMovement, int32_t* yaw);
void ClearZeroLaserSource();
void SetZeroLaserMode(int32_t mode);
int32_t ZeroLaserHasHit();
void UpdateZeroLaser();
void DrawZeroLaser();
int32_t TestZeroBeamOnPlayer();
void CreateZeroMarker();
void GetZeroMarkerPoint(Vec3* out);
void LockZeroMarker();
void ReleaseZeroMarker();
const Vec3* ZeroLaserAimPoint();

// ---- the camera (zero_camera.cpp) ----
void SetZeroCameraTarget(const Vec3* position);
void StartZeroCamera();
void SetZeroCameraMode(int32_t mode);
void SetZeroBlastSize(float size);
void ZeroCameraFunc(CameraModeParams* params);
void ZeroFollowCamera();
void ZeroBlastCamera();
int32_t ZeroCameraAngle();

// ---- the fence and the shock effects (zero_fence.cpp) ----
extern Task* ZeroFenceTask;
extern uint8_t ZeroLightningAlpha[4];
void CreateZeroFence();
void ArmZeroFence();
void ScatterZeroFence();
const ZeroFencePost* ZeroFencePosts();
void CreateZeroShockFx();
void CreateZeroOverlay();
void CreateZeroGlow();
void FreeZeroShockFx();
void SetZeroOverlayMode(int32_t mode);
void SetZeroGlowMode(int32_t mode);
void SetZeroGlowPoint(const Vec3* point);
void CreateZeroLightningBolt(const Vec3* centre, float radius);
void SpawnZeroGlowBurst(const Vec3* point, float size, int32_t rate);
void SpawnZeroSpinSpark(const Vec3* point, float size);
void SpawnZeroFlatSparks(const Vec3* point, float spread);
void SpawnZeroStaticSparks(const Vec3* point, float spread, float size);
Task* CreateZeroShockRing(const TaskWork* zero);
void DrawZeroLightning(const Vec3* p, const Vec3* q, uint32_t phase);
// The sparks along the chains and the hands' glow: one looping sprite of
// ZMECH's pictures, its texture ids filled once the pack is in.
constexpr int kZeroSparkFrameCount = 6;
extern SpriteAnimFrame ZeroSparkFrames[kZeroSparkFrameCount];
void InitZeroSparkFrames();
// The chains' spark sprites (links 2-15, then points 14 and 15) and the glow's.
SpriteAnimState ZeroGlowState();

// ---- the blast and the debris (zero_blast.cpp) ----
int32_t CreateZeroFinalBlast(const Vec3* position);
Task* CreateZeroBlastTask(const ZeroBlastParams* params);
void BreakZeroApart(Task* boss);
Task* CreateZeroDebris(const Vec3* position, const Action* action, float frame);
void InitZeroDebrisPieces(ZeroDebrisPiece* pieces, const Action* action, float frame, int32_t count);
// One pass of a piece; true once it has flown its course.
bool StepZeroDebrisPiece(ZeroDebrisPiece& piece, const Vec3& centre);
int32_t CountTreeNodes(const ObjectNode* node);

#pragma once
// Level 25: the fight with the robot Q701R on the floating arena. It circles
// the player, dashes, teleports, fires missile volleys and throws energy
// balls; its guard drops only late in its lunge, when a locked shot hurts it.
// Four hits beat it. Its models and motions come from its model file.
//
// q701r_model_file.cpp the model file, its private heap and the hand roots
// q701r_level.cpp      level and background tasks, fog, sky, clouds, clip
//                      edit, the hint, the level's packs and land
// q701r_boss.cpp       the boss task, movement, aim, damage, display
// q701r_states.cpp     the eleven states
// q701r_ball.cpp       the energy ball and the shock-wave dome
// q701r_missiles.cpp   the homing missiles
// q701r_camera.cpp     camera mode 55
// q701r_ghosts.cpp     the afterimages
// q701r_effects.cpp    smoke, sparks, flames, shield
#include <array>
#include <cstdint>

#include "bosses/robots/model_files/nb_model_file.h"
#include "objects/effects/particles.h"
#include "objects/motion_control.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"

struct Task;
struct TaskWork;
struct TexList;
struct TexPackTableEntry;
struct CameraModeParams;
struct HintPage;
struct LandTable;

// ---- the model file (q701r_model_file.cpp) ----
constexpr uint32_t kQ701RModelBufferSize = 0x4B800; // 309,248 bytes
constexpr int kQ701RActionCount = 9;
constexpr int kQ701RRootListCount = 82;
constexpr uint32_t kQ701RBodyObject = 0x85E0;
constexpr uint32_t kQ701RMissileObject = 0x9A1C;
constexpr uint32_t kQ701RMissileMotion = 0x2C2A4;
constexpr uint32_t kQ701RShieldObject = 0xA19C;
constexpr uint32_t kQ701RDomeObject = 0xAACC;
constexpr uint32_t kQ701RHeadNode = 0x8238;
struct Q701RModelOffsets {
    uint32_t object;
    uint32_t motion;
};
struct Q701RHandTemplate {
    uint32_t model;
    uint32_t child;
};
extern const Q701RModelOffsets Q701RActionOffsets[kQ701RActionCount];
extern const std::array<uint32_t, kQ701RRootListCount> Q701RModelRootList;
extern const Q701RHandTemplate Q701RHandTemplates[2];
extern uint8_t* Q701RModelBuffer;
extern NbModelFile Q701RModelFile;
extern NbModelCopies Q701RModelCopies;
extern Action Q701RActionTable[kQ701RActionCount];
extern ObjectNode Q701RHandRootNode[2];
extern bool Q701RModelLoaded;
void Q701RModulePrologue();
void ClearQ701RModelCopyFlag();
bool LoadQ701rModelFile();
void CopyQ701RModelsToPrivateHeap();
// The copies made in the current copy pass.
extern std::vector<Model*>& Q701RModelCopyTable;
// A model's copy in the fight's heap (a copy already made is returned as it
// is); a copy of a hand template's file model becomes that template's model.
Model* CopyQ701RModelRecord(Model* model);
// The copies for a node, its siblings and everything under them.
void CopyQ701RTreeModels(ObjectNode* node);
void PrepareQ701RModelBuffers();
void ReleaseQ701RModelBuffers();
void ReleaseQ701RModelCopies();
void UnloadQ701RModelFile();
ObjectNode* Q701RFileNode(uint32_t offset);
Motion* Q701RFileMotion(uint32_t offset);

// ---- the level (q701r_level.cpp) ----
extern uint32_t Q701RHintShown;
extern uint32_t Q701RFightStartTime;
extern TexList Q701RTexList;
void Q701RLevelTask(Task* task);
void Q701RLevelExec(Task* task);
void Q701RBgTask(Task* task);
void Q701RBgDisplay(Task* task);
void ReleaseQ701RBgTextures(Task* task);
void SetQ701RFog();
void DrawQ701RSky();
void DrawQ701RCloudLayers(uint32_t slotArgument);
void ApplyClipLevelToQ701R(int32_t clipLevel);
void BindQ701RStageData();
uint32_t Q701RTimeStamp();
// The arena's land table as it is bound (entries after the clip edit).
const LandTable* Q701RArenaLand();

// ---- the boss (q701r_boss.cpp) ----
// Boss flags.
constexpr uint32_t kQ701RSway = 0x1;
constexpr uint32_t kQ701RGuarded = 0x2;
constexpr uint32_t kQ701RHidden = 0x4;
constexpr uint32_t kQ701RNoTurn = 0x8;
constexpr uint32_t kQ701RHovering = 0x10;
constexpr uint32_t kQ701RGhosts = 0x20;
constexpr uint32_t kQ701RDenseGhosts = 0x40;
constexpr uint32_t kQ701RHandGhosts0 = 0x100;
constexpr uint32_t kQ701RHandGhosts1 = 0x200;
constexpr uint32_t kQ701RTilt = 0x400;
constexpr uint32_t kQ701RFrozen = 0x800;
constexpr uint32_t kQ701RAimAhead = 0x1000;
constexpr uint32_t kQ701RRestart = 0x2000;
constexpr uint32_t kQ701RBeam = 0x4000;

enum Q701RState : int32_t {
    kQ701ROpening, kQ701RHover, kQ701RDash, kQ701RTeleport, kQ701RDeflect, kQ701RVolley, kQ701RLunge,
    kQ701RBall, kQ701RBallSeries, kQ701RHit, kQ701RDefeat, kQ701RStateCount
};
constexpr uint8_t kQ701RLeaving = 0xFF;
constexpr int kQ701RMotionCount = 9;
constexpr float kQ701RArenaY = 752.09f;
constexpr float kQ701RGroundStart = 772.09f;
constexpr Vec3 kQ701RArenaCentre{0.0f, 752.09f, -385.89f};

struct Q701RBossWork {
    MotionControl motion;
    float hitPoints;
    uint32_t flags;
    int32_t passCount;
    int32_t stateCount;
    int32_t stepTimer;
    int32_t requestedState;
    int32_t previousState;
    int32_t bodyGhosts, handGhosts0, handGhosts1;
    int32_t tiltX, tiltZ;
    int32_t aimAngle;
    int32_t turnRate;
    int32_t orbitAngle, orbitStep;
    int32_t centreAngle;
    float playerSpeed;
    float lungeSpeed;
    float orbitDistanceSquared;
    float previousGround, ground;
    float heightAboveGround;
    float leadFactor;
    Vec3 previousPosition;
    Vec3 velocity;
    Vec3 orbitPoint;
    Vec3 destination;
    Vec3 predictedPoint;
    Vec3 ballPoint;
    Vec3 thrusterPoints[2];
    Vec3 thrusterDirections[2];
    Vec3 beamPoint;
    Vec3 beamDirection;
    int32_t deflectSide;
    float wobbleAmplitude;
    int32_t wobblePhases[3];
    int32_t wobbleSteps[3];
    float bobOffset, bobSpeed, bobDamping;
    int32_t patternPosition;
    int32_t wholeHitPoints;
    int32_t ballsLeft;
    float volleyChance;
    int32_t missileCount;
    float restTime;
    Task* ball;
    float sway;
    bool missStarted;           // the fall below the arena has started the miss
};

struct Q701RLevelRow {
    float volleyChance;
    int32_t missileCount;
};
extern const Q701RLevelRow Q701RLevelTable[5];
extern const int8_t Q701RPatternTable[5][8];
extern Task* Q701RBossTask;
Task* CreateQ701RBoss();
void Q701RBossExec(Task* task);
void Q701RBossDisplay(Task* task);
void Q701RBossDestructor(Task* task);
Q701RBossWork* Q701RWorkOf(const Task* task);
void RequestQ701RState(Task* task, int32_t state);
void SetQ701RMotion(Task* task, uint16_t motion);
void Q701RTakeDamage(Task* task);
void ChooseQ701RAction(Task* task);
void UpdateQ701RAim(Task* task);
void StartQ701ROrbit(Task* task);
void UpdateQ701ROrbitPoint(Task* task);
void SteerQ701RToOrbit(Task* task);
void MoveQ701R(Task* task);
void SettleQ701RHeight(Task* task);
void SetQ701RVelocityFromYaw(Task* task);
void TurnQ701RTowardAim(Task* task);
void StepQ701RYawToAim(Task* task, int32_t step);
void UpdateQ701RSway(Task* task);
void UpdateQ701RTilt(Task* task);
void UpdateQ701RNodePoints(Task* task);
int32_t IsPointBehindQ701R(const Task* task, const Vec3* point);
void DeflectLockedShot(Task* task);
void SetQ701RDashPoint(Task* task);
void SetQ701RTeleportPoint(Task* task);
void UpdateQ701RHint(Task* task);
// The shot flying at the boss through its lock link, or null; its squared
// x/z distance to the boss (0 without one).
Task* Q701RLockedShot(const Task* task);
float Q701RShotDistanceSquared(Task* task);
// A sound at the boss's position, bound to it.
void Q701RSoundAtBoss(Task* task, int32_t sound, int32_t volume = 0);
// Part spheres: on/off, their flags bits 0-1, their attribute.
void SetQ701RPartSpheres(Task* task, bool on);
void SetQ701RPartSphereDamage(Task* task, bool set);
void SetQ701RPartSphereAttribute(Task* task, uint8_t attribute);
void SetQ701RBodyEntryGuard(Task* task, bool both);
int32_t Q701RAngleOf(float dz, float dx);

// ---- the states (q701r_states.cpp) ----
extern void (*const Q701RStateTable[kQ701RStateCount + 1])(Task*);
void Q701RStateOpening(Task* task);
void Q701RStateHover(Task* task);
void Q701RStateDash(Task* task);
void Q701RStateTeleport(Task* task);
void Q701RStateDeflect(Task* task);
void Q701RStateVolley(Task* task);
void Q701RStateLunge(Task* task);
void Q701RStateBalls(Task* task);
void Q701RStateHit(Task* task);
void Q701RStateDefeat(Task* task);

// ---- the ball and the dome (q701r_ball.cpp) ----
struct Q701RBallWork {
    uint32_t mode;
    SpriteAnimState sprite;     // the ball sprite's animation
    const Vec3* ballPoint;
    Vec3 position;
    Vec3 flightPosition;
    Vec3 velocity;
    float scale;
    float beamFactor;
    float power;
    int32_t spin;
    int32_t timer;
    uint32_t flags;
};
struct Q701RShockWaveParams {
    const Vec3* position;
    uint32_t flags;             // bit 0 copy the position, bit 1 collision on
    int32_t flashStart, flashEnd;
    float flashSize;
    int32_t glowKind;
    int32_t growStart, growEnd;
    int32_t sparkleEnd, fadeEnd;
    float power;
};
struct Q701RShockWaveWork {
    int32_t frame;
    Vec3 position;
    int32_t flashAngleStep;
    int32_t flashAngle;
    float flashSizeNow;
    float radius;
    float radiusSpeed;
    float brightness;
    Q701RShockWaveParams params;
};
Task* CreateQ701RBall(const Vec3* ballPoint);
void SetQ701RBallMode(Task* ball, uint32_t mode);
void SetQ701RBallVelocity(Task* ball, const Vec3* direction, float power);
void LaunchQ701RBall(Task* boss, float power);
void Q701RBallExec(Task* task);
void Q701RBallDisplay(uint32_t argument);
void Q701RBallImpact(const Vec3* point, float power);
Task* CreateQ701RShockWave(const Q701RShockWaveParams* params);
void Q701RShockWaveExec(Task* task);
void GrowQ701RShockWave(Task* task);
void FlashQ701RShockWave(Task* task);
void Q701RShockWaveDisplay(Task* task);
Q701RBallWork* Q701RBallWorkOf(const Task* task);
Q701RShockWaveWork* Q701RShockWaveWorkOf(const Task* task);
// Times the dome has hurt the player (tests and traces read it).
extern int32_t Q701RDomeHurts;

// ---- the missiles (q701r_missiles.cpp) ----
struct Q701RMissileWork {
    Vec3 velocity;
    int32_t rollSpeed;
    int32_t phaseCounter;
    int32_t life;
    uint32_t onceFlag;
    uint32_t flashFlag;
    float groundHeight;
    float motionFrame;
};
extern int32_t Q701RLiveMissileCount;
Task* CreateQ701RMissile(const Vec3* position, const Vec3* velocity, int32_t yaw);
void ResetQ701RMissileCount();
void EndQ701RMissiles();
void Q701RMissileDrift(Task* task);
void Q701RMissileUnfold(Task* task);
void Q701RMissileHome(Task* task);
void Q701RMissileDisplay(Task* task);
void Q701RMissileDestructor(Task* task);
// Sound 515 and a burst where it is; the missile is freed.
void ExplodeQ701RMissile(Task* task);
Q701RMissileWork* Q701RMissileWorkOf(const Task* task);

// ---- the camera (q701r_camera.cpp) ----
struct Q701RCameraWork {
    int32_t subMode;
    int32_t bossAngle;
    Vec3 target;
    uint32_t missileFlag;
    float orbitSpeed;
    Vec3 position;
    int32_t yaw;
    float spin;
    int32_t yawSpeed;
    float playerSpeed;
    float height;
    float extraHeight;
    float distance;
    float baseHeight;
    float extraHeightTarget;
    const Vec3* focus;
};
extern Q701RCameraWork Q701RCameraState;
void ResetQ701RCamera();
void SetQ701RCameraFocus(const Vec3* point);
void SetQ701RCameraSubMode(int32_t subMode);
void SetQ701RCameraExtraHeight(float target);
void SetQ701RCameraMissileFlag(uint32_t flag);
void SetQ701RCameraPlayerValues(float playerSpeed, int32_t bossAngle);
int32_t GetQ701RCameraYaw();
int32_t GetQ701RCameraYawGap();
void Q701RCamera(CameraModeParams* params);
void Q701RFollowCamera();
void Q701ROverBossCamera();
void Q701ROrbitCamera();

// ---- the afterimages (q701r_ghosts.cpp) ----
struct Q701RPoseEntry {
    Vec3 position;
    int32_t rotation[3];
    int32_t tiltX, tiltZ;
    float frame;
    float sway;
};
struct Q701RPoseRing {
    Q701RPoseEntry entries[32];
    int32_t index;
};
struct Q701RHandRing {
    Matrix matrices[32];
    int32_t index;
};
extern Q701RPoseRing Q701RPoses;
extern const float Q701RGhostAlpha[4];
void FillQ701RPoseRing(const Task* boss);
void ResetQ701RHandRings();
void RecordQ701RPose(const Task* boss);
void RecordQ701RPoseDense(const Task* boss);
void RecordQ701RHandMatrix(int32_t hand, const Matrix* matrix);
void StepQ701RGhostCount(uint32_t flags, int32_t passCount, uint32_t mask, int32_t* count);
void SpawnQ701RFadingGhost(const Task* boss, const Action* action);
void DrawQ701RBodyGhosts(const Task* boss, const Action* action);
void DrawQ701RGhostPose(const Q701RPoseEntry& entry, const Action* action, float scale, float alpha);
void DrawQ701RHandGhosts(int32_t hand, int32_t count);
void Q701RGhostNodeCallback(ObjectNode* node);
void Q701RBodyNodeCallback(ObjectNode* node);
void Q701RFadingGhostExec(Task* task);
// The ring entry the k-th of n body copies draws (0 the newest).
int32_t Q701RGhostEntry(int32_t k);

// ---- the effects (q701r_effects.cpp) ----
struct Q701RFlameWork {
    const Vec3* points[2];
    const Vec3* directions[2];
    uint32_t mode;
    SpriteAnimState anim;
    float size;
    int32_t frame;
    float boost;
};
struct Q701RShieldGlow {
    uint32_t fadeMode;
    uint32_t counter;
    float alpha;
    ObjectNode* object;
};
extern Q701RShieldGlow Q701RShield;
extern Task* Q701RFlameTask;
void CreateQ701RSmoke(const Vec3* point);
void SpawnQ701RFlatSpark(const Vec3* point, float r);
void SpawnQ701RSparkle(const Vec3* point, float r);
void SpawnQ701RGlow(const Vec3* point, float size);
void SpawnQ701RGlowOfKind(const Vec3* point, int32_t kind, float size);
void SpawnQ701RBeamParticle(const Vec3* point, const Vec3* direction);
void CreateQ701RChargeGroup();
void FreeQ701RChargeGroup();
void EmitQ701RChargeParticles(const Vec3* point);
void CreateQ701RSparkGroup();
void FreeQ701RSparkGroup();
void EmitQ701RSparkBurst(const Vec3* point);
void SpawnQ701RDeflectBurst(const Vec3* point);
void CreateQ701RFlames(const Vec3* points, const Vec3* directions);
// Starts the flames' sprite player at the table's first frame.
void InitQ701RFlameAnim(Q701RFlameWork* f);
void FreeQ701RFlames();
void SetQ701RFlameMode(uint32_t mode);
void Q701RFlameExec(Task* task);
void DrawQ701RFlames(Task* task);
void ResetQ701RShield();
void ClearQ701RShieldObject();
void SetQ701RShieldFade(uint32_t mode);
void UpdateQ701RShield();
void DrawQ701RShield();
void InitQ701RBeamTexture();
// The ball's sprite frames and the beam's texture id, set by InitQ701RBeamTexture.
extern SpriteAnimFrame Q701RBallSpriteTable[6];
extern uint32_t Q701RBeamTexture;

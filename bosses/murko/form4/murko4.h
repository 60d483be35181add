#pragma once
// The fourth fight with the water creature (level 17): a round pond with
// thirteen floating pads, a surface that gives way under the player and a
// creature that hops from pad to pad, attacks and now and then puts its
// head out, which is the only time it can be hurt.
//   murko4_level.cpp    level and background tasks, fog rows, the hint, the
//                       pads, their floating decorations and the boundary
//   murko4_water.cpp    the pond's surface: ripples, sinking, fades and the
//                       animated pictures
//   murko4_camera.cpp   the opening, orbit and fight cameras
//   murko4_boss.cpp     the boss task: set-up, every pass, hops, spot and
//                       attack choice, hit, damage, opening and drawing
//   murko4_attacks.cpp  the jump, the head-out, the arm, the wave and the
//                       burst into water balls
//   murko4_effects.cpp  water columns, wake rings, spray and returning drops
//   murko4_data.cpp     the models built into the program and the level's
//                       pack and land tables
#include <cstdint>

#include "bosses/murko/murko.h"
#include "core/motion_modes.h"
#include "platform/kv/math.h"

struct Action;
struct CameraModeParams;
struct CollisionInfo;
struct SpriteFrame;
struct HintPage;
struct LandTable;
struct ObjectNode;
struct Sprite;
struct Task;
struct TaskWork;
struct TexList;
struct TexPackTableEntry;

// ---- the level ----

constexpr int kMurkoForm4SpotCount = 13;
constexpr uint8_t kMurkoForm4NoSpot = 13;
constexpr float kMurkoForm4WaterLine = 20.0f;
extern const float MurkoForm4Spots[kMurkoForm4SpotCount][3];
extern uint8_t MurkoForm4PlayerSpot;
// The hint's records, one per text language: our hint pages.
using HintMessageEntry = HintPage;

struct MurkoForm4ActRow {
    float fogNear, fogFar;
    uint32_t fogColour;
    uint32_t fogMode;
    float backgroundNear, backgroundFar;
    float stageNear, stageFar;
    float skyScale[3];
};
extern const MurkoForm4ActRow MurkoForm4ActRows[3]; // by clip level, all alike

enum MurkoForm4PadMode : int8_t { kPadSetUp = 0, kPadFloating = 1, kPadSinking = 2, kPadRising = 3 };
constexpr float kPadTop = 22.0f, kPadSink = 0.55f, kPadRise = 0.32f;
constexpr int32_t kPadSinkPasses = 180;
constexpr uint16_t kPadPlayerOff = 6;

struct MurkoForm4PadWork {
    float tiltSpeedX, tiltSpeedY, tiltSpeedZ;
    uint16_t playerOff;     // 6 while the player is not on the pad
    int16_t wobble;         // passes of wobble left
    uint8_t spot;
};

void MurkoForm4LevelMain(Task* task);
void MurkoForm4Background(Task* task);
void StartMurkoForm4Fight(Task* level);
void SetMurkoForm4Fog();
void MurkoForm4LevelDisplay(Task* task);
void DrawMurkoForm4Sky();
void InitMurkoForm4Sprites();
void UpdateMurkoForm4Hint(int reset);
void CloseHintWindow();
void CreateMurkoForm4Pads();
Task* CreateMurkoForm4Pad(const float* spot, uint8_t index);
Task* CreateMurkoForm4Floater(const float* spot);
void MurkoForm4PadExec(Task* task);
void MurkoForm4PadDisplay(Task* task);
void MurkoForm4FloaterExec(Task* task);
void MurkoForm4FloaterDisplay(Task* task);
void PlaceFloaterNearSpot(const float* spot, Vec3* position);
uint32_t FindNearestWaterVertex(const Vec3* position);
Task* CreateMurkoForm4Boundary();
void MurkoForm4BoundaryExec(Task* task);
void MurkoForm4BoundaryDestructor(Task* task);
MurkoForm4PadWork* PadWorkOf(Task* pad);

// ---- the pond ----

constexpr int kWaterRippleCount = 16;
struct WaterRipple {
    Vec3 centre;
    float radius;
    float strength;         // 0 or less: a free slot
};
struct MurkoForm4WaterWork {
    ObjectNode* walkNode;   // stood on: its own copy of the pond's mesh
    ObjectNode* drawNode;   // drawn, 0.1 higher, sharing the walk node's model
    WaterRipple ripples[kWaterRippleCount];
    ColorF colour;
    float* velocities;
    float* offsets;         // height of each point over its base
    float* bases;
    uint32_t vertexCount;
};
extern MurkoForm4WaterWork* MurkoForm4Water;
// Material alphas added to the surface and its pictures: 0 shown, -1 hidden.
extern float WaterSurfaceAlpha;
extern float WaterTextureAlpha;
constexpr int kWaterTextureFrames = 14;

Task* CreateMurkoForm4Water();
void AddWaterRipple(const float* point);
inline void AddWaterRipple(const Vec3& point) { AddWaterRipple(&point.x); }
Task* StartWaterFade(int direction);
void MurkoForm4WaterExec(Task* task);
void MurkoForm4WaterDisplay(Task* task);
void MurkoForm4WaterDestructor(Task* task);
void UpdateWaterHeights(MurkoForm4WaterWork* work);
void UpdateWaterRipples(MurkoForm4WaterWork* work);
int CreateWaterCollision(MurkoForm4WaterWork* work, Task* task);
Task* CreateWaterTextureAnimator();
void WaterTextureAnimatorExec(Task* task);
void WaterTextureAnimatorDisplay(Task* task);
void WaterFadeExec(Task* task);

// ---- cameras ----

extern uint32_t FightCameraWallAvoid;
extern uint32_t FightCameraWallSide;

void StartMurkoForm4IntroCamera();
void StartMurkoForm4OrbitCamera();
void StartMurkoForm4FightCamera(const Vec3* playerPosition);
void SetFightCameraLookPoint(const Vec3* point);
void MurkoForm4IntroCamera(CameraModeParams* params);
void MurkoForm4OrbitCamera(CameraModeParams* params);
void MurkoForm4FightCamera(CameraModeParams* params);
int IsWallNearPoint(const Vec3* point, float dist);
void FindFightCameraYaw();
void PlaceFightCamera();
void UpdateFightCameraTarget();
void UpdateFightCameraYaw();

// ---- the boss ----

enum MurkoForm4Action : uint8_t {
    kForm4SetUp = 0,
    kForm4Gauge = 1,
    kForm4Hop = 2,
    kForm4Jump = 3,
    kForm4Wave = 4,
    kForm4Arm = 5,
    kForm4Burst = 6,
    kForm4HeadOut = 7,
    kForm4Appear = 8,
    kForm4Damage = 9,
    kForm4NoAction = 12,
};
constexpr uint8_t kForm4Closing = 255;
constexpr int kForm4CollisionEntries = 7;
constexpr int kForm4ArmNodes = 5;
constexpr float kForm4Gravity = 0.16333334f;

// Movement flags.
constexpr uint8_t kMoveModeMask = 0x03;
enum MurkoForm4MoveMode : uint8_t { kMoveNone = 0, kMovePlain = 1, kMoveFlat = 2, kMoveSteer = 3 };
constexpr uint8_t kMoveGravity = 0x04;
constexpr uint8_t kMoveHop = 0x08;
enum MurkoForm4Facing : uint8_t { kFaceNone = 0, kFaceTarget = 1, kFacePlayer = 2 };
// Draw flags.
constexpr uint8_t kDrawAnimated = 0x01;
constexpr uint8_t kDrawBlob = 0x02;
constexpr uint8_t kDrawArmOut = 0x04;
// The task's hit bit this pass.
constexpr uint16_t kForm4Struck = 0x0004;

struct MurkoForm4Work {
    int32_t facingTarget;
    Vec3 velocity;
    uint8_t moveFlags;
    uint8_t facing;
    int32_t armOffsets[kForm4ArmNodes][3];
    int32_t armSpeeds[kForm4ArmNodes][3];
    float armStretch;
    int16_t armWaveCountdown;
    int16_t armWaveNode;
    uint8_t drawFlags;
    int8_t hopsLeft;        // signed: the first cycle starts from 0
    uint8_t attackCycles;
    uint8_t openingFlag;    // the opening's splash is still to come
    uint16_t hopCountdown;
    Task* glint;            // the opening's flash in the sky
};

struct MurkoForm4AttackEntry {
    uint8_t action;
    float chance;           // cumulative
};
extern const MurkoForm4AttackEntry MurkoForm4AttackTable[9][3];
extern const MurkoPartPointList MurkoForm4PartPoints[];
extern const Vec3* MurkoForm4BossPosition;
extern Vec3* MurkoForm4BossScale;
extern Task* MurkoForm4Boss;

Task* CreateMurkoForm4Boss();
void MurkoForm4BossExec(Task* task);
void RunMurkoForm4Action(Task* task);
void MurkoForm4BossDestructor(Task* task);
void DrawMurkoForm4Boss(TaskWork* tw);
void MoveMurkoForm4Boss(TaskWork* tw);
void TurnMurkoForm4Boss(TaskWork* tw);
uint8_t ChooseMurkoForm4Spot(MurkoBodyWork* body);
void ChooseMurkoForm4Attack(Task* task);
// The row's action for the draw r (the table's rule, before the exceptions).
uint8_t MurkoForm4TableAction(float hitPoints, float distance, float r);
void CheckMurkoForm4Hit(TaskWork* tw);
void SetMurkoForm4BodyHits(TaskWork* tw, int on);
void PlaceMurkoForm4Collision(CollisionInfo* info);
void SetMurkoForm4BodyAlpha(int percent, ObjectNode** list);
void SpawnMurkoForm4Drips(MurkoForm4Work* w);
void BurstMurkoForm4Effects();
int CheckPlayerSpecialMove();
void KnockPlayerFromSpecialMove(TaskWork* hitter);
void MurkoForm4HopAction(TaskWork* tw, MurkoBodyWork* b);
void MurkoForm4AppearAction(TaskWork* tw, MurkoBodyWork* b);
void MurkoForm4DamageAction(TaskWork* tw, MurkoBodyWork* b);
MurkoForm4Work* MurkoForm4WorkOf(const TaskWork* tw);

// ---- attacks (murko4_attacks.cpp) ----

void MurkoForm4JumpAction(TaskWork* tw, MurkoBodyWork* b);
void MurkoForm4HeadOutAction(TaskWork* tw, MurkoBodyWork* b);
void MurkoForm4ArmAction(TaskWork* tw, MurkoBodyWork* b);
void MurkoForm4WaveAction(TaskWork* tw, MurkoBodyWork* b);
void MurkoForm4BurstAction(TaskWork* tw, MurkoBodyWork* b);
void SetArmNodesHidden(ObjectNode* node, int hidden);
void DrawArm(TaskWork* tw);
void DrawArmChain(TaskWork* tw);
void DrawArmNodeTree(ObjectNode* node);
void UpdateArmPoints(TaskWork* tw);

struct WaterBallWork {
    Vec3 velocity;
    uint32_t index;
    Vec3 wobble;
    Vec3 wobbleSpeed;
    TaskWork* boss;
};
Task* CreateWaveCrown(const Vec3* position);
void WaveCrownExec(Task* task);
void DrawWaveCrown(Task* task);
Task* CreateGroundWave(const Vec3* position);
void GroundWaveExec(Task* task);
void DrawGroundWave(Task* task);
void PlaceGroundWaveCollision(TaskWork* tw);
Task* CreateWaterBall(TaskWork* boss, int index);
void WaterBallExec(Task* task);
void DrawWaterBall(Task* task);
void UpdateWaterBallWobble(WaterBallWork* w);
Task* CreateBallFragment(const Vec3* position);
void BallFragmentExec(Task* task);
void DrawBallFragment(Task* task);

// ---- effects (murko4_effects.cpp) ----

constexpr uint8_t kSplashColumnMax = 5, kWakeRingMax = 21;
extern uint8_t SplashColumnCount;
extern uint8_t WakeRingCount;
void ResetMurkoForm4EffectCounts();
// A fight task at level 3 with an EnemyWork in its motion slot; null when
// either is missing.
Task* MurkoForm4EffectTask(uint8_t flags, void (*exec)(Task*));
enum ColumnPartState : uint8_t { kColumnIdle = 0, kColumnRising = 1, kColumnFalling = 2, kColumnDone = 3 };
struct ColumnPart {
    float height;
    float step;
    uint8_t state;
};
struct SplashColumnWork {
    Vec3 velocity;
    ColumnPart parts[2];
};
struct ReturningDropWork {
    Vec3 velocity;
    int32_t pulse;
    uint32_t splashed;
};
struct VelocityWork {
    Vec3 velocity;
};
Task* CreateSplashColumn(const Vec3* point, const Vec3* velocity);
void SplashColumnExec(Task* task);
void DrawSplashColumn(Task* task);
Task* CreateWakeRing(const Vec3* point, const int32_t* rotation);
void WakeRingExec(Task* task);
void DrawWakeRing(Task* task);
Task* CreateSprayPuff(const Vec3* point);
void SprayPuffExec(Task* task);
void DrawSprayPuff(Task* task);
Task* CreateReturningDrop(const Vec3* point);
void ReturningDropExec(Task* task);
void DrawReturningDrop(Task* task);

// ---- the models (murko4_data.cpp) ----

constexpr int kForm4Motions = 9;
constexpr int kForm4BodyNodes = 66;
struct MurkoForm4Models {
    ObjectNode* background;     // 97 points all round, "MURKO4_OBJECT"
    ObjectNode* pond;           // 187 points, drawn with the pond's animated list
    ObjectNode* boundary;       // 70 points, not drawn
    ObjectNode* pad;
    Action* floater;            // 60 frames
    ObjectNode* body;           // kForm4BodyNodes nodes; the arm tree is its last subtree
    ObjectNode* armTree;
    ObjectNode* armChain[kForm4ArmNodes + 1]; // null-terminated
    ObjectNode* seeThrough[4];  // null-terminated
    ObjectNode* blob;
    ObjectNode* columns[2];
    ObjectNode* wakeRing;
    ObjectNode* drop;
    Action* crown[2];           // 17 frames
    ObjectNode* wave;
    ObjectNode* ball;
    MotionTableEntry motions[kForm4Motions];
    TexList* objectTexlist;     // "MURKO4_OBJECT"
    TexList* commonTexlist;     // "MURKO4_COMMON"
    TexList* columnTexlist;     // "MURKO4_HASHIRA"
    TexList* waveTexlist;       // "MURKO4_WAVE"
    TexList* crownTexlist;      // "MURKO4_KAMA"
    TexList* sprayTexlist;      // "MURKO4_SHIBUKI"
    TexList* numaTexlist;       // "MURKO4_NUMA", 14 pictures
    const SpriteFrame* sprayFrames;
};
extern MurkoForm4Models MurkoForm4Data;
extern Sprite MurkoForm4SpraySprite;
extern Sprite MurkoForm4GlowSprite;
void BindMurkoForm4StageData();

// The 16-bit angle of the vector (x, y) (atan2 of y over x).
int32_t MurkoForm4AngleOf(float y, float x);

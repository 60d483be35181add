#pragma once
// The final fight (level 19): the water creature's perfect form stands in a
// flooded city and Zibex, in his super form, rides the city's launch paths
// into it.
//   perfect_murko_level.cpp     level and background tasks, fog rows, the
//                               temporary floor, camera mode 54, the start
//   perfect_murko_director.cpp  the director: arena positions, shots, fades,
//                               hits and the second phase
//   perfect_murko_body.cpp      the body: set-up, every pass, drawing, actions
//   perfect_murko_attacks.cpp   the beam, the water missiles, the waves and
//                               the small effects of the attacks
//   perfect_murko_player.cpp    launch paths and rides, the attack choice, the
//                               ring drain, the fence, the knock-back, the hint
//   perfect_murko_data.cpp      what the fight draws, built into the program,
//                               the city's land, paths and pack table
//   object_list.cpp             the level's object list
#include <cstdint>

#include "objects/motion_control.h"
#include "platform/kv/math.h"

struct Action;
struct CameraModeParams;
struct HintPage;
struct ObjectNode;
struct PathData;
struct Task;
struct TaskWork;
struct TexList;

// A direction (x, z) as a 16-bit angle, truncated.
int32_t PerfectMurkoAngle(float z, float x);

// ---- level (perfect_murko_level.cpp) ----

struct PerfectMurkoActRow {
    float fogNear, fogFar;
    uint32_t fogColour;
    uint32_t fogMode;
    float skyNear, skyFar;
    float viewNear, viewFar;
    float view[3];
};
// Two acts, three clip-level rows each (all rows of an act equal).
extern const PerfectMurkoActRow PerfectMurkoActRows[2][3];

extern uint8_t PerfectMurkoFightOver;
extern uint8_t PerfectMurkoSecondPhase;
extern uint32_t PerfectMurkoHintWords[4];

enum PerfectMurkoLevelMode : int8_t {
    kLevelSetUp = 0,
    kLevelFight = 1,
    kLevelIdle = 2,
    kLevelWait = 3,
    kLevelStart = 4,
    kLevelAfter = 5,
};

void PerfectMurkoLevelTask(Task* task);
void PerfectMurkoLevelSetup(Task* task);
void PerfectMurkoLevelWait(Task* task);
void PerfectMurkoLevelStart(Task* task);
void PerfectMurkoBgTask(Task* task);
void PerfectMurkoBgDisplay(Task* task);
void PerfectMurkoLevelEnd(Task* task);
void SetPerfectMurkoFog(int32_t row);
void ApplyPerfectMurkoFog();
void CreatePerfectMurko(Task* level);
void PerfectMurkoTransformTask(Task* task);
void PerfectMurkoFloorExec(Task* task);
void PerfectMurkoFloorFollow(Task* task);
void PerfectMurkoCameraPos();
void PerfectMurkoCameraPosAlias();

// The floor task's fields.
constexpr uint16_t kFloorPlayerOn = 0x0100;
enum PerfectMurkoFloorMode : int8_t { kFloorPlace, kFloorHold, kFloorSink, kFloorGone };
constexpr uint32_t kFloorSinkPasses = 600;
constexpr int16_t kFloorGrace = 60;

// ---- the director (perfect_murko_director.cpp) ----

enum PerfectMurkoMode : int8_t {
    kDirSetUp = 0,
    kDirTitle = 1,
    kDirReposition = 2,
    kDirRise = 3,
    kDirOpening = 4,
    kDirShotEnd = 5,
    kDirHandOver = 6,
    kDirFight = 7,
    kDirRiding = 8,
    kDirHit = 9,
    kDirKnockedBack = 10,
    kDirSinking = 11,
    kDirDamage = 12,
    kDirHitShot = 13,
    kDirHitShotEnd = 14,
    kDirNothing15 = 15,
    kDirWhiteFade = 16,
    kDirWhiteBack = 17,
    kDirClear = 18,
    kDirNothing19 = 19,
    kDirPhaseBlack = 20,
    kDirPhaseHold = 21,
    kDirPhaseWait = 22,
    kDirSecondOpening = 23,
};

// A scripted camera shot: the camera moves from start to end while the
// target rises over the boss from one height to the other.
struct PerfectMurkoShot {
    Vec3 start;
    Vec3 end;
    float startHeight;
    float endHeight;
    float passes;
};

struct PerfectMurkoArenaRow {
    Vec3 boss;
    int32_t facing;
    Vec3 playerStart;
    Vec3 rideCamera;
    Vec3 knockBack;
    int32_t firstStreetPoint, lastStreetPoint;
};
extern const PerfectMurkoArenaRow PerfectMurkoArena[3];
extern const PerfectMurkoShot PerfectMurkoOpeningShot;
extern const PerfectMurkoShot PerfectMurkoRepositionShots[3];
extern const PerfectMurkoShot PerfectMurkoHitShots[3][2];

struct PerfectMurkoShotState {
    const PerfectMurkoShot* shot;
    float progress;
    float step;
    uint8_t done;
    uint8_t frozen;
    Vec3 position, target;
    Vec3 positionDelta;
    float targetDelta;
};

struct PerfectMurkoFadeState {
    uint8_t grey;
    float alpha;
    float step;
    int16_t framesLeft;
    int16_t hold;
};

struct PerfectMurkoFightState {
    Task* director;
    Task* body;
    int8_t arenaIndex;
    int32_t facing;
    uint8_t attackChoice;
    uint8_t bodyIdleAllowed;
    uint8_t fenceArmed;
    PerfectMurkoShotState shot;
    PerfectMurkoFadeState fade;
    float rideStartSpeed;
    Task* defeat[3];
    uint8_t gaugeMade;       // the second phase makes one gauge
};
extern PerfectMurkoFightState PerfectMurkoFight;

// The director's two counters in its first spare word.
uint16_t& DirectorCounter(TaskWork* tw);
uint16_t& DirectorDrainCounter(TaskWork* tw);

void PerfectMurkoExec(Task* task);
void PerfectMurkoDirectorEnd(Task* task);
void PlaceBossAtPosition();
void PlaceTaskAtBossPosition(Task* task, int index);
void PlacePlayerAtArenaStart();
void StartScreenFade(int32_t startAlpha, int32_t endAlpha, uint8_t grey, int32_t frames, uint16_t hold);
void StartPerfectMurkoShot(const PerfectMurkoShot* shot);
void PerfectMurkoShotCamera(CameraModeParams* params);
void DrawScreenFade(Task* task);
// The director's mode after one pass of its shot-end step (modes 4, 5, 23).
void PerfectMurkoShotEnd(Task* task);
void SetDirectorMode(TaskWork* tw, int8_t mode);

// ---- the body (perfect_murko_body.cpp) ----

enum PerfectMurkoAction : int8_t {
    kActSetUp = 0,
    kActIdle = 1,
    kActShow = 2,
    kActBreath = 3,
    kActMissiles = 4,
    kActWaves = 5,
    kActRideWatch = 7,
    kActBurst = 8,
    kActHidden = 9,
    kActRise = 10,
    kActSink = 11,
    kActSubmerged = 12,
    kActRoar = 13,
    kActShortRoar = 14,
    kActLongBreath = 16,
    kActWaitRelease = 17,
};
constexpr uint8_t kStepClosing = 255;

constexpr uint16_t kDrawMotion = 0x0001;
constexpr uint16_t kDrawMorph = 0x0008;
constexpr uint16_t kActionSoundPlayed = 0x0100;

// The body's record, hung in its small-work slot.
struct PerfectMurkoBodyRecord {
    MotionControl motion;
    uint32_t passCounter;
    int8_t textureCounter;
    int8_t textureFrame;     // 0-3
    uint16_t cleared;
    uint16_t drawFlags;
    float hitPoints;
    uint8_t spare[16];
    int16_t attackCooldown;
    TexList* texlist;
};

// The body's work blocks: its record hangs in the small-work slot.
constexpr uint8_t kBodyTaskFlags = 0x01 | 0x02 | 0x08;

constexpr int kBodyNodeCount = 42;
constexpr uint32_t kMorphFrames = 120;
// The creature's list: 8 pictures and the 16 frames of the animated ones.
constexpr uint32_t kBodyShownTextures = 24;
constexpr int kBeamNode = 15;
constexpr int kHitNode = 21;
constexpr int kEffectNodeCount = 7;
extern const int8_t PerfectMurkoEffectNodes[kEffectNodeCount];

struct PerfectMurkoBodyState {
    ObjectNode* nodes[kBodyNodeCount + 1];   // the tree flattened, null-ended
    Matrix effectMatrices[kEffectNodeCount]; // buffer A
    Matrix beamMatrix;                       // buffer B: node 15
    Matrix nodeMatrices[kBodyNodeCount];     // buffer C
    float heightOffset;
    float morphFrame;                        // 0-119
    float auraFade;                          // 0-1
    Task* beam;
    Task* auraFadeTask;                      // freed with the body that made it
    float beamLimit;                         // the longest beam the body allows
    int32_t burstRow;
    int32_t burstWait;
    int32_t countdown;
    int8_t waveCount;
};
extern PerfectMurkoBodyState PerfectMurkoBody;

PerfectMurkoBodyRecord* PerfectMurkoBodyOf(Task* task);
PerfectMurkoBodyRecord* CurrentPerfectMurkoBody();
void PerfectMurkoBodyExec(Task* task);
void PerfectMurkoBodyAction(Task* task);
void PerfectMurkoBodyDisplay(Task* task);
void PerfectMurkoBodyEnd(Task* task);
void AnimateBodyTextures(PerfectMurkoBodyRecord* r);
void SpinBodyParts();
void BodyAuraFadeTask(Task* task);
void UpdatePerfectMurkoMatrices(Task* task);
void EndPerfectMurkoAction(Task* task, int8_t follower = kActIdle);

void BreathAttack(Task* task);
void WaterMissileAttack(Task* task);
void WaveAttack(Task* task);
void RideWatchAction(Task* task);
void BurstApartAction(Task* task);
void HiddenAction(Task* task);
void RiseAction(Task* task);
void SinkAction(Task* task);
void RoarAction(Task* task);
void RoarAction2(Task* task);
void LongBreathAction(Task* task);

struct PerfectMurkoBurstRow {
    int8_t node;
    int8_t wait;
    int8_t bursts;
    int8_t sprays;
    float speed;
    float size;
    uint8_t flags;
};
extern const PerfectMurkoBurstRow PerfectMurkoBurstScript[];

// ---- attacks and effects (perfect_murko_attacks.cpp) ----

extern TexList PerfectMurkoBreathTexlist;
extern TexList PerfectMurkoWaterExpTexlist;
extern TexList PerfectMurkoDeadTexlist;
extern TexList PerfectMurkoWaterExpPatterns;

enum BeamMode : int8_t { kBeamWiden, kBeamHold, kBeamRetract, kBeamNarrow, kBeamDone };

void BreathBeamInit(Task* task);
void BreathBeamExec(Task* task);
void BreathBeamDisplay(Task* task);
float BreathBeamLength(const Task* beam);
void SetBreathBeamLength(Task* beam, float length);
void BreathChargeInit(Task* task);
void BreathRingInit(Task* task);
void BeamSplashInit(Task* task);
Task* CreateWaterMissile(const Matrix* slot, const Vec3* target);
void WaterMissileExec(Task* task);
void WaterMissileDisplay(Task* task);
// A flying missile (flag 0x0100, from its launch on) draws its trail too.
constexpr uint16_t kMissileTrail = 0x0100;
// This frame's copy of the trail (node, model and materials, in the
// late-draw buffer) showing `texture`: a queued draw reads its material when
// the queue is drawn, so each missile's frame goes on a copy of its own.
// Null when the buffer is full.
ObjectNode* MissileTrailCopy(const ObjectNode* trail, uint32_t texture);
void MistSpriteInit(Task* task);
void WaveInit(Task* task);
void WaveExec(Task* task);
void WaveDisplay(Task* task);
void AuraDropInit(Task* task);
void WaterBurstExec(Task* task);
void SprayDropInit(Task* task);
void RideRingInit(Task* task);
void DefeatEffectAInit(Task* task);
void DefeatEffectBInit(Task* task);
void DefeatEffectCInit(Task* task);
void SplashColumnDisplay(Task* task);
Task* CreateSplashColumn(const Vec3& at, float size);

// ---- rides, choice, drain, fence, knock-back, hint (perfect_murko_player.cpp) ----

constexpr uint16_t kLauncherArmed = 0x0100;
constexpr float kRideHitSpeed = 15.0f;

void PathRideLauncher0(Task* task);
void PathRideLauncher1(Task* task);
void PathRideLauncher2(Task* task);
void PathRideLauncherExec(Task* task);
void StartPathRideAttack();
void EndPathRideAttack();
bool IsPathRideArmed(int32_t index);
void PerfectMurkoRideCamera(CameraModeParams* params);
void PerfectMurkoChooseAttack();
float PerfectMurkoFrontDistance();
void PerfectMurkoRingDrain();
void KeepPlayerNearBoss();
void KnockBackPlayer();
int32_t GetKnockbackAngle();
void TurnPlayerAfterHitTask(Task* task);
void PerfectMurkoHintTask(Task* task);

// ---- what the fight draws (perfect_murko_data.cpp) ----

struct PerfectMurkoModels {
    ObjectNode* body;               // the boss, nodes 0-41
    ObjectNode* extraMesh;          // drawn with the depth clamp
    ObjectNode* morph;              // the rise and sink shape
    Action* morphAction;            // the shape's node held still
    Motion* morphShape;             // its vertices over the 120 frames
    ObjectNode* setB[5];            // the four spinning parts, null-ended
    ObjectNode* setC[5];            // shown only by the burst, null-ended
    ObjectNode* fadeSet[4];         // null-ended
    MotionTableEntry motions[11];
    ObjectNode* sky;
    ObjectNode* sea;
    ObjectNode* floor;
    ObjectNode* beamSegment;
    ObjectNode* beamTip;
    ObjectNode* ring;
    ObjectNode* missile;
    ObjectNode* missileTrail;       // behind it, 60 long
    ObjectNode* wave;
    ObjectNode* column;
    ObjectNode* splash;
    TexList* bodyTexlist;
    TexList* levelTexlist;
    // What the body draws with: the creature's list with its animated
    // entries showing their frames (the loaded list keeps its entries).
    TexList* bodyShownTexlist;
};
extern PerfectMurkoModels PerfectMurkoData;
// The four animated entries of the creature's list and, for each, the
// entries of its four frames.
extern const uint8_t PerfectMurkoAnimatedTextures[4];
extern const uint8_t PerfectMurkoTextureFrames[4][4];
// The beam's segment has two materials, its core and its sheath: their
// pictures' v coordinates are moved by `v`, the sheath's a whole picture
// (255) above the core's.
void ScrollBeamSegment(int32_t v);
extern const Vec3 PerfectMurkoStreetPoints[];
extern const int PerfectMurkoStreetPointCount;
void BindPerfectMurkoStageData();

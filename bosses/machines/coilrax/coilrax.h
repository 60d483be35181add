#pragma once
// Level 22: the fight with Coilrax, the serpent machine, in a long pit. Two
// walkways of floor panels run along the pit over a glowing sea; the head
// swims and climbs with a chain of thirteen segments behind it, two gun pods
// at its sides and the villain in a cockpit that comes out only in some
// attacks. Only a strike on that cockpit costs the machine one of its seven
// points. Several attacks break panels, which fall away in pieces.
//
// Which file holds what:
//   coilrax_level.cpp    level and background tasks, fog, the panels and their
//                        queries, the falling pieces, the arena controller and
//                        its sea, the node-matrix walk
//   coilrax_camera.cpp   camera mode 57 and its shake
//   coilrax_boss.cpp     the head: records, globals, creation of the parts,
//                        the head's pass, the opening, the defeat, the motion
//                        helpers, the spline, the attack choice, voices, hints
//   coilrax_attacks.cpp  the attacks (head states 2-9)
//   coilrax_parts.cpp    the segments, the pods and their platforms, the two
//                        cockpits
//   coilrax_effects.cpp  bolts, glows, the gathering energy, the shock ring,
//                        the light flashes, the explosions
//   coilrax_event.cpp    the opening scene's hooks (coilrax_event.h)
//   coilrax_data.cpp     what the fight draws, built into the program
// The level places rings only, from the common list.
#include <cstdint>

#include "platform/kv/math.h"
#include "platform/kv/model.h"

struct Task;
struct TaskWork;
struct TexList;
struct TexPackTableEntry;
struct CameraModeParams;
struct HintPage;
struct SpriteFrame;

// ---- records ----

// Head flags (CoilraxWork::flags).
constexpr uint32_t kCoilraxPodCommand = 0x01;
constexpr uint32_t kCoilraxPodRetract = 0x02;
constexpr uint32_t kCoilraxLeap = 0x04;
constexpr uint32_t kCoilraxCockpitOut = 0x08;
constexpr uint32_t kCoilraxBeamActive = 0x10;
constexpr uint32_t kCoilraxCrawling = 0x20;
constexpr uint32_t kCoilraxDamaged = 0x40;
constexpr uint32_t kCoilraxBeamCharge = 0x100;
constexpr uint32_t kCoilraxCollisionOff = 0x200;
constexpr uint32_t kCoilraxChainCoils = 0x400;
constexpr uint32_t kCoilraxPlayerOnPod = 0x800;
constexpr uint32_t kCoilraxDefeated = 0x100000;
constexpr uint32_t kCoilraxFinalFlash = 0x200000;

// The hit bit of a TaskWork's flags.
constexpr uint16_t kCoilraxHitBit = 0x04;

// The record of the head, of each segment and pod and of most effects.
struct CoilraxWork {
    float amount;                 // scale or strength (effects)
    float length;                 // bolts
    Vec3 velocity;                // also the step of the current move
    Vec3 point;                   // bolts: their target
    Vec3 goal;
    int32_t targetAngle;
    int32_t targetYaw;
    int32_t phaseAngle;           // sine arcs
    int32_t spinSpeed;            // pods
    int32_t spinStep;
    uint32_t sideBits;            // bit 0 the z side, bit 1 the x side
    float t;                      // along a spline
    int32_t attackPhase;          // head only
    int32_t sequencePosition;
    uint32_t flags;               // the head's flags above
    const Action* action;
    const Motion* shapeMotion;
    const Action* effectAction;
    float frame;
    float frameStep;
    int32_t counter;              // the parts' own pass counters
    int32_t cooldown;             // spiked segments, cockpits
    int32_t kind;                 // bolts, explosions
    int32_t delay;
};

constexpr int kCoilraxSplinePoints = 8;
struct CoilraxSpline {
    float x[kCoilraxSplinePoints];
    float y[kCoilraxSplinePoints];
    float z[kCoilraxSplinePoints];
    float knots[kCoilraxSplinePoints];
    float sigmaX[kCoilraxSplinePoints];
    float sigmaY[kCoilraxSplinePoints];
    float sigmaZ[kCoilraxSplinePoints];
    int32_t count;
};

struct CoilraxPanelWork {
    ObjectNode* object;           // the panel's tree, variant 0 or 1
    ObjectNode* collision;        // its node of the dynamic pool; null when the pool was empty
    uint32_t variant;
};

struct CoilraxDebrisWork {
    Vec3 velocity;
    int32_t spin[3];
    uint32_t pieceCode;           // variant x 16 + piece
    int32_t passes;
};

enum CoilraxHeadState : uint8_t {
    kCoilraxInit = 0,
    kCoilraxIntro = 1,
    kCoilraxPass = 2,
    kCoilraxBolt = 3,
    kCoilraxSweep = 4,
    kCoilraxBeam = 5,
    kCoilraxPeek = 6,
    kCoilraxCrawl = 7,
    kCoilraxCircle = 8,
    kCoilraxBurst = 9,
    kCoilraxDefeat = 10,
};
constexpr int kCoilraxStateCount = 11;

constexpr int kCoilraxSegments = 13;
constexpr int kCoilraxPanels = 16;
constexpr int kCoilraxHeadNodes = 51;
// Points of the head's tree.
constexpr int kCoilraxPodMountNode[2] = {10, 11};
constexpr int kCoilraxChainNode = 47;
constexpr int kCoilraxCockpitNode = 48;
constexpr int kCoilraxCrawlCockpitNode = 50;
// Segment kinds in the index byte.
constexpr uint8_t kCoilraxSpiked = 0x10;
constexpr uint8_t kCoilraxTail = 0x20;

constexpr float kCoilraxNoPanel = 1000000.0f;
constexpr float kCoilraxGravity = 0.10888889f;

// ---- globals ----

extern Task* CoilraxHeadTask;
extern Task* CoilraxPodTasks[2];
extern Task* CoilraxSegmentTasks[kCoilraxSegments];
extern Vec3* CoilraxSegmentPositions[kCoilraxSegments];
extern TaskWork* CoilraxSegmentRotations[kCoilraxSegments];
extern int32_t CoilraxStartYaw;
extern int32_t CoilraxHitPoints;
extern int32_t CoilraxHitPause;
extern int32_t CoilraxOpenTime;
extern uint8_t CoilraxPhaseAdvance;
extern int32_t CoilraxBeamTries;
extern uint8_t CoilraxCameraStep;
extern uint8_t CoilraxCameraReady;
extern uint32_t CoilraxVoicesPlayed;
extern uint8_t CoilraxHintPlaying;
extern uint8_t CoilraxDamageBurst;
extern const struct LightSlotRecord* CoilraxLightRecord;
extern int32_t CoilraxLastPanelRow;
extern int32_t CoilraxLastPanelColumn;
extern uint8_t CoilraxFlashBusy;
extern uint8_t CoilraxLightFlashHeld;
extern float CoilraxBoltSide;
extern const int32_t CoilraxVoiceTable[12];

// ---- what the fight draws ----

struct CoilraxModels {
    ObjectNode* head;                 // 51 nodes
    ObjectNode* panels[2];            // by variant
    ObjectNode* brokenPanels[2];      // nodes 1-4 are the pieces
    Model* pieces[2][4];
    Model* panelCollision[2];
    ObjectNode* sea;
    Model* seaModel;
    ObjectNode* segment;
    ObjectNode* spikedSegment;
    ObjectNode* tail;
    ObjectNode* pod;
    ObjectNode* cockpit;
    ObjectNode* bolt;
    ObjectNode* glow;
    ObjectNode* ring;
    ObjectNode* explosion;
    Model* explosionModel;            // its 58 texture words scroll
    const Action* mouthOpen;
    const Action* mouthClose;
    const Action* crawl;
    const Action* cockpitAction;
    const Action* effectAction;
    const Motion* mouthShape;
    TexList* texlist;                 // the machine
    TexList* panelTexlists[2];
    TexList* seaTexlist;
    TexList* effectTexlist;
    const SpriteFrame* glowFrames;
};
extern CoilraxModels CoilraxData;
constexpr int kCoilraxSeaUvWords = 12;
constexpr int kCoilraxExplosionUvWords = 58;

// ---- coilrax_level.cpp ----
void CoilraxFightExec(Task* task);
void CoilraxBackgroundExec(Task* task);
void SetCoilraxArenaFog();
void CreateCoilraxArenaPanels();
ObjectNode* CreatePanelCollisionNode(Task* panel, Model* model);
int32_t IsCoilraxPanelAt(float x, float z);
float FindCoilraxPanelMidZ(float x);
void BreakCoilraxPanelAt(float x, float z);
int32_t ComputeObjectNodeMatrices(const ObjectNode* tree, Matrix* out, int32_t limit);
void CoilraxPanelExec(Task* task);
void CoilraxPanelDestructor(Task* task);
void CoilraxPanelDisplay(Task* task);
void CoilraxPanelDebrisExec(Task* task);
void CoilraxPanelDebrisDisplay(Task* task);
void CoilraxArenaExec(Task* task);
void CoilraxSeaDisplay(Task* task);
void CoilraxSeaRestore(Task* task);
// The angles of a node matrix (row-major) as a piece's rotation x, y, z.
void CoilraxMatrixAngles(const Matrix& m, int32_t angles[3]);

// ---- coilrax_camera.cpp ----
void CoilraxCameraFunc();
void ResetCoilraxCamera();
void RequestCoilraxCameraShake();
extern const float CoilraxShakeTable[];
extern int32_t CoilraxCameraMode;
extern int32_t CoilraxCameraState;

// ---- coilrax_boss.cpp ----
CoilraxWork* CoilraxWorkOf(const Task* task);
CoilraxWork* NewCoilraxWork(Task* task);
void CreateCoilraxParts();
// The pods and the segments, as the fight and the opening scene build them.
void CreateCoilraxPodsAndSegments();
void CoilraxBossExec(Task* task);
void CoilraxPoseHead(Task* task);
int32_t StepCoilraxAngle(int32_t angle, int32_t target, int32_t step);
int32_t MoveTowardGoal(TaskWork* tw, CoilraxWork* w, const Vec3* goal, int32_t angleStep, float speed);
int32_t MoveStraightToward(Vec3* point, const Vec3* goal, float step);
int32_t AdvanceActionFrame(CoilraxWork* w);
int32_t RewindActionFrame(CoilraxWork* w);
int32_t CheckCoilraxHit(const TaskWork* tw, const CoilraxWork* w);
void NextCoilraxAttack(Task* head);
void InitCoilraxSpline(CoilraxSpline* s);
void EvalCoilraxSpline(const CoilraxSpline* s, float t, Vec3* out);
void PlayCoilraxVoice(int32_t index);
void PlayCoilraxVoiceOnce(int32_t index);
void ShowCoilraxHint(int32_t index);
void LockCoilraxControl(int32_t frames);
void FaceCoilraxMotion(TaskWork* tw, const Vec3& velocity, int32_t step);
Vec3 CoilraxNodePoint(int32_t node);
Vec3 CoilraxMouthPoint(const TaskWork* tw);
int32_t CoilraxPitchOf(const Vec3& v);
int32_t CoilraxYawOf(float dx, float dz);
void CoilraxStateInit(Task* task);
void CoilraxStateIntro(Task* task);
void CoilraxStateDefeat(Task* task);
const HintPage* CoilraxHintList(int32_t hint, uint32_t language);
extern CoilraxSpline CoilraxPath;

// ---- coilrax_attacks.cpp ----
void CoilraxStatePass(Task* task);
void CoilraxStateBolt(Task* task);
void CoilraxStateSweep(Task* task);
void CoilraxStateBeam(Task* task);
void CoilraxStatePeek(Task* task);
void CoilraxStateCrawl(Task* task);
void CoilraxStateCircle(Task* task);
void CoilraxStateBurst(Task* task);

// ---- coilrax_parts.cpp ----
void CoilraxSegmentExec(Task* task);
void CoilraxPodExec(Task* task);
void CoilraxPodPlatformExec(Task* task);
void CoilraxCockpitExec(Task* task);
void CoilraxCrawlCockpitExec(Task* task);
void CoilraxSegmentDisplay(Task* task);
void CoilraxPodDisplay(Task* task);
void CoilraxCockpitDisplay(Task* task);
void CoilraxBossDisplay(Task* task);

// ---- coilrax_effects.cpp ----
Task* CreateCoilraxEffect(void (*exec)(Task*), const Vec3& at);
Task* CreateCoilraxBolt(int32_t kind, const Vec3* start);
void SetCoilraxLightFlash(float r, float g, float b);
void RestoreCoilraxLight(Task* task = nullptr);
void CoilraxBoltExec(Task* task);
void CoilraxBoltFlashExec(Task* task);
void CoilraxChargeGlowExec(Task* task);
void CoilraxImpactExec(Task* task);
void CoilraxFlashRingExec(Task* task);
void CoilraxShockRingExec(Task* task);
void CoilraxBeamExec(Task* task);
void CoilraxHitFlashExec(Task* task);
void CoilraxFinalFlashExec(Task* task);
void CoilraxBoltFlashLightExec(Task* task);
void CoilraxExplosionExec(Task* task);
void CreateCoilraxExplosions(const Vec3& head);
void CoilraxEffectDisplay(Task* task);
void CoilraxBeamDisplay(Task* task);

// ---- coilrax_data.cpp ----
void BindCoilraxStageData();

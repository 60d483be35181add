#pragma once
// Level 20: the fight with Stingrax, the villain's flying machine. It hovers
// before the player firing bursts of homing missiles, swings to one of three
// lanes along a wide arc, then dives, crashes into the ground and lies
// stunned, open to hits. Three hits beat it; it breaks apart and the stage
// is cleared.
//
// Which file holds what:
//   stingrax_level.cpp    level and background tasks, the strip layers, music
//   stingrax_boss.cpp     the machine's task: creation, pass, hits, hint,
//                         camera, pose and drawing
//   stingrax_attacks.cpp  the attack cycle, its paths and the missiles
//   stingrax_effects.cpp  lights, jet flame, smoke, crash effects, the defeat
//                         and the break-up
//   stingrax_data.cpp     what the fight draws, built into the program
#include <cstdint>

#include "core/work.h"
#include "objects/motion_control.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"

struct SpriteFrame;
struct Task;
struct TaskWork;
struct TexList;
struct TexPackTableEntry;

// ---- records ----

// The jet flame that burns during the dive.
enum StingraxFlameState : uint8_t { kFlameOff, kFlameFadingIn, kFlameOn, kFlameFadingOut };
enum StingraxFlameRequest : uint8_t { kFlameNoRequest, kFlameRequestOn, kFlameRequestOff };
struct StingraxFlame {
    Task* boss;
    float alpha;
    float t;
    int32_t frameTimer;
    int32_t frameInterval;
    int32_t frame;             // 0-7
    uint8_t state;             // StingraxFlameState
    uint8_t request;           // StingraxFlameRequest
};

struct StingraxWork {
    MotionControl motion;
    int32_t action;            // attack-cycle action 0-17; the defeat's mode
    int32_t lane;
    int32_t region;
    Vec3 pathStart, pathControl, pathEnd;
    float speed;
    float progress;
    float progressStep;
    float baseHeight;
    Angle bobPhase;
    Angle pitchStart;
    Angle secondPitchStart;
    Angle yawStart;
    float arcRadius;
    Angle pathStartAngle, pathAngle;
    Angle pathAngleStep;
    Angle shakePhase;
    Angle wobblePhase;
    Angle pitchWobble;
    Angle rollTarget, roll;
    StingraxFlame flame;
    int32_t defeatTimer;
    int16_t timer;
    int8_t cycleCounter;
    int8_t shotsFired;
    int8_t burstLimit;
    uint8_t broken;
    uint8_t engineFlag;
    int8_t hitPoints;
    uint8_t fallReported;
    uint8_t hintShown;
};

// Fight states (TaskWork mode).
enum StingraxState : int8_t {
    kStingraxIntro, kStingraxFight, kStingraxLastHit, kStingraxDefeated, kStingraxClear, kStingraxDone,
};

constexpr uint16_t kStingraxHitBit = 0x04;
constexpr int kStingraxSpheres = 7;

// Motions of the machine's table.
enum StingraxMotion : uint16_t {
    kStingraxHoverMotion = 0, kStingraxTurnLeft = 1, kStingraxTurnRight = 2, kStingraxDiveMotion = 5,
    kStingraxRiseMotion = 6, kStingraxFlyLeft = 7, kStingraxFlyLeftEnd = 8, kStingraxFlyRight = 9,
    kStingraxFlyRightEnd = 10, kStingraxDefeatMotion = 11,
};
constexpr int kStingraxMotionCount = 12;

struct StingraxBurst {
    TaskWork* boss;
    Vec3 target;
    uint16_t interval;
    uint16_t step;
    uint16_t count;
    uint16_t timer;
    uint16_t fired;
};

struct StingraxMissile {
    Vec3 start, control, end;
    const TaskWork* target;
    float progress;
    float progressStep;
    uint16_t counter;
    uint16_t followPasses;
};

// Lights: a block of the game heap, kept by the lights task.
// A frame cycle: every `period` passes its phase steps 0, 1, 2, 0, ...
struct StingraxFrameCycle {
    int32_t counter;
    int32_t period;
    int32_t phase;
};
// Cycles 0-4 give the five lights' textures, 5-6 and 0 the sprites' frames.
struct StingraxLights {
    StingraxFrameCycle cycles[7];
    Task* boss;
    float intensity;
    float morph;
    uint32_t count;            // passes the mode has held
    uint32_t mode;             // 0 off, 1 on, 2 open, 3 as created
};

// The five light models' vertices as created (shape 0) and with the vents
// opened (shape 1), copies kept by the lights.
struct StingraxLightShapes {
    Vec3* shapes[2][5];
    int32_t vertexCounts[5];
};

struct StingraxPiece {
    Vec3 position;
    Vec3 velocity;
    Angle angles[3];
    Angle spins[3];
    float scale;
    uint32_t kind;             // 0-2: which chunk
};

struct ModelBreakPiece {
    Matrix rotation;
    ObjectNode* model;
    Vec3 velocity;
    Vec3 acceleration;
    Angle spins[3];
    uint16_t phase;
    Vec3 position;
    Angle angles[3];
};

struct ModelBreakRecord {
    TexList* texlist;
    ObjectNode* tree;
    const Vec3* position;
    const Angle* rotation;     // x, y, z
    void (*perPiece)(const Vec3* position, int32_t passCount);
    int32_t spinRange;
    float speed;
    int32_t phaseStep;
};

// The break-up's task keeps this on the game heap.
struct ModelBreakWork {
    ModelBreakRecord record;
    ModelBreakPiece* pieces;
    int32_t count;
    int32_t passes;
};

// ---- the level (stingrax_level.cpp) ----
void StingraxLevelTask(Task* task);
void StingraxLevelInit(Task* task);
void StingraxBgTask(Task* task);
void StingraxBgDisplay(Task* task);
void SetStingraxStripLayer();
void DrawStingraxStripLayers(uint32_t slot);
Task* CreateStingraxMusicTask();
constexpr int32_t kStingraxMusic = 8;

// ---- the machine (stingrax_boss.cpp) ----
extern uint8_t StingraxHintDone;
extern uint8_t StingraxHintActive;
struct StingraxCameraPreset {
    float scale;
    Vec3 offset;
};
extern StingraxCameraPreset StingraxCameraRecord;
extern const StingraxCameraPreset kStingraxPresetA, kStingraxPresetB, kStingraxPresetC, kStingraxPresetD;

Task* CreateStingrax();
void InitStingrax(Task* task);
void InitStingraxCollision(Task* task);
void PrepareStingraxCycle(StingraxWork& w);
void SetStingraxCameraPresetD();
void UpdateStingraxShadow(Task* task);
void StingraxExec(Task* task);
void StingraxDisplay(Task* task);
void StingraxDestructor(Task* task);
StingraxWork* StingraxWorkOf(const Task* task);
void SetStingraxCollisionSet(TaskWork* tw, int set);
void StingraxTakeHit(Task* task);
void UpdateStingraxHint(Task* task);
void UpdateStingraxCamera(Task* task);
void ApplyAngleYXZ(const TaskWork* tw);
void ApplyStingraxPose(const TaskWork* tw, const StingraxWork& w);
bool IsStingraxDiving(const TaskWork* tw, const StingraxWork& w);
void SetStingraxMotion(StingraxWork& w, uint16_t motion);
bool StingraxPilotMoves(uint16_t motion);
bool StingraxPlayerOnGround();
void PlayStingraxVoice(int32_t voice);
void TraceStingraxPlace(const char* what, const Vec3& at);

// ---- the attack cycle (stingrax_attacks.cpp) ----
constexpr float kStingraxLaneY = 190.0f;
struct StingraxLane {
    float x, z;
};
extern const StingraxLane kStingraxLanes[3];
extern const Angle StingraxBurstTable[6][2];
int32_t PointRegion(float x);
int32_t PlayerRegion();
Angle StingraxFacePlayerAngle(const Task* task);
Angle AngleOfVectorXZLow(const Vec3& v);
Task* CreateStingraxBurst(const StingraxBurst& record);
Vec3 StingraxSideOffset(const TaskWork* boss, int side);
Vec3 BezierPoint(const Vec3& start, const Vec3& control, const Vec3& end, float t);
Angle AngleOfVectorXZ(const Vec3& v);
Angle PitchOfVector(const Vec3& v);
Angle FacePlayerAngleFrom(const Vec3& boss);
Angle LerpAngle(Angle a, Angle b, float t);
Angle LerpAngleFast(Angle a, Angle b, float t);
int32_t RandomSymmetric(int32_t n);
void StingraxAttackCycle(Task* task);
void StingraxHover(TaskWork* tw, StingraxWork& w);
void SetStingraxLanePath(TaskWork* tw, StingraxWork& w);
Vec3 StingraxLaneArcPoint(const StingraxWork& w);
void SetStingraxDivePath(TaskWork* tw, StingraxWork& w);
void SetStingraxRisePath(TaskWork* tw, StingraxWork& w);
Task* StartStingraxBurst(Task* boss);
void StingraxBurstExec(Task* task);
Task* SpawnStingraxMissile(const Angle angles[2], const Vec3& from, const TaskWork* to, int32_t followPasses);
void StingraxMissileExec(Task* task);

// ---- lights, flame, crash and defeat (stingrax_effects.cpp) ----
extern Task* StingraxLightsTask;
Task* CreateStingraxLights(Task* boss);
void InitStingraxLights(StingraxLights& lights, Task* boss);
void MorphStingraxLights(StingraxLights& lights);
void SetStingraxLightTextures(const StingraxLights& lights);
void StingraxLightsExec(Task* task);
void DrawStingraxLights(Task* task);
void FreeStingraxLightsTask();
void SetStingraxLightMode(uint32_t mode);
uint32_t GetStingraxLightCount();
StingraxLights* StingraxLightsOf(Task* task);
void InitStingraxFlame(StingraxFlame* flame);
void RequestStingraxFlame(StingraxFlame* flame, uint8_t request);
void SetStingraxFlameBoss(StingraxFlame* flame, Task* boss);
void UpdateStingraxFlame(StingraxFlame* flame);
void DrawStingraxFlame(const StingraxFlame* flame);
Task* CreateStingraxSmoke(const Vec3* position);
void StopStingraxSmoke();
void StartStingraxCrash(const Vec3& point);
void StopStingraxCrash();
Task* CreateStingraxDustRing(const Vec3& point);
void StopStingraxDustRing();
void StingraxCrashBurst(const Vec3& point);
Task* CreateStingraxDebris(const Vec3& point);
void StopStingraxDebris();
void StingraxPieceExec(Task* task);
void StingraxSmokeExec(Task* task);
void StingraxBob(TaskWork* tw, StingraxWork& w);
void StingraxDefeat(Task* task);
Task* CreateModelBreakEffect(const ModelBreakRecord& record);
ModelBreakWork* InitModelBreakEffect(const ModelBreakRecord& record);
void StartModelBreakTree(ModelBreakWork& w);
void LaunchModelBreakPieces(ModelBreakWork& w);
int CountNodeTree(const ObjectNode* node);
void BuildModelBreakPieces(ObjectNode* node, ModelBreakPiece* pieces, int& k, bool root);
void ModelBreakExec(Task* task);
void DrawModelBreakPieces(Task* task);
void StingraxPieceSparks(const Vec3* position, int32_t passCount);

// ---- what the fight draws (stingrax_data.cpp) ----
struct StingraxModels {
    ObjectNode* body;          // node 0 the hull; the cockpit's pilot rides above it
    ObjectNode* wreck;
    ObjectNode* pilot;
    ObjectNode* missile;
    ObjectNode* groundChunks[3];
    ObjectNode* sky;
    ObjectNode* flame;
    ObjectNode* lights[5];
    ObjectNode* lightShapes[5]; // the vents opened
    const SpriteFrame* spriteFrames; // the lights' sprites, one frame per texture
    Action* actions[kStingraxMotionCount];
    Action* pilotAction;       // the pilot's own, in the turns and the defeat
    TexList* bodyTexlist;
    TexList* missileTexlist;
    TexList* pilotTexlist;
    TexList* groundTexlist;
    TexList* skyTexlist;
    TexList* flameTexlist;
    TexList* glowTexlist;
    TexList* spriteTexlist;
    TexList* landTexlist;
};
extern StingraxModels StingraxData;
extern MotionTableEntry StingraxMotionTable[kStingraxMotionCount];
void BindStingraxStageData();

// The TaskWork fields the machine keeps: the engine counter in a spare
// byte, the pass count in the spare half-word, the guard timer in word A.
inline uint8_t& StingraxEngineCounter(TaskWork* tw) { return tw->spareByteB; }
inline uint16_t& StingraxPassCount(TaskWork* tw) { return tw->spareWord; }
inline uint32_t& StingraxGuardTimer(TaskWork* tw) { return tw->workWordA; }

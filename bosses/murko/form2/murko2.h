#pragma once
// The second fight with the water creature (level 16): a hall of pillars
// with a chandelier and a table, and a creature that stretches its arm,
// melts into a puddle, rolls into a bouncing ball and bursts into droplets.
//   murko2_level.cpp    level and background tasks, fog rows, the pillars
//                       that fade, the hints, the chandelier and the table
//   murko2_boss.cpp     the boss task: set-up, every pass, opening, attack
//                       choice, hits, drawing, camera, end
//   murko2_actions.cpp  the boss's actions
//   murko2_burst.cpp    the burst into droplets and the small effect tasks
//   murko2_data.cpp     the hall, the body and the effect models built into
//                       the program, and the level's pack and land tables
//   object_list.cpp     the level's object list
#include <cstdint>

#include "bosses/murko/form2/murko2_level.h"
#include "bosses/murko/murko.h"

struct Action;
struct LandEntry;
struct LandTable;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;
struct TexPackTableEntry;
struct CameraModeParams;

// ---- level ----

struct Murko2ActRow {
    float fogNear, fogFar;
    uint32_t fogColour;
    uint32_t fogMode;
    float backgroundNear, backgroundFar;
    float stageNear, stageFar;
    float skyScale[3];
};
extern const Murko2ActRow Murko2ActRows[3]; // by clip level, all equal

constexpr int kMurko2PillarCount = 16;
struct Murko2Pillar {
    LandEntry* entry;
    float alpha;
};
extern Murko2Pillar Murko2Pillars[kMurko2PillarCount];
extern uint8_t Murko2PillarFadeOn;
extern uint8_t Murko2HintShown[3];
struct HintPage;

void InitMurko2Level(Task* task);
void SetMurko2Fog();
void InitMurko2Pillars(Task* task);
void Murko2PillarExec(Task* task);
void DrawMurko2Pillars(Task* task);
// The fade step of one pillar this pass: +0.1 toward opaque or -0.1 toward
// half seen, from the camera's distances to the player (dp) and to the
// pillar's centre (de), their screen x from the screen's centre and the
// projection scale.
float Murko2PillarStep(float dp, float de, float entryX, float playerX, float projection);
void Murko2HintTask(Task* task);
// The hint the task would show now (-1 none), given the fight's time, the
// retries and the boss's hit points.
int ChooseMurko2Hint(int32_t passes, int32_t retries, float hitPoints);

// The chandelier's swing, hung on its small-work slot.
struct ChandelierSwing {
    int32_t phase;
    float amplitudeX;
    float amplitudeZ;
};
void ChandelierInit(Task* task);
void ChandelierExec(Task* task);
void DrawChandelier(Task* task);
void TableInit(Task* task);
void DrawTable(Task* task);

// ---- the boss ----

enum Murko2Action : uint8_t {
    kMurko2SetUp = 0,
    kMurko2Start = 1,
    kMurko2Walk = 2,
    kMurko2Hit = 3,
    kMurko2CoreOut = 4,
    kMurko2Nothing = 5,
    kMurko2Busy = 6,
    kMurko2Leap = 7,
    kMurko2Rise = 8,
    kMurko2Sink = 9,
    kMurko2ToBall = 10,
    kMurko2FromBall = 11,
    kMurko2ArmStrike = 12,
    kMurko2ArmSwing = 13,
    kMurko2Bounce = 14,
    kMurko2PuddleWaves = 15,
    kMurko2Burst = 16,
    kMurko2Guard = 17,
    kMurko2Waiting = 18,
    kMurko2Still = 19,
    kMurko2WaitPause = 20,
};
constexpr uint8_t kMurko2Closing = 255;

// This form's flags A and B beyond the shared ones.
constexpr uint16_t kMurko2BusyFlag = 0x0002;
constexpr uint16_t kMurko2Shielding = 0x0008;
constexpr uint16_t kMurko2AfterHit = 0x0100;
constexpr uint16_t kMurko2SwingStruck = 0x0200;
constexpr uint16_t kMurko2DrawCore = 0x0010;
constexpr uint16_t kMurko2DrawBall = 0x0040;
// Task flags of the hits this pass.
constexpr uint16_t kMurko2Struck = 0x0004;
constexpr uint16_t kMurko2Touched = 0x0008;

constexpr float kMurko2Gravity = 0.027222222f;
constexpr float kMurko2SphereRise = 19.59f;   // the core's and ball's height
constexpr float kMurko2ArenaRadius2 = 6465.615f; // 80.41 squared
constexpr float kMurko2ArmBase = 8.0f;        // the arm unstretched
constexpr int kMurko2CollisionEntries = 14;
constexpr int kMurko2BallVertices = 661;

// The body work of this form: the shared body record, then the fields the
// actions keep between passes.
struct Murko2BodyWork {
    MurkoBodyWork body;
    float armLength;            // measured at launch
    int32_t armPitch;
    Vec3 armTarget;
    int32_t armYawOffset, armPitchOffset;
    float stretch, stretchInverse;
    uint8_t guardCount;
    float guardLevel;
    float morph, morphStep;     // the ball morph's t and its step
    float ballWobble;
    int32_t ballPhase;
    Vec3 velocity;              // jumps, the bounce
    float travel;               // the walk's footfalls
    float spread;               // the puddle's spread
    int16_t waveTimer;
    int16_t rest;               // passes of rest left
    uint8_t step;               // the action's own step within its sub-state
    uint8_t swingRight;
    uint8_t meltSoundPlayed;
    uint8_t finalFall;
    int32_t passes;             // the running action's pass count
};

// Shared state of the fight.
struct Murko2FightState {
    uint8_t armOut[4];
    Task* hint;
    Task* leash;
    Task* effects[2];
    MeltList* melt;
    uint8_t waterStream;        // the body's streams run
    // The burst (the droplets still away are Murko2DropsReturning).
    Task* core;
    uint8_t recall;
    uint8_t wobbleRequest;
    float burstWobble;
    int32_t burstPhase;
    int8_t waveRingsLeft, whirlRingsLeft;
    int16_t waveRingTimer, whirlRingTimer;
};
extern Murko2FightState Murko2Fight;
// The burst's droplets still away from the body: 24 at its start.
extern int8_t Murko2DropsReturning;
extern Task* Murko2Boss;
extern const MurkoPartPointList Murko2PartPoints[];
// The part points the fight reads: 0-2 head, neck, chest; 3-7 along the arm
// to the hand; 8 and 9 the two swinging hands; 10 and 11 the effect anchors
// at the feet; 12 the foot.
constexpr int kMurko2HandPoint = 7;

Task* CreateMurko2Boss();
void Murko2BossExec(Task* task);
void Murko2BossActions(Task* task);
void DrawMurko2Boss(Task* task);
// The body's node callback: the water creature's part material.
void Murko2NodeCallback(ObjectNode* node);
// The body's first material takes the hit flash; its water is seen through.
void SetupMurko2Materials();
void Murko2BossDestructor(Task* task);
void StartMurko2Intro(Task* task);
void ChooseMurko2Attack(Task* task);
// The attack for the hit points and the two draws (nothing for other
// points): sets the next action, the follow-up and the repeat.
void ChooseMurko2AttackFor(int hitPoints, float r, float r2);
bool Murko2CounterCheck(Task* task);
// Counts the walk's idle timer down; true when it ran out (and reloads it).
bool Murko2IdleTimer(Task* task);
void Murko2HitCheck(Task* task);
void SetMurko2PartPattern(TaskWork* work, int pattern);
void PlaceMurko2Collision(Task* task);
void Murko2BossCamera(CameraModeParams* params);
Murko2BodyWork* Murko2Work(Task* task);
// Pushes player 0 by (-1.2, 1.2, 0) in his own frame.
void PushMurko2Player();
void DrawMurko2FloorShadow(const Vec3& at, float size);

// Actions (murko2_actions.cpp and murko2_burst.cpp).
void Murko2StartAction(Task* task);
void Murko2Walk(Task* task);
void Murko2HitAction(Task* task);
void Murko2CoreOut(Task* task);
void Murko2Leap(Task* task);
void Murko2Rise(Task* task);
void Murko2Sink(Task* task);
void Murko2BallMorph(Task* task);
void Murko2ArmStrike(Task* task);
void Murko2ArmSwing(Task* task);
void Murko2Bounce(Task* task);
void Murko2PuddleWaves(Task* task);
void Murko2Burst(Task* task);
void Murko2Guard(Task* task);
void Murko2WaitPause(Task* task);
// The leap's landing point for the player's position: 70 from the arena's
// centre, on the far side from him, turned by `spread` angle units.
Vec3 Murko2LeapLanding(const Vec3& player, int32_t spread);
void MorphMurko2Ball(float s, float w);
void AimMurko2Arm(Task* task);
void StretchMurko2Arm(Murko2BodyWork* w);
// Where the arm's hand is, from the shoulder, the aim and the stretch.
Vec3 Murko2HandPoint(const TaskWork* body, const Murko2BodyWork* w);
void DrawMurko2Arm(const TaskWork* body, const Murko2BodyWork* w);

// The burst and the effect tasks (murko2_burst.cpp).
struct Murko2Droplet {
    int32_t heading;
    uint8_t hops;
    uint8_t marked;             // plays the burst's sounds
    int32_t wobblePhase;
    float wobble;
    float size;
    float frame;
    Vec3 velocity;
};
void Murko2DropletExec(Task* task);
void DrawMurko2Droplet(Task* task);
void Murko2CoreExec(Task* task);
void DrawMurko2Core(Task* task);
void Murko2WaveRingExec(Task* task);
void DrawMurko2WaveRing(Task* task);
void Murko2SplashRingExec(Task* task);
void DrawMurko2SplashRing(Task* task);
void Murko2WhirlRingExec(Task* task);
void DrawMurko2WhirlRing(Task* task);
void SpawnMurko2Spray(Task* task, int n, float size);
void Murko2SprayExec(Task* task);
void DrawMurko2Spray(Task* task);
void Murko2FlashExec(Task* task);
void DrawMurko2Flash(Task* task);
void Murko2SparkleExec(Task* task);
void DrawMurko2Sparkle(Task* task);
void DrawMurko2SparkleHere();
void Murko2PuddleFlash(Task* task);
// The colour offset of a ring at `share` of its life: 0 until 0.7, then
// down to -1.
float Murko2RingFade(float share);

// ---- what the fight draws (murko2_data.cpp) ----

struct Murko2Models {
    ObjectNode* body;           // the standing body, its motions' tree
    ObjectNode* arm;            // three nodes along +x, kMurko2ArmBase long
    ObjectNode* water;          // the water parts under the body
    ObjectNode* core;
    ObjectNode* shield;
    ObjectNode* ball;           // kMurko2BallVertices vertices
    ObjectNode* drop;
    ObjectNode* puddle;
    ObjectNode* waveRing;
    ObjectNode* splashRing;
    ObjectNode* whirlRing;
    ObjectNode* chandelier;
    ObjectNode* glow;
    ObjectNode* table;
    Model* tableTop;
    ObjectNode* pillars[kMurko2PillarCount];
    MotionTableEntry motions[15];
    TexList* bodyTexlist;       // "MURKO2"
    TexList* effectTexlist;     // "MURKO2_EFFECT", 49 textures
    TexList* hallTexlist;       // "LM_MURKO2"
};
extern Murko2Models Murko2Data;
constexpr int kMurko2EffectTextures = 49;
// The hall's floor ends here; the pillars stand round it.
constexpr float kMurko2HallRadius = 100.0f;

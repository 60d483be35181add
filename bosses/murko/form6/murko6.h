#pragma once
// The sixth fight with the water creature (level 18), on the platform above
// the clouds. Zibex and Brakklod make it swallow a bomb, which freezes it,
// and strike the frozen shell; Gub fishes the frog out of its body.
//   murko6_level.cpp    level, sky, clouds and hints (murko6_level.h)
//   murko6_boss.cpp     the boss task: set-up, every pass, opening, attack
//                       choice, drawing, end
//   murko6_actions.cpp  the boss's actions
//   murko6_effects.cpp  beams, shock field, shock ring, shards, mouth glow
//   murko6_bombs.cpp    the villain's vehicle, the bombs, the ring, the lift
//   murko6_frog.cpp     the frog, the repel and the inhale effects
//   murko6_models.cpp   what the fight draws, built into the program
#include <cmath>
#include <cstdint>

#include "bosses/murko/form6/murko6_level.h"
#include "bosses/murko/murko.h"
#include "core/math/angles.h"

struct Action;
struct Motion;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;
struct JoinRecord;
struct Sprite;
struct SpriteFxParams;

// The bearing of (x, y) in 16-bit angle units, as the water creature turns.
inline int32_t Murko6AngleOf(float y, float x) { return static_cast<int32_t>(std::atan2(y, x) * 65536.0f / 6.2831855f); }

// ---- the boss ----

enum Murko6Action : uint8_t {
    kMurko6SetUp = 0,
    kMurko6Start = 1,
    kMurko6Walk = 2,
    kMurko6Roar = 3,
    kMurko6ShockField = 4,
    kMurko6Suction = 5,
    kMurko6Slam = 6,
    kMurko6LeapToCentre = 7,
    kMurko6Rise = 8,
    kMurko6Melt = 9,
    kMurko6Collapse = 10,
    kMurko6ReForm = 11,
    kMurko6Frozen = 12,
    kMurko6Defeated = 16,
    kMurko6Waiting = 17,
    kMurko6Still = 18,
    kMurko6Circle = 19,
    kMurko6FrogIdle = 22,
    kMurko6Lunge = 23,
    kMurko6WaitPause = 24,
};
constexpr uint8_t kMurko6Closing = 255;

// This form's flags B beyond the shared ones.
// The collapsed form stands: its own point list, and the mouth's matrix kept
// for the glow (the bit the first form uses for its thrown arm).
constexpr uint16_t kMurko6Collapsed = kMurkoArmThrown;
constexpr uint16_t kMurko6DrawShape = 0x0010;   // the collapse drawn as a shape motion
constexpr uint16_t kMurko6FrostShell = 0x0020;
// Task flags of a hit this pass.
constexpr uint16_t kMurko6Struck = 0x0004;

constexpr float kMurko6Gravity = 0.027222222f;
constexpr float kMurko6Floor = 744.0f;
constexpr int kMurko6CollisionEntries = 4;
constexpr int kMurko6MouthNode = 35;
constexpr int kMurko6MaxBombs = 6;

struct Murko6BodyWork {
    MurkoBodyWork body;
    Vec3 velocity;              // leaps and circling legs
    Vec3 legTarget;
    int32_t passes;             // the running action's pass count
    int32_t timer;
    int16_t count;              // slams or legs left
    uint8_t step;
    uint8_t holding;            // the caught player held an object
    uint8_t caught;
    float frame;                // the collapse's frame
    float nodeScale;            // the pointer node's length
    int32_t nodeYaw;
};

// Shared state of the fight.
struct Murko6RingSlot {
    Task* bomb;
    Vec3 position;
};
struct Murko6FightState {
    Task* hint;
    Task* leash;
    Task* villain;
    uint8_t villainDropping;
    Task* ring;
    Murko6RingSlot slots[kMurko6MaxBombs];
    Task* frog;
    Task* shockField;
    Task* glow;
    uint8_t glowOn;
    uint8_t gaugeShown;
    uint8_t missStarted;        // the miss runs once
    uint8_t pattern;            // the part pattern last set
    MeltList* melt;
    Matrix mouthMatrix;         // motion node 35 of the collapsed form
};
extern Murko6FightState Murko6Fight;
extern Task* Murko6Boss;
extern uint8_t Murko6Chance;
extern uint8_t Murko6SlamLanded;
extern float Murko6MouthOpen;
extern uint8_t Murko6FrogCaught;
extern int16_t Murko6BombCount;

// Part points: 0 the collapsed form's mouth, 1 the mouth, 2 the head, 3 the
// frog's place inside the body.
constexpr int kMurko6MouthPoint = 1;
constexpr int kMurko6FrogPoint = 3;
extern const MurkoPartPointList Murko6PartPoints[];
extern const MurkoPartPointList Murko6CollapsedPoints[];

Task* CreateMurko6Boss();
void Murko6BossExec(Task* task);
void Murko6BossActions(Task* task);
void DrawMurko6Boss(Task* task);
void Murko6BossDestructor(Task* task);
void SetupMurko6Materials();
void StartMurko6Intro(Task* task);
void Murko6StartAction(Task* task);
// 0 while the boss walks, roars, circles or starts the fight.
int Murko6Busy();
bool Murko6IdleTimer(Task* task);
void ChooseMurko6Attack(Task* task);
void ChooseMurko6AttackGub(Task* task);
// The choice for the hit points, the distance band (0 below 100, 1 below
// 150, 2 farther) and the draw: sets the next action and the follow-up.
void ChooseMurko6AttackFor(int hitPoints, int band, float r);
// Gub's choice for the horizontal distance and the draw.
int ChooseMurko6AttackGubFor(float distance, float r);
void SetMurko6PartPattern(TaskWork* work, int pattern);
void PlaceMurko6Collision(Task* task);
Murko6BodyWork* Murko6Work(Task* task);
// The mouth's point this pass.
Vec3 Murko6MouthPoint();
// Pushes player 0 by (-2, 2, 0) in his own frame.
void PushMurko6Player();
// The fight's camera view after an action's close-up.
void RestoreMurko6FightView();

// Actions (murko6_actions.cpp).
void Murko6Walk(Task* task);
void Murko6Roar(Task* task);
void Murko6ShockField(Task* task);
void Murko6Suction(Task* task);
// Pulls the target toward the mouth; true when it is caught (30 or nearer).
bool Murko6SuctionPull(TaskWork* target);
void Murko6Slam(Task* task);
void Murko6LeapToCentre(Task* task);
void Murko6Rise(Task* task);
void Murko6Melt(Task* task);
void Murko6Collapse(Task* task);
void Murko6ReForm(Task* task);
void Murko6Frozen(Task* task);
void Murko6Circle(Task* task);
// A circling leg's direction: the bearing to the player (measured like a
// player's yaw) turned 45 degrees to one side or the other by the legs left,
// so the legs zigzag in toward him.
PlayerYaw Murko6CircleLegAngle(PlayerYaw bearing, int legsLeft);
void Murko6FrogIdle(Task* task);
void Murko6Lunge(Task* task);
void Murko6WaitPause(Task* task);
// The hit points a frozen boss keeps after a hit of `damage`, never below 0.
float Murko6HitPointsAfter(float hitPoints, int damage);

// Effects (murko6_effects.cpp).
Task* Murko6MouthGlowInit(Task* boss);
void Murko6MouthGlowExec(Task* task);
void DrawMurko6MouthGlow(Task* task);
void Murko6EndMouthGlow();
Task* CreateMurko6ShockField(Task* boss);
void Murko6ShockFieldExec(Task* task);
Task* Murko6ShockBeamInit(Task* parent, int32_t yaw, int point, bool aimAtPlayer);
void Murko6ShockBeamExec(Task* task);
void DrawMurko6ShockBeam(Task* task);
constexpr uint16_t kMurko6ShockReported = 0x100;
constexpr uint16_t kMurko6ShockStop = 0x200;
Task* CreateMurko6ShockRing(const Vec3& at);
void Murko6ShockRingExec(Task* task);
void DrawMurko6ShockRing(Task* task);
void SpawnMurko6Shards(int kind, int n);
void Murko6ShardExec(Task* task);
void DrawMurko6Shard(Task* task);

// The villain, the bombs, the ring and the lift (murko6_bombs.cpp).
enum Murko6BombState : int8_t {
    kBombFalling = 0,
    kBombNewHop = 1,
    kBombHopping = 2,
    kBombArming = 3,
    kBombFizzing = 4,
    kBombWaiting = 5,
    kBombLeaving = 6,
    kBombCarried = 8,
    kBombLying = 9,
    kBombExplode = 10,
};
struct Murko6BombBlock {
    uint8_t hold;               // 1 stops the animation
    int16_t motion, nextMotion;
    int16_t warning;
    int16_t flightPasses;
    int32_t frostPatches;
    float frame;
    uint8_t lifted;             // 1 once the player has lifted it (for a trace reader)
};
constexpr int kMurko6BombMotions = 6;
struct Murko6BombMotion {
    int16_t frames;
    int16_t next;
};
extern const Murko6BombMotion Murko6BombMotions[kMurko6BombMotions];
// The bomb's ring slot (-1 for a dropped bomb) and its block.
int8_t& Murko6BombSlot(TaskWork* tw);
Murko6BombBlock* Murko6BombOf(Task* task);
// One step of a bomb's animation.
void StepMurko6BombMotion(Murko6BombBlock* b);

Task* Murko6VillainInit(Task* boss);
void Murko6VillainExec(Task* task);
void DrawMurko6Villain(Task* task);
Task* DropMurko6Bomb();
Task* Murko6BombInit(Task* parent, const Vec3& at, int8_t slot);
void Murko6BombExec(Task* task);
void Murko6BombFlight(Task* task);
void DrawMurko6Bomb(Task* task);
void Murko6BombDestructor(Task* task);
void Murko6BombRingExec(Task* task);
void Murko6BombSparks(Task* task);
void Murko6BombSmoke(const Vec3& at);
void Murko6BombWarn(Task* task);
void Murko6FrostPatchInit(const Vec3& point, int k);
void Murko6FrostPatchExec(Task* task);
void DrawMurko6FrostPatch(Task* task);
void Murko6LiftAssist(Task* task);
void ClampMurko6BombToArena(TaskWork* tw);
void SpawnMurko6SpritePuff();
// The level's shared puff description (object_list.cpp).
extern SpriteFxParams Murko6SmokePuff;

// The frog and the small effects (murko6_frog.cpp).
extern const int16_t Murko6FrogMoodTimes[4];
extern const float Murko6FrogScales[3];
struct Murko6FrogState {
    int8_t mood;
    int16_t moodTimer;
    int8_t interest;
    int16_t cooldown;
    int16_t struggleTimer;
    int32_t wantedYaw;
    float scale;
    Vec3 lastPosition;
};
extern Murko6FrogState Murko6FrogNow;
Task* CreateMurko6Frog();
void Murko6FrogExec(Task* task);
void DrawMurko6Frog(Task* task);
void PlaceMurko6Frog(Task* task);
// True when the lure at `lure` hooks the frog this pass; otherwise counts
// the lure's near passes toward the frog's interest.
bool Murko6FrogLureCheck(Task* task, const Vec3& lure);
void Murko6FrogLanded(Task* task);
void Murko6FrogSplash(Task* task);
void Murko6FrogFollowLure(Task* task);
// Advances the mood timer one pass.
void StepMurko6FrogMood();
Task* Murko6RepelInit(const Vec3& at);
void Murko6RepelExec(Task* task);
void DrawMurko6Repel(Task* task);
Task* CreateMurko6Inhale(Task* boss);
void Murko6InhaleExec(Task* task);
void DrawMurko6Inhale(Task* task);
void SaveMurko6InhaleCoords();
// The stream's scroll after one pass: offsets grow by 25 and 15, as 16-bit.
int16_t StepMurko6InhaleScroll(int16_t offset, int16_t step);

// ---- what the fight draws (murko6_models.cpp) ----

constexpr int kMurko6BodyMotions = 38;
constexpr int kMurko6InhaleCoords = 64;
struct Murko6Drawn {
    ObjectNode* body;           // the standing body, 36 nodes (35 the mouth)
    ObjectNode* collapse;       // the collapsing and collapsed body
    ObjectNode* water;          // the water parts under the body
    ObjectNode* frost;          // the frost shell
    ObjectNode* mouth;          // the mouth's glow and its colour
    ObjectNode* pointer;        // the long node toward the player
    ObjectNode* beam;
    ObjectNode* ring;
    ObjectNode* shards[7];
    ObjectNode* villain;
    ObjectNode* bomb;
    ObjectNode* frog;
    ObjectNode* marker;
    ObjectNode* repel;
    ObjectNode* streams[2];     // the suction's two stream models
    int16_t* streamUvs[2];      // their 64 (u, v) pairs
    MotionTableEntry motions[kMurko6BodyMotions];
    MotionTableEntry collapseMotions[kMurko6BodyMotions];
    MotionTableEntry collapsedMotions[kMurko6BodyMotions];
    Action* bombActions[kMurko6BombMotions];
    Action* frogActions[3];     // swim, struggle, landed
    const JoinRecord* frogPairs;
    Sprite* frostSprite;
    Sprite* glowSprite;
    ObjectNode** outerNodes;    // the body's outer node list (null ended)
    ObjectNode** innerNodes;
};
extern Murko6Drawn Murko6Drawing;
void BuildMurko6Models();

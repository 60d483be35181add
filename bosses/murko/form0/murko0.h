#pragma once
// The first fight with the water creature (level 15): a city square at night
// in the rain.
//   murko0_level.cpp    level and background tasks, fog rows, the rain
//   murko0_objects.cpp  the big clock, the poles, the patrol cars, the
//                       helicopter and the static pieces
//   murko0_boss.cpp     the boss task: set-up, every pass, opening, camera,
//                       attack choice, hits, drawing, arms, wobble, end
//   murko0_actions.cpp  the boss's actions
//   murko0_models.cpp   what the fight draws, bound from the boss library or
//                       stood in by the program
//   object_list.cpp     the level's object list
#include <cstdint>

#include "bosses/murko/form0/murko0_level.h"
#include "bosses/murko/murko.h"

struct Action;
struct MotionWork;
struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;

// ---- level ----

struct Murko0ActRow {
    float fogNear, fogFar;
    uint32_t fogColour;
    uint32_t fogMode;
    float backgroundNear, backgroundFar;
    float normalNear, normalFar;
    float light[3];
};
extern const Murko0ActRow Murko0ActRows[3]; // by clip level

constexpr int kRainPerPass = 4;

void SetupMurko0Level(Task* task);
void ApplyMurko0ActFog();
Task* CreateRainSpawner();
void RainSpawnerExec(Task* task);
void RainDropExec(Task* task);
void RainStreakDisplay(Task* task);
void RainSplashDisplay(Task* task);

// ---- stage objects ----

struct BigClockTime {
    int hours, minutes;
};
BigClockTime ReadBigClock(const Task* clock);
void BigClockMain(Task* task);
void BigClockDisplay(Task* task);
void BigClockDestructor(Task* task);
void PoleMain(Task* task);
void PoleExec(Task* task);
void PoleDisplay(Task* task);
void PatrolCarMain(Task* task);
void PatrolCarExec(Task* task);
void PatrolCarDisplay(Task* task);
void PatrolCarDestructor(Task* task);
void PatrolCarHeadlights(TaskWork* car);
void PatrolCarSirenLights(TaskWork* car);
void HelicopterMain(Task* task);
void HelicopterExec(Task* task);
void HelicopterDisplay(Task* task);
void GrasObjectMain(Task* task);

// ---- the boss ----

enum Murko0Action : uint8_t {
    kMurko0Setup = 0,
    kMurko0WaitCamera = 1,
    kMurko0Walk = 2,
    kMurko0Jump = 4,
    kMurko0Arm = 6,
    kMurko0Hit = 7,
    kMurko0Sink = 8,
    kMurko0Rise = 9,
    kMurko0Spin = 11,
    kMurko0Pole = 12,
    kMurko0SwimToPlayer = 15,
    kMurko0SwimToArena = 16,
    kMurko0Shove = 18,
    kMurko0KnockOff = 19,
    kMurko0Waiting = 20,
    kMurko0WaitingB = 21,
    kMurko0Resume = 24,
};
constexpr uint8_t kMurko0Closing = 255;
constexpr int kMurko0PoleTops = 8;
extern const Vec3 Murko0PoleTops[kMurko0PoleTops];
constexpr float kMurko0PerchHeight = 60.0f;

// Shared state of the fight.
struct Murko0FightState {
    uint8_t running;            // from the end of the opening to the defeat
    int32_t walkAttackTimer;
    int8_t collisionSet;
    Vec3 claw[2], clawPrevious[2];
    float extensionSpeed;
    uint8_t hintShown[3];
    uint8_t perchCounter;
    uint8_t spinToggle;
    uint16_t walkSound;
    uint8_t meltSoundPlayed;
    uint8_t armReturn;          // the action an arm attack goes back to
    Task* wobble;
    Task* leash;
    MeltList* melt;
    ObjectNode* armNodes[10];   // null-ended
    bool armListBuilt;
    ObjectNode* bodyNodes[73];  // the arm root's subtree, null-ended
};
extern Murko0FightState Murko0Fight;
extern Task* Murko0Boss;
extern const MurkoPartPointList Murko0PartPoints[2];
extern const WaterBodyDescriptor Murko0WaterBody;
extern const int16_t Murko0WobbleVertices[43];

// What the fight draws (murko0_models.cpp). E[k] of the boss objects is the
// node the fight numbers k.
struct Murko0Models {
    ObjectNode* node[77];       // the boss library's objects, by number
    ObjectNode* land[7];        // the arena's nodes 66 to 72
    Action* helicopter;         // level action 17
    Action* car;                // level action 18
    TexList* texlist;           // the boss's own pack "MURKO0"
    TexList* effects;           // "MURKO0_EFFECT"
    MotionTableEntry motions[18];
};
extern Murko0Models Murko0Data;
constexpr int kMurko0ArmObject = 0;
constexpr int kMurko0ArmRoot = 33;
constexpr int kMurko0PulseNode = 39;
constexpr int kMurko0LiquidMesh = 74;
constexpr int kMurko0BodyMesh = 75;
constexpr int kMurko0Column = 76;
ObjectNode* Murko0Node(int k);
ObjectNode* Murko0LandNode(int k); // 66 to 72
void RegisterMurko0ModelBinding();
// The boss's motion table over its 18 actions, with the play modes its
// actions wait for.
void FillMurko0Motions(Action* const (&actions)[18]);

Task* CreateMurko0Boss();
void Murko0Exec(Task* task);
void Murko0ActionDispatch(Task* task);
void SetMurko0CollisionSet(TaskWork* work, int set);
bool CheckMurko0Hit(TaskWork* work);
void ChooseMurko0Attack(TaskWork* work, MotionWork* motion, MurkoBodyWork* body);
// What follows the spin attack, by the hit points left.
void ChooseMurko0AfterSpin(TaskWork* work, MurkoBodyWork* body);
bool Murko0ShouldAttack(float range);
void StartMurko0Intro(Task* task);
void Murko0Display(Task* task);
void Murko0Destructor(Task* task);
void Murko0HintTask(Task* task);
void InitMurko0ArmNodeList();
void SetupMurko0BodyNodes();
void ResetMurko0ArmScales();
void UpdateMurko0Arms(TaskWork* work, MurkoBodyWork* body);
void SetMurko0HighLandVisible(bool visible);
void SetMurko0BodyBlink(uint32_t n);
void Murko0WobbleExec(Task* task);
void Murko0WobbleDestructor(Task* task);
void AddMurko0Wobble(float k);
// The boss's work, null before its first pass.
MurkoBodyWork* Murko0Work();

// Actions (murko0_actions.cpp).
void Murko0WalkAction(Task* task);
void Murko0JumpAction(Task* task);
void Murko0ArmAttackAction(Task* task);
void Murko0HitAction(Task* task);
void Murko0SinkAction(Task* task);
void Murko0RiseAction(Task* task);
void Murko0SpinAttackAction(Task* task);
void Murko0PoleAction(Task* task);
void Murko0SwimToPlayerAction(Task* task);
void Murko0SwimToArenaAction(Task* task);
void Murko0ShoveAction(Task* task);
void Murko0KnockOffAction(Task* task);
void Murko0WaitCameraAction(Task* task);
void Murko0WaitingAction(Task* task);
void Murko0ResumeAction(Task* task);
const Vec3* FindNearestPoleTop(const Vec3* from);
int32_t PickArenaPointTowardPlayer(MurkoBodyWork* work);

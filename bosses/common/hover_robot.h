#pragma once
// The hover robots (Q-701 in its arena, Q-703 in the valley, Q-704 in the
// volcano): one body of 46 parts that hovers, lands, hops between three
// landing spots on its jet, fires homing missiles from its arms and, beaten,
// sinks; the stages' robots vanish in a long blast that a circling camera
// watches. Each robot is this one core with its own values (its
// HoverRobotKind); its named routines are thin entries into it, and a robot
// keeps its own routine only for a state the core does not have (Q-701's
// opening and defeat).
//   hover_robot.cpp         the boss's pass, its states, movement and damage
//   hover_robot_display.cpp the body's drawing, its points and the stand-in body
//   robot_missile.cpp       the homing missiles, smoke, sparks and jet dust
//   robot_blast.cpp         the defeat blast and the camera that circles it
#include <cmath>
#include <cstdint>

#include "objects/motion_control.h"
#include "platform/kv/math.h"

struct CollisionInfo;
struct Task;
struct TaskWork;
struct TexList;
struct CameraModeParams;
struct SpriteFxParams;

// The robot's flags.
constexpr uint32_t kRobotJet = 0x01;
constexpr uint32_t kRobotHeadTurns = 0x02;
constexpr uint32_t kRobotGravity = 0x04;
constexpr uint32_t kRobotInvulnerable = 0x08;
constexpr uint32_t kRobotSmoke = 0x10;
constexpr uint32_t kRobotSparks = 0x20;
constexpr uint32_t kRobotHidden = 0x40;
constexpr uint32_t kRobotOnGround = 0x80;

// The core's states, in the numbers use (HoverRobotStates
// gives each robot's own); Q-704 fires with its other arm in kRobotFireOther
// and is beaten in the state after it, Q-703 in kRobotFireOther's number.
enum HoverRobotState : int32_t {
    kRobotAppear, kRobotIdle, kRobotLeap, kRobotTakeOff, kRobotFly, kRobotLand, kRobotHit, kRobotFire, kRobotFireOther
};
constexpr uint8_t kRobotClosingStep = 0xFF;

// Motions of the robot's motion table.
enum HoverRobotMotion : uint16_t {
    kRobotMotionHover = 0, kRobotMotionLeap = 1, kRobotMotionFall = 2, kRobotMotionLanding = 3,
    kRobotMotionJet = 4, kRobotMotionFire = 5, kRobotMotionFireOther = 6, kRobotMotionHit = 7,
    kRobotMotionCollapse = 8
};
constexpr int kRobotMotionCount = 9;

// Nodes of the body the robot reads.
constexpr int32_t kRobotBodyNodes = 46;
constexpr int32_t kRobotChestNode = 30;      // chest and head
constexpr int32_t kRobotExhaustNodes[2] = {40, 31};  // exhaust points 1 and 2
// The jet flame's pictures in the robot's list: four, one each two passes.
constexpr uint32_t kRobotFlameFirstTexture = 8;
constexpr int32_t kRobotFlameTextures = 4;
constexpr int32_t kRobotArmNodes[2] = {45, 36};      // arms 0 and 1

// What a robot draws: its body, head, flame, missile and blast ball, its
// motions over the body and its texture lists (bound by the stage's packs).
struct HoverRobotModels {
    ObjectNode* body;
    ObjectNode* headNode;       // node 30 of the body, which the head yaw turns
    ObjectNode* head;           // drawn on the chest
    ObjectNode* flame;
    ObjectNode* missile;
    ObjectNode* ball;
    MotionTableEntry motions[kRobotMotionCount];
    TexList** texlist;          // where the stage's pack table puts the robot's list
};

struct HoverRobotKind;

// The robot's record: its motion control first, then its own fields. The
// task's small work holds its address.
struct HoverRobotWork {
    MotionControl motion;
    float hitPoints;
    int32_t passCounter;        // also the defeat's timer
    int32_t stateTimer;
    uint32_t flags;
    int32_t requestedState;
    int32_t previousState;
    int32_t spot;               // landing spot 0-2
    int32_t headYaw;            // relative to the body
    int32_t tiltSpeed;
    float floorHeight;          // ground under the robot plus 14
    float heightAboveFloor;
    float distanceSq;           // to the last turn target, ground plane
    Vec3 previousPosition;
    Vec3 velocity;
    Vec3 chestPoint;            // also where the creature comes out and the blast's centre
    Vec3 sparkPoint;            // where a damaged robot's sparks fly
    Vec3 exhaustPoints[2];
    Vec3 muzzlePoints[2];
    Vec3 muzzleDirections[2];
    int32_t wobblePhase;
    float wobbleValue;
    int32_t collisionSwitch;    // 0 skips one registration
    Vec3 hitPosition;           // where the last hit landed: its flash keeps reading it
    const HoverRobotKind* kind; // which robot this is
};
using Q703BossWork = HoverRobotWork;
using Q704BossWork = HoverRobotWork;

// Which of the head's turn and the body's tilt a move settles at once.
enum class RobotSettle : uint8_t { Nothing, Head, Tilt };

// The number each of the core's states has in a robot's own mode (its trace
// shows it); -1 where the robot has no such state.
struct HoverRobotStates {
    int8_t appear, idle, leap, takeOff, fly, land, hit, fire, fireOther, defeat;
};

// What the stage robots share and a kind row leaves out (defined below).
void HoverRobotFightCamera(Task* boss);
void HoverRobotRunningSound(Task* task, int32_t sound);
int32_t HoverRobotAfterFire(Task* boss, bool otherArm);
void ExplodeRobotMissile(Task* task);

// One robot's values; where a row leaves one out it is the stage robots'
// (Q-703's and Q-704's).
struct HoverRobotKind {
    const char* name;           // in the trace
    const char* title;
    HoverRobotStates states;
    float startHitPoints = 5.0f;
    int32_t* missileCount;
    int32_t missileLimit;       // fires only while fewer are alive
    int32_t missileLife;
    int32_t missileTurn;        // per pass
    float missilePush;
    SpriteFxParams* missileTrail; // the sprites keep reading it
    Vec3 missileTail{2.0f, 0.0f, 0.0f}; // where the trail leaves, behind the missile
    Vec3 spots[3];
    const Vec3* cameraSegment;  // two points; null where the robot sets its own fight camera
    float ceiling;              // the take-off ends and the flight may pick a spot there
    float landDistanceSq = 900.0f; // the flight lands this near its spot (ground plane)
    float landHeight = 10.0f;      // or this low over the floor
    bool bothArms;              // fires from arm 1, then from arm 0
    float smokeAt, sparksAt;    // a hit leaving this many points or fewer starts the smoke, the sparks
    float hitRecoverFrame = 25.0f; // the hit's motion frame it recovers from at the earliest
    int32_t idleWait = 60;         // passes the idle waits before it fires or leaps
    bool shortenedWaitHolds = false; // the pass that shortens the idle's wait does not count it
    RobotSettle leapSettles = RobotSettle::Head;
    RobotSettle flightSettles = RobotSettle::Nothing;
    int32_t wobblePhaseStep = 1706;
    SpriteFxParams* smoke;      // the sprites keep reading it
    int32_t sparkBelow = 16385;       // a spark when the draw (0-32767) is below this
    bool soundsOwned = false;         // the leap's and the landing's sounds belong to the robot
    bool fireSoundFollows = true;     // the firing sound follows the robot
    bool beatenBodyIntangible = true; // beaten, its body registers no collision
    float fallLine = -INFINITY;       // the player below this height misses
    float floorLow = -INFINITY;       // the ground under the body is held to these
    float floorHigh = INFINITY;
    bool stillWithoutPlayer = true;   // no head turn and no tilt without player 0
    int32_t defeatCameraYaw;
    void (*creature)(Task*);
    int32_t clearSound;
    HoverRobotModels* models;
    bool (*hovers)(const HoverRobotWork&);   // before the fight: no gravity
    bool (*spotBelow)(const HoverRobotWork&); // the ground fell away: off to another spot
    bool (*defeatWaits)(const Task*);         // the defeat's timer starts over
    void (*settleTilt)(int32_t* tilt, int32_t* speed);
    void (*dispatch)(Task*);                  // the robot's own state routine
    Task* (*createMissile)(const Vec3* point, const Vec3* direction, CollisionInfo* owner);
    Task* (*startBlast)(Task* boss);
    void (*startCamera)(const Vec3* centre, int32_t yaw, int32_t passes);
    void (*fightCamera)(Task* boss) = HoverRobotFightCamera;
    void (*runningSound)(Task* task, int32_t sound) = HoverRobotRunningSound; // the jet's and a missile's, each pass
    void (*jetDust)(TaskWork* boss, float floor);
    int32_t (*afterFire)(Task* boss, bool otherArm) = HoverRobotAfterFire; // the state after firing
    void (*explodeMissile)(Task* missile) = ExplodeRobotMissile;
};

// The task of a placed robot: collision, enemy work, motion, its record.
// False when the record cannot be had (the task is freed).
bool InitHoverRobot(Task* task, const HoverRobotKind* kind);
HoverRobotWork* HoverRobotOf(const Task* task);
void HoverRobotExec(Task* task);
void HoverRobotEnd(Task* task);
void HoverRobotPhysics(Task* task);
void HoverRobotDamageCheck(Task* task);
// The state routines, each run with its closing step too.
void HoverRobotAppear(Task* task);
void HoverRobotIdle(Task* task);
void HoverRobotLeap(Task* task);
void HoverRobotTakeOff(Task* task);
void HoverRobotFly(Task* task);
void HoverRobotLand(Task* task);
void HoverRobotHit(Task* task);
void HoverRobotFire(Task* task);
void HoverRobotDefeat(Task* task);
// Runs the current state's routine by the robot's table.
void HoverRobotRunState(Task* task);
// Player 0 within 150 on the ground plane and on the ground.
bool HoverRobotPlayerNearOnGround(const TaskWork* work);
// For a robot's own state routines: the state asked for next (its own
// number), the current state finished, the body guarded or open to hits.
void HoverRobotRequest(Task* task, int32_t state);
void HoverRobotFinishState(Task* task);
void HoverRobotGuard(Task* task);
void HoverRobotOpen(Task* task);
// The states of the robots that number them as the core does (Q-704's
// defeat follows its second arm's firing, Q-703's takes that number).
constexpr HoverRobotStates kBothArmsStates = {kRobotAppear, kRobotIdle, kRobotLeap, kRobotTakeOff, kRobotFly,
                                              kRobotLand, kRobotHit, kRobotFire, kRobotFireOther,
                                              kRobotFireOther + 1};
constexpr HoverRobotStates kOneArmStates = {kRobotAppear, kRobotIdle, kRobotLeap, kRobotTakeOff, kRobotFly, kRobotLand,
                                            kRobotHit, kRobotFire, -1, kRobotFireOther};

// Drawing (hover_robot_display.cpp).
void HoverRobotDisplay(Task* task);
void HoverRobotNodeCallback(ObjectNode* node);
// The body's muzzles, exhausts and chest at the robot's pose.
void HoverRobotRefreshPoints(const TaskWork* tw, HoverRobotWork& w);
// The flame's picture at a pass count.
uint32_t HoverRobotFlameTexture(int32_t passCounter);
// The stand-in body the three robots share, each part with a picture of the
// robot's pack in turn; the motions hold it still for the lengths the fight
// waits for.
void BuildHoverRobotModels(HoverRobotModels* models);

// Missiles and small effects (robot_missile.cpp).
struct RobotMissileWork {
    Vec3 velocity;
    int32_t life;
    uint32_t counted;
    int32_t blink;
    float shadow;
    CollisionInfo* owner;       // the robot's collision record, which the missile ignores
    const HoverRobotKind* kind;
};
Task* CreateRobotMissile(const HoverRobotKind* kind, const Vec3* point, const Vec3* direction, CollisionInfo* owner);
void FireRobotMissile(Task* boss, int arm);
void RobotMissileExec(Task* task);
bool RobotMissileCheckEnd(Task* task);
void RobotMissileDisplay(Task* task);
void RobotMissileEnd(Task* task);
void RobotMissileTrail(Task* task);

void SpawnRobotSmoke(Task* boss);
void RobotSparkTimer(Task* boss);
void RobotJetDust(TaskWork* boss, float floor);

// The defeat blast (robot_blast.cpp).
struct BlastClusterParams {
    const Vec3* position;
    uint32_t flags;             // bit 0 copy the position; bit 1 follow it and register the collision
    int32_t pulseStart;
    int32_t pulseEnd;
    float pulseStrength;
    int32_t glowParameter;
    int32_t ballStart;
    int32_t ballGrown;
    int32_t ballShrinkStart;
    int32_t end;
    float ballSize;
};
constexpr uint32_t kBlastCopyPosition = 0x01;
constexpr uint32_t kBlastFollow = 0x02;
struct BlastClusterWork {
    int32_t passCounter;
    Vec3 positionCopy;
    int32_t pulseStep;
    int32_t pulsePhase;
    float pulseValue;
    float ballRadius;
    float ballGrowth;
    float ballAlpha;
    BlastClusterParams params;
};
extern float Q704BlastRadius;   // the ball's radius of the last pass
Task* CreateBlastCluster(const BlastClusterParams* params);
void BlastClusterExec(Task* task);
void BlastGlowPulse(Task* task);
void BlastBallUpdate(Task* task);
void BlastBallDisplay(Task* task);
void SpawnBlastDebris(Task* task, float radius, float size);
void SetBlastBallRadiusGlobal(float radius);
void SpawnPulseSpark(Task* blast);
BlastClusterWork* BlastOf(const Task* task);
// The robot's blast at its chest point.
Task* StartRobotDefeatBlast(Task* boss);
// The camera circling `centre` for `passes`, starting `yaw` less a seventh
// of a turn and backing away as the ball grows; `func` is the robot's own
// entry into RobotDefeatCamera.
void StartRobotDefeatCamera(const Vec3* centre, int32_t yaw, int32_t passes, void (*func)(CameraModeParams*));
void RobotDefeatCamera(CameraModeParams* params);

#pragma once
// The hover robot ("E ROBO", "E HIYOKO") and the small catcher it carries
// under its body: it wakes when player 0 runs fast or jumps near it, lets
// the catcher chase and hold the player, fetches it back, and flings a
// player who comes too close while it waits.
#include <cstdint>

struct Task;
struct Action;
struct Model;
struct TexList;

// The robot's models, filled by the data binding; missing ones are not drawn.
struct EnemyRoboModelSet {
    const Action* body;        // the body with its motion
    Model* top;
    Model* catcher;            // five materials; the robot keeps its own copy
    TexList* texlist;
};
extern EnemyRoboModelSet EnemyRoboModels;

enum RoboMode : int8_t {
    kRoboAsleep, kRoboWaking, kRoboApproaching, kRoboWaitingForCatcher, kRoboTurningToCatcher, kRoboFetching,
    kRoboHoveringOver, kRoboTurningAway, kRoboSpinningAttack, kRoboSettling, kRoboDestroyed
};
enum RoboCatcherMode : int8_t {
    kCatcherOnBoard, kCatcherLaunching, kCatcherChasing, kCatcherHolding, kCatcherReturning, kCatcherDocking,
    kCatcherIdle
};

// Robot TaskWork flags.
constexpr uint16_t kRoboCatcherOnBoard = 0x0100;
constexpr uint16_t kRoboCatcherDone = 0x0200;
constexpr uint16_t kRoboCollides = 0x0400;
constexpr uint16_t kRoboSpinning = 0x0800;
constexpr uint16_t kRoboSettlingToRest = 0x1000;
constexpr uint16_t kRoboBlending = 0x2000;
// Catcher TaskWork flag: it holds a player.
constexpr uint16_t kCatcherCaught = 0x8000;

void EnemyRoboInit(Task* task);
void EnemyRoboExec(Task* task);
void EnemyRoboDisplay(Task* task);
void EnemyRoboDestructor(Task* task);
void RoboCatcherInit(Task* task);
void RoboCatcherExec(Task* task);
void RoboCatcherDisplay(Task* task);

#pragma once
// The launch lift ("E ACLIFT"): a floor hatch that, with player 0 near and
// none of its robots out, raises a jet robot through its doors and lets it
// go. The robot flies one of three patterns set by the hatch's placement,
// turns to the player and fires two homing missiles from its side pods.
#include <cstdint>

struct Task;
struct Model;
struct TexList;
struct ObjectNode;

// The lift's and robot's models, filled by the data binding; missing ones
// are not drawn.
struct EnemyAcliftModelSet {
    Model* frame;              // the hatch frame; material 3 shows whether a robot is aboard
    Model* door;
    Model* platform;
    TexList* frameTexlist;
    Model* robotBody;
    Model* pod;
    Model* missile;
    ObjectNode* const* robotParts;  // null-ended, thrown as debris
    TexList* texlist;
};
extern EnemyAcliftModelSet EnemyAcliftModels;

enum AcliftMode : int8_t { kAcliftWaiting, kAcliftOpening, kAcliftRaising, kAcliftShowing, kAcliftLowering, kAcliftClosing };
enum JetRobotMode : int8_t {
    kJetAboard, kJetClimbing, kJetLeaving, kJetTurning, kJetCurveRising, kJetCurveFalling, kJetStraight, kJetAiming,
    kJetDeparting, kJetDestroyed = 11, kJetSinking = 12
};
enum MissileMode : int8_t { kMissileInPod, kMissileArming, kMissileFlying, kMissileBlast, kMissileDone };

// Hatch TaskWork flag.
constexpr uint16_t kAcliftRobotAboard = 0x0100;
// Robot TaskWork flags.
constexpr uint16_t kJetCollides = 0x0100;
constexpr uint16_t kJetReleased = 0x0200;
constexpr uint16_t kJetFire = 0x0400;

void EnemyAcliftInit(Task* task);
void AcliftExec(Task* task);
void AcliftDisplay(Task* task);
void AcliftDestructor(Task* task);
void JetRobotInit(Task* task);
void JetRobotExec(Task* task);
void JetRobotDisplay(Task* task);
void MissileInit(Task* task);
void MissileExec(Task* task);

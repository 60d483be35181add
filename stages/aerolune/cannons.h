#pragma once
// The fortress's guns: the mortar "CANNON_M" that lobs shells at the
// player, the fire-ball turrets "CANNON_S1"/"CANNON_S2" that sweep the deck,
// the two large guns "CANNON_H" and "CANNON_H2" that only a thrown object
// destroys (which ends the act), and the numbered "CANNON_B" that the
// volley scripts open and fire at the footholds ahead of the player.
#include <cstdint>

#include "objects/common/thrown_objects.h"
#include "platform/kv/math.h"
#include "stages/aerolune/shells.h"

struct ObjectNode;
struct Task;
struct TaskWork;

enum CannonModelKind : uint8_t { kCannonMortar, kCannonFireBall, kCannonBig, kCannonBig2, kCannonScripted, kCannonKinds };
// Filled by the stage data: the base, the barrel (its muzzle along +z from
// the barrel's pivot) and what a destroyed gun breaks into.
struct CannonModel {
    ObjectNode* base;
    ObjectNode* barrel;
    Vec3 pivot; // the barrel's pivot in the gun's frame
    ShatterRecord shatter;
};
extern CannonModel AeroluneCannons[kCannonKinds];

// The barrel angles and recoil spring every gun keeps in its small work.
struct CannonState {
    int16_t pitch, yaw;
    float springVelocity, springOffset;
    float openFrame; // of the opening or closing motion
};
static_assert(sizeof(CannonState) <= 16);
CannonState* CannonStateOf(Task* task);

// ---- the mortar and the fire-ball turrets ----
enum MortarMode : int8_t {
    kMortarWaiting, kMortarOpening, kMortarAimed, kMortarTracking, kMortarFiring, kMortarGone, kMortarSettling,
    kMortarClosing
};
constexpr float kMortarRangeSq = 1000000.0f, kFireBallTurretRangeSq = 640000.0f;
constexpr float kMortarGravity = -0.27f, kMortarAimSpeed = 3.9f;
constexpr int32_t kMortarRestPitch = 0x3C71, kMortarMaxPitch = 0x4AAA;
constexpr int32_t kMortarOpenFrames = 150, kFireBallOpenFrames = 60;

// The lob of a mortar shell from `from` onto `to`: 1 when it reaches, 0
// (with the pitch held at its highest) when it cannot.
int32_t AimMortar(const Vec3* from, const Vec3* to, Vec3* velocity, int32_t* pitch, int32_t* yaw);
// The nearest player's x and z with the ground under it as y; 0 with no player.
int32_t GetPlayerGroundPoint(Task* task, Vec3* point);
void MortarMain(Task* task);
void FireBallTurretMain(Task* task);

// ---- the large guns ----
constexpr float kBigCannonRangeSq = 3240000.0f;
enum BigCannonMode : int8_t { kBigDestroyed = 6, kBig2Destroyed = 8 };

// -1: the object bounced off (it came from inside 300 or grazed the
// barrel); 1: it went in; 0: neither.
int32_t CheckThrownIntoBarrel(Task* cannon, const TaskWork* thrown);
void NeutraliseThrownObjects();
// The heavy shell's lob (a horizontal speed of 10) from `origin` toward `target`.
int32_t ComputeShotAngles(int32_t direction, const Vec3* target, const Vec3* origin, Vec3* velocity, int32_t* pitch,
                          int32_t* yaw);
int32_t ComputeShotAngles2(const Vec3* target, const Vec3* origin, Vec3* velocity, int32_t* pitch, int32_t* yaw);
void BigCannonMain(Task* task);
void BigCannon2Main(Task* task);
// The barrel's muzzle point in the world.
Vec3 BarrelPoint(Task* task, float along);

// ---- the scripted cannons ----
enum ScriptedCannonMode : int8_t {
    kScriptedClosed, kScriptedOpening, kScriptedReady, kScriptedAiming, kScriptedClosing
};
constexpr float kScriptedCannonRangeSq = 1440000.0f;
constexpr int32_t kScriptedOpenFrames = 80;
int32_t StartCannonAim(TaskWork* cannon, const Vec3* point);
int32_t ComputeScriptedShotAngles(const Vec3* target, const Vec3* origin, Vec3* velocity, int32_t* pitch, int32_t* yaw);
void ScriptedCannonMain(Task* task);

// Shared by the guns: the lob of a shell with gravity -0.1 at a horizontal
// speed, its elevation toward the top of the arc.
float LobElevation(const Vec3& velocity, float horizontalSpeed);
// Turns an angle toward a goal by at most `step`, never past it.
int32_t TurnToward(int32_t angle, int32_t goal, int32_t step);
void DrawCannon(Task* task, CannonModelKind kind, float mirror);
// Whether the camera lies within a distance of a point.
bool CameraWithin(const Vec3* point, float distance);

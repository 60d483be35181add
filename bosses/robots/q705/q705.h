#pragma once
// Q-705: the turret robot met in Steamvault's act 2 (its object list's "E
// Q705"). A top that turns toward the player over a ring, the cannon ring
// with eight cannons that load, slide out and fire homing missiles, and a
// base with six bobbing pistons. Each cannon destroyed by the shot the
// lock-on fired at it takes half a point; the eighth ends the fight.
//
// q705_boss.cpp      the boss task, its states, the cannons, the defeat and
//                    the flying top
// q705_missiles.cpp  the missiles
// q705_models.cpp    the machine's stand-in models and the act's arena
#include <cstdint>
#include <vector>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct TexList;
struct LandEntry;
struct ObjectNode;
struct Action;
struct LandTable;

struct Q705CannonSlot {
    int32_t state;       // 0 ready, 1 load, 2 slide out, 3 fire, 4 recoil, 5 destroyed
    Task* cannon;
    Task* missile;       // loaded, null when none
    float missileOffset; // 0 to 24
    Vec3 missilePoint;
    Vec3 aimDirection;
    Vec3 tipPoint;
    Vec3 basePoint;
    float recoilOffset;
    float recoilSpeed;
};

struct Q705Piston {
    float bob;
    int32_t phase;
};

struct Q705Work {
    float hitPoints;
    int32_t passCounter;
    int32_t defeatTimer;
    Vec3 defeatPoint;
    uint32_t flags;      // bit 0: the top is gone
    int32_t previousState;
    int32_t requestedState;
    int32_t topYaw;
    int32_t ring1Angle, cannonRingAngle, baseAngle;
    int32_t topYawRate;
    int32_t aimAngle;
    float leadFactor;
    Vec3 predictedPoint;
    Q705Piston pistons[6];
    Q705CannonSlot slots[8];
};

enum Q705CannonState : int32_t { kCannonReady, kCannonLoad, kCannonSlide, kCannonFire, kCannonRecoil, kCannonDestroyed };
constexpr uint32_t kQ705TopGone = 1;
constexpr uint8_t kQ705Finished = 0xFF;
constexpr Vec3 kQ705Point{0.0f, 150.0f, -3600.0f}; // the machine stands on the arena's floor here

// The machine's drawing data (stand-ins, q705_models.cpp).
struct Q705Models {
    TexList* texlist;
    ObjectNode* top;
    ObjectNode* ring1;
    ObjectNode* cannonRing;
    ObjectNode* cannon;
    ObjectNode* brokenCannon;
    Action* base;              // the base's object and its motion
    ObjectNode* pistons[6];    // the piston nodes of the base
    ObjectNode* missile;
    Action* missileUnfold;     // the missile's fins, frames 0-9
};
extern Q705Models Q705Data;
// The robot's pack, also loaded with the act's pack group.
extern TexList Q705TexList;
void BuildQ705Models();
void ReleaseQ705Textures();
// The arena floor of act 2, where Steamvault's road ends: its land entries
// added to the act's.
void AddSteamvaultArenaLand(std::vector<LandEntry>& entries);

// ---- the boss (q705_boss.cpp) ----
void Q705Main(Task* task);
bool InitQ705Boss(Task* task);
void Q705WaitForPlayer(Task* task);
void Q705BossExec(Task* task);
void Q705BossEnd(Task* task);
void Q705Display(Task* task);
// The eight cannons round the cannon ring, inside its matrix: a broken one
// where the slot is destroyed.
void DrawQ705Cannons(const Q705Work& w);
Q705Work* Q705WorkOf(const Task* task);
void UpdateQ705Aim(Task* task);
void BobQ705Pistons(Q705Work& w);
void UpdateQ705Cannons(Task* task);
void Q705AppearState(Task* task);
void Q705FightState(Task* task);
void Q705DefeatState(Task* task);
int32_t Q705PlayerNearOnGround();
void StartQ705DefeatCamera(const Vec3* centre, int32_t yaw, int32_t passes);
void Q705DefeatGlow(const Vec3* point, float strength);
void LaunchQ705Top(const Vec3* position, int32_t yaw);
void Q705TopExec(Task* task);
void DrawQ705Top(Task* task);
void Q705PistonNodeCallback(ObjectNode* node);

// ---- the missiles (q705_missiles.cpp) ----
struct Q705MissileWork {
    const Vec3* point;
    const Vec3* direction;
    Vec3 velocity;
    int32_t rollSpeed;
    int32_t life;
    uint32_t counted;
    int32_t blink;
    float shadowHeight;
    float motionFrame;
};
extern int32_t Q705MissileCount;
Task* CreateQ705Missile(const Vec3* point, const Vec3* direction);
void LaunchQ705Missile(Task* missile);
void Q705MissileHeldExec(Task* task);
void Q705MissileLaunchExec(Task* task);
void Q705MissileExec(Task* task);
void Q705MissileEnd(Task* task);
// A burst of 0.5 where it is, the missile freed, sound 158.
void Q705MissileExplode(Task* task);
void Q705MissileDisplay(Task* task);
Q705MissileWork* Q705MissileWorkOf(const Task* task);

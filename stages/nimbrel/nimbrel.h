#pragma once
// Nimbrel, the on-rails shooting stage (levels 36 and 37): the state all its
// tasks share and the operations they call on each other. Implemented by:
//   stage_control.cpp  rails, level tasks, fog, rail and orbit cameras,
//                      clear and change sequences
//   aircraft.cpp       the player's aircraft
//   aiming.cpp         reticle, lock-on, homing and straight shots
//   hud_score.cpp      score, chain, energy gauge, result values
//   sky.cpp            sky dome, cloud sea, clouds
//   fighters.cpp       the scripted fighter formations
//   flagship.cpp       the flagship and its fight
//   placed.cpp         the objects the set files place
//   stage_data.cpp     the rails and formation tables built into the program
//   kind_slots.cpp     the slots each placed kind reads
#include <cstdint>

#include "core/task.h"
#include "platform/kv/math.h"

struct CameraModeParams;
struct CollisionInfo;

// One row of a level's fighter formation table; a table ends with a row
// whose points are null.
struct NimbrelFormationRow {
    uint32_t kind;            // 1 or 2
    const Vec3* points;       // one per stage frame from the first frame on
    const int32_t* firstFrame;
    const int32_t* lastFrame;
};

struct NimbrelFighterSlot {
    Task* fighter;
    uint32_t active;          // 1 while the stage frame is inside the row's window
};

constexpr int kNimbrelFighterSlotCount = 96;
constexpr int kNimbrelLockSlots = 6;

// Stage modes of the two level tasks.
namespace NimbrelMode {
enum : int32_t {
    Start = 0,
    Flying = 1,
    Idle = 2,
    FlagshipFight = 3,
    ResultShown = 4,
    ClearCountdown = 5,
    ChangeCountdown = 6,
    Change = 7,
    SecondForm = 8,
    ShotDown = 9,
    End = 10,
};
}

struct NimbrelStageState {
    // stage control
    int32_t stageMode;
    const NimbrelFormationRow* formationTable;
    NimbrelFighterSlot fighterSlots[kNimbrelFighterSlotCount];
    const Vec3* railPoints;
    int32_t railPointCount;
    int32_t stageFrame;
    int32_t cameraLag, cameraLead;
    int32_t aircraftVariant;
    int32_t skyVariant;
    int32_t flagshipFlag;     // 0 idle, 1 the fight has begun, -1 destroyed
    int32_t missCameraFrame;  // stage frame - 10 when the aircraft went down

    // aircraft
    Vec3 railBase;
    Vec3 flyingOffset;
    float speed, limitX, limitY;
    int32_t bank;
    int32_t cameraRoll;
    int32_t pitchSwing, yawSwing;
    float alphaOffset;
    float motionFrame;

    // aiming
    Task* lockSlots[kNimbrelLockSlots];
    CollisionInfo* lockCandidates[kNimbrelLockSlots];
    Task* aimTarget;
    int32_t lockHoldCounter;
    int32_t burstCount;
    uint32_t rapidFirePhase;
    uint32_t shotSoundToggle;
    float reticleSpeed;
    Vec3 reticle;             // screen position of the reticle, z -1000

    // HUD and score
    int32_t score;
    int32_t chain;
    int32_t chainTimer;
    float destroyedTargets;
    float targetTotal;
    float energy;
    int8_t gaugeCells;
    float gaugeTarget, gaugeShown, gaugeWidth;

    // flagship
    int32_t fightTimer;
    int32_t vulnerable;
    Task* flagship;

    int32_t pursuerMode;
};
extern NimbrelStageState NimbrelStage;

// ---- stage_data.cpp ----
constexpr int32_t kNimbrelRailA = 9000;       // level 36
constexpr int32_t kNimbrelRailB = 10400;      // level 37, first rail
constexpr int32_t kNimbrelBossRail = 30;
extern const Vec3* const NimbrelRailA;
extern const Vec3* const NimbrelRailB;
extern const Vec3 NimbrelBossRail[kNimbrelBossRail];
extern const NimbrelFormationRow* const NimbrelFormationsA;
extern const NimbrelFormationRow* const NimbrelFormationsB;
// Puts the stage's texture packs where the stage start loads them.
void BindNimbrelStageData();
// kind_slots.cpp: the slot rows of the flights' kinds (core/bind/slot_binding.h).
void RegisterNimbrelKindSlots();

// ---- stage_control.cpp ----
void NimbrelLevelTask(Task* t);
void NimbrelLevel37Task(Task* t);
int32_t IsNimbrelStageOver();
void NimbrelSetCameraLag(int32_t which);
void SetNimbrelFog();
void NimbrelRailCamera(CameraModeParams* params);
void NimbrelOrbitCamera(CameraModeParams* params);
void StartNimbrelOrbitCamera(TaskWork* subject, float height, float distance, int32_t frames);
// A rail point; an index outside the rail reads point 0.
Vec3 NimbrelRailPoint(int32_t index);
// Rotation x (climb) and y (0x4000 minus the heading) of the rail at index,
// taken toward the point two ahead.
void NimbrelRailRotation(int32_t index, int32_t* rx, int32_t* ry);
// Turns v by rotation x, then y, then z as the stage's objects are posed.
Vec3 NimbrelTurn(Vec3 v, int32_t rx, int32_t ry, int32_t rz);
// Rotation x and y that turn (0, 0, 1) along dir.
void NimbrelAnglesToward(Vec3 dir, int32_t* rx, int32_t* ry);

// ---- aircraft.cpp ----
void NimbrelPlayerMain(Task* t);
void NimbrelAircraftDisplay(Task* t);
void NimbrelAircraftDestructor(Task* t);
void NimbrelAircraftDamage(Task* t);
void NimbrelSteerAircraft(Task* t);
void NimbrelFallAircraft(Task* t);

// ---- aiming.cpp ----
void NimbrelTargetMain(Task* t);
int32_t NimbrelLockHold();
void NimbrelLockRelease(Task* aircraft);
void NimbrelRapidFire(Task* aircraft);
void NimbrelShotMain(Task* t);
int32_t IsNimbrelLocked(const Task* t);
void NimbrelReleaseLock(Task* target);
void NimbrelClearLocks();
Task* NimbrelPickAimTarget();
void NimbrelLockOnStep();
// Whether the collision that last hit a target belongs to a shot.
bool NimbrelHitByShot(const TaskWork* target);

// ---- hud_score.cpp ----
void NimbrelHudTask(Task* t);
void AddNimbrelScore(int32_t points, TaskWork* target);
void CountNimbrelKill();
void AddNimbrelFlagshipBonus(int32_t frames);
Task* CreateNimbrelEnergyGauge(int32_t x, int32_t y, int8_t cells);

// ---- sky.cpp ----
void NimbrelSkyTask(Task* t);
void NimbrelSkyDisplay(Task* t);
void NimbrelCloudSpawner(Task* t);

// ---- fighters.cpp ----
void CreateNimbrelFighters();
void NimbrelFighterMain(Task* t);
void NimbrelFighterMainB(Task* t);

// ---- flagship.cpp ----
void NimbrelFlagshipMain(Task* t);

// ---- placed.cpp ----
void NimbrelZakoMain(Task* t);
// The furniture: each kind's entry stores its model index (0-10) and hands
// over to the routine they share.
void NimbrelPropRoutine(Task* t);
template <uint16_t Model>
void NimbrelPropMain(Task* t) {
    t->work->spareWord = Model;
    t->exec = NimbrelPropRoutine;
    NimbrelPropRoutine(t);
}
void NimbrelMineMain(Task* t);
void NimbrelGunTowerMain(Task* t);
void NimbrelTwinZakoMain(Task* t);
void NimbrelArmMain(Task* t);
void NimbrelRocketMain(Task* t);
void NimbrelPursuerMain(Task* t);

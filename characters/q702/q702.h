#pragma once
// Q-702, character 6: the robot with the lock-on gun and the countdown.
//
//   q702_main.cpp      Q702Main, set-up, the order of a pass, the stick
//                      delay, the time-up and the time warning, destructor
//   q702_actions.cpp   Q702ActionHandler, the movement and decisions of
//                      every mode, the checks and steps they share
//   q702_requests.cpp  the two request tables
//   q702_display.cpp   Q702Display and the points his weapon uses
//   q702_weapon.cpp    aiming, the lock-on sweep, markers, homing shots
//   q702_effects.cpp   wire cubes, sparks, puffs, trail, flash, ring
//   q702_nodes.h       the nodes and objects of his table his code names (the
//                      data kit reads the same rows)
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MotionWork;
struct PlayerWork;
struct Action;

// A 3D line list built from a corner table and an edge index list.
struct Q702LineRecord {
    const Vec3* vertexTable;
    const uint32_t* colourTable;
    const int16_t* indexList;
    int16_t segmentCount;
    Vec3* builtVertices;
    uint32_t* builtColours;
    const void* texCoords;
    int32_t vertexCount;
};

struct Q702StickRecord {
    int32_t angle;
    float strength;
};

// His own work block, hung from his PlayerWork.
struct Q702Work {
    uint8_t aimState;
    uint8_t fireState;
    uint8_t validCount;
    int8_t targetCount;
    int8_t shotCount;
    int8_t nearestIndex;
    uint16_t passCounter;
    uint16_t counterA;
    uint16_t lockTimer;
    int16_t trackFrames;
    uint8_t fastSoundOn;
    float swayValue;
    int32_t swayPhase;
    int32_t boosterTiltX;
    int32_t bodyLean;
    int32_t bobPhase;
    Task* trackTarget;
    Vec3 muzzlePos;
    Vec3 aimDir;
    float beamLength;
    float beamRangeSq;
    Vec3 beamPos;
    Vec3 beamDir;
    Task* lockTask;
    float gunFrame;
    Action* gunAction;
    float turretFrame;
    int32_t alphaPhase;
    int32_t turretYaw;
    float gunExtend;
    Vec3 sidePointL;
    Vec3 sidePointR;
    float landingSpeed;
    Q702LineRecord stripA;
    Q702LineRecord stripB;
    Task* targetTable[32];
    Task* shotTable[32];
    Q702StickRecord stickHistory[8];
    float groundHeight;
    float heightAboveGround;
    uint32_t groundBelowAttr;
    float stepDistance;
};

// What a marker task keeps of its target and its shooter.
struct MarkerRecord {
    uint8_t selected;
    uint8_t comboIndex;
    uint16_t upgradeWord;
    Task* target;
    TaskWork* owner;
    Q702Work* work;
    Task* shot;
    float radius;
    int32_t spinY;
    int32_t spinZ;
    Task* popup;
    void (*targetExec)(Task*);
    uint32_t popupSerial;   // the pop-up's serial when it was given
};
// A marker task's small work: its record, allocated with the marker.
struct MarkerSmallWork {
    MarkerRecord* record;
};

void Q702Main(Task* task);
void Q702ActionHandler(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void Q702Display(Task* task);
void Q702Destructor(Task* task);
uint32_t Q702CheckTimeUp(TaskWork* tw, PlayerWork* pw, Q702Work* w);
void Q702TimeWarningTask(Task* task);
uint32_t IsQ702InAction58(const TaskWork* tw);
uint32_t IsQ702InAction16(const TaskWork* tw);
uint32_t IsQ702InAction28(const TaskWork* tw);
uint8_t GetQ702TableByte(const TaskWork* tw);
uint32_t Q702GardenTouchState(MotionWork* mw);
void SetPlayerMode45(int32_t slot);
uint32_t IsQ702Aiming(Task* task);
Q702Work* Q702WorkOf(const PlayerWork* pw);
uint32_t FindQ702GroundBelow(TaskWork* tw);
void DelayQ702StickInput(Q702Work* w, uint8_t slot, bool delay);
void RestoreQ702StickInput(Q702Work* w, uint8_t slot);
void UpdateQ702Sway(PlayerWork* pw, Q702Work* w);

// The weapon.
void UpdateQ702AimState(TaskWork* tw, PlayerWork* pw, Q702Work* w);
void UpdateQ702FiringSequence(Task* task, PlayerWork* pw, Q702Work* w);
void FireQ702Shot(Task* task, PlayerWork* pw, Q702Work* w);
Task* Q702NearestTarget(TaskWork* tw, Q702Work* w, bool selectedOnly);
int8_t Q702AimDirectionIndex(const TaskWork* target, const TaskWork* tw);
uint32_t Q702TargetCounts(Task* task);
float Q702BeamHitTest(const Q702Work* w, const TaskWork* entry);
void Q702BeamTask(Task* task);
void Q702LockOnTask(Task* task);
// The lock-on task of a sweep, with its block for the shooter; null when
// none can be made.
Task* CreateQ702LockOnTask(TaskWork* shooter, Q702Work* w);
void Q702HookTargets();
void Q702TargetDestroyedHook(Task* task);
void Q702HomingShotExec(Task* task);
void Q702HomingShotDisplay(Task* task);
void Q702HomingShotDestructor(Task* task);
void LaunchObjectWithVelocity(Task* task, const Vec3* velocity);
MarkerRecord* GetMarkerRecord(Task* marker);

// Effects.
void InitQ702StripRecords(Q702LineRecord* a, Q702LineRecord* b);
void FreeQ702StripRecords(Q702LineRecord* a, Q702LineRecord* b);
void DrawRecordLines3D(const Q702LineRecord* record, uint32_t colour);
void SpawnQ702SkidSparks(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void SpawnQ702Puffs(TaskWork* tw, MotionWork* mw, PlayerWork* pw, float groundHeight);
void SpawnQ702PuffsB(TaskWork* tw, MotionWork* mw);
void SpawnQ702SparkSprite(const Vec3* point, const Vec3* direction, float scale);
void CreateQ702SparkSpriteGroup();
void Q702SkidSparkExec(Task* task);
void Q702TrailExec(Task* task);
void Q702TrailDisplay(Task* task);
void Q702FlashExec(Task* task);
void Q702FlashDisplay(Task* task);
void Q702RingExec(Task* task);

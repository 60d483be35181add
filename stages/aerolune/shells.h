#pragma once
// What the fortress's cannons throw and what is left when something breaks:
// arcing shells with their smoke trail, landing marker and shadow; the
// blasts they make; the small turrets' twin fire balls; a destroyed gun's
// break-up into its model's pieces; the spark lines of a blast.
#include <cstdint>

#include "platform/kv/math.h"

struct CannonTarget;
struct ObjectNode;
struct Task;
struct TaskWork;

// Shell type flags.
constexpr uint8_t kShellMarker = 0x01;      // a landing marker while it flies
constexpr uint8_t kShellQuietBlast = 0x02;  // its blast is not drawn
constexpr uint8_t kShellShadow = 0x04;      // a drop shadow under it
constexpr uint8_t kShellFliesOn = 0x08;     // keeps flying through hits

using ShellImpactFunc = void (*)(CannonTarget* target, const Vec3* point, const Vec3* velocity);
struct ShellType {
    uint8_t flags;
    float gravity; // added to the upward speed each pass
    float size;
    ShellImpactFunc impact; // null: none
};
// The mortar's gravity is set when it fires.
extern ShellType MortarShell, HeavyShell, ScriptedShell, BigCannonShell;

constexpr int kShellTrailPoints = 15;
constexpr int32_t kShellEndlessFlight = 0x7F00;
constexpr int32_t kShellBurstFrames = 8;
constexpr int32_t kBlastFrames = 53;
enum ShellMode : int8_t { kShellSetUp, kShellFlying, kShellBursting };

// What a shell keeps beside its work: its trail ring, type and angles.
struct ShellRecord {
    Vec3 trail[kShellTrailPoints];
    int32_t trailCount;
    int32_t trailStart;
    const ShellType* type;
    int32_t pitch, yaw;
    int32_t flightFrames;
    CannonTarget* target;
    Vec3 end;
    uint16_t frames;
};

// The models the stage data binds.
struct ShellModels {
    ObjectNode* body;
    ObjectNode* flame;
    ObjectNode* marker;     // where a marked shell will land
    ObjectNode* blast;
    ObjectNode* fireBall;
};
extern ShellModels AeroluneShellModels;

// A shell on its way from start toward end; null for a type of the other
// call or when no task is free.
Task* FireShell(const Vec3* start, const Vec3* end, const Vec3* velocity, ShellType* type);
Task* FireShellAt(const Vec3* start, const Vec3* end, const Vec3* velocity, CannonTarget* target, ShellType* type);
// The passes a shell flies from start to end at its horizontal speed.
int32_t ShellFlightFrames(const Vec3* start, const Vec3* end, const Vec3* velocity);
const ShellRecord* ShellOf(const Task* task);
void ShellExec(Task* task);
void DrawShell(Task* task);
void ShellDestructor(Task* task);
void AddTrailPoint(Task* task, const Vec3* point);
void DrawShellTrail(Task* task);
void DrawLandingMarker(const Vec3* point, float scale);

Task* CreateBlast(const Vec3* point, float size);
Task* CreateVisibleBlast(const Vec3* point, float size, int32_t groundAngleX, int32_t groundAngleZ);
// The collision growth of a blast at its pass n.
float BlastGrowth(int32_t frame);

// ---- fire balls ----
struct FireBall {
    Vec3 position;
    float directionX, riseSpeed, directionZ;
    float life;
    int32_t spin;
    FireBall* previous;
    FireBall* next;
};
extern FireBall* FireBallList;
extern Task* FireBallManager;
int32_t LaunchFireBall(const Vec3* from, const Vec3* to);

// ---- the break-up of a destroyed gun ----
struct ShatterRecord {
    ObjectNode* tree;
    Vec3 position;
    Vec3 rotation; // whole angles
    Vec3 velocity;
    Vec3 second;
    float floorOffset;
};
struct ShatterPiece {
    ObjectNode* node;
    Vec3 position;
    Vec3 velocity;
    int32_t angleX, angleY, angleZ;
    int32_t spinX, spinZ;
    int32_t gone;
};
struct ShatterSet {
    int32_t count;
    ShatterPiece* pieces;
    Vec3 position;
    Vec3 rotation;
    Vec3 velocity;
    Vec3 spin;
    float floor;
};
Task* ShatterObject(const Vec3* position, const Vec3* rotation, const Vec3* velocity, const Vec3* second,
                    float floorOffset, const ShatterRecord* record);
const ShatterSet* ShatterSetOf(const Task* task);

// ---- spark lines ----
struct SparkLines {
    Vec3* lines;       // two points a line
    uint32_t* colours; // two a line
    Vec3* velocities;
    float baseHeight;
    int32_t count;
    int32_t life;
    SparkLines* previous;
    SparkLines* next;
};
extern SparkLines* SparkLinesList;
int32_t SpawnSparkLines(const Vec3* point, const Vec3* velocity, float spread, float baseHeight, int32_t count);
// One pass of a burst's lines (falling, bouncing once hard on the base height).
void MoveSparkLines(SparkLines* burst);

#pragma once
// The small creatures a broken enemy (or a robot boss) sets free: fifteen
// kinds that drift after player 0 in a bubble, drop to the ground when it
// bursts and walk, hop or fly about until a player touches them. A capture
// queues the kind's pickup icon. The garden levels run a resting variant.
#include <cstdint>

#include "core/work.h"
#include "platform/kv/math.h"

struct Task;
struct Action;
struct TexList;
struct ObjectNode;

constexpr int kCreatureKinds = 15;

struct CreatureKindRecord {
    uint16_t colorCode;
    uint16_t orbitSpeedBase;     // degrees per movement step
    int32_t yawOffset;
    float modelScale;
    float animationSpeed;        // motion frames per logic frame
    TexList* texlist;            // filled when the kind's texture pack is loaded
};
extern CreatureKindRecord CreatureKindRecords[kCreatureKinds];
// The kinds' actions, the bubble object and its texture list, and the
// sparkle and ring sprites' texture lists: game data, filled by the data
// binding; what is missing is not drawn.
extern const Action* CreatureActions[kCreatureKinds];
extern ObjectNode* CreatureBubbleObject;
extern TexList* CreatureBubbleTexlist;

struct CreatureWork;
using CreatureMoveRoutine = void (*)(CreatureWork* cw, TaskWork* tw);

struct CreatureWork {
    uint8_t kind;
    uint8_t traits;
    uint8_t wallTouches;
    float animFrame;
    Vec3 velocity;
    Vec3 force;
    Vec3 bubbleScale;
    Vec3 bubbleScaleSpeed;
    int32_t orbitAngle;
    float orbitRadius;
    int32_t groundAngles[2];
    Vec3 targetPos;
    Vec3 prevPos;
    CreatureMoveRoutine moveRoutine;
    void (*releaseHook)(Task* task);
    const CreatureKindRecord* kindRecord;
};

// Creature flags (the TaskWork word after the flags).
constexpr uint16_t kCreatureWalking = 0x0004;
constexpr uint16_t kCreatureLanded = 0x0008;
constexpr uint16_t kCreatureOnFloor = 0x0010;
constexpr uint16_t kCreatureReversed = 0x0020;
constexpr uint16_t kCreatureInBubble = 0x0040;
constexpr uint16_t kCreatureBubbleBurst = 0x0080;
constexpr uint16_t kCreatureShy = 0x0100;
constexpr uint16_t kCreatureStop = 0x0200;
constexpr uint16_t kCreatureWanderChosen = 0x0400;
constexpr uint16_t kCreatureBlocked = 0x0800;
constexpr uint16_t kCreatureKeepsTarget = 0x1000;
constexpr uint16_t kCreatureBubbleKept = 0x4000;
constexpr uint16_t kCreatureGone = 0x8000;

enum CreatureMode : int8_t { kCreatureFollow, kCreatureWander, kCreatureFlee, kCreatureFleeLeft, kCreatureFleeRight };

// The TaskWork fields a creature keeps its state in.
inline uint16_t& CreatureFlags(TaskWork* tw) { return tw->spareWord; }
inline CreatureWork* CreatureWorkOf(const TaskWork* tw) { return static_cast<CreatureWork*>(tw->workPtrB); }
uint16_t CreatureAge(const TaskWork* tw);

ColorF CreatureKindColor(uint16_t code, float alpha, float fade);

TaskWork* SpawnCreatureTask(float x, float y, float z, void (*kind)(Task*));
TaskWork* SpawnCreatureTaskFlagged(float x, float y, float z, void (*kind)(Task*));
void InitLevelCreatureKind(Task* task, int32_t kind);
// The creature starters the enemy code spawns with, one per kind (0 to 14).
template <int32_t Kind>
void InitLevelCreatureKindOf(Task* task) {
    static_assert(Kind >= 0 && Kind < kCreatureKinds);
    InitLevelCreatureKind(task, Kind);
}
inline constexpr void (*InitLevelCreatureKind0)(Task*) = InitLevelCreatureKindOf<0>;
inline constexpr void (*InitLevelCreatureKind1)(Task*) = InitLevelCreatureKindOf<1>;
inline constexpr void (*InitLevelCreatureKind2)(Task*) = InitLevelCreatureKindOf<2>;
inline constexpr void (*InitLevelCreatureKind3)(Task*) = InitLevelCreatureKindOf<3>;
inline constexpr void (*InitLevelCreatureKind4)(Task*) = InitLevelCreatureKindOf<4>;
inline constexpr void (*InitLevelCreatureKind5)(Task*) = InitLevelCreatureKindOf<5>;
inline constexpr void (*InitLevelCreatureKind6)(Task*) = InitLevelCreatureKindOf<6>;
inline constexpr void (*InitLevelCreatureKind7)(Task*) = InitLevelCreatureKindOf<7>;
inline constexpr void (*InitLevelCreatureKind8)(Task*) = InitLevelCreatureKindOf<8>;
inline constexpr void (*InitLevelCreatureKind9)(Task*) = InitLevelCreatureKindOf<9>;
inline constexpr void (*InitLevelCreatureKind10)(Task*) = InitLevelCreatureKindOf<10>;
inline constexpr void (*InitLevelCreatureKind11)(Task*) = InitLevelCreatureKindOf<11>;
inline constexpr void (*InitLevelCreatureKind12)(Task*) = InitLevelCreatureKindOf<12>;
inline constexpr void (*InitLevelCreatureKind13)(Task*) = InitLevelCreatureKindOf<13>;
inline constexpr void (*InitLevelCreatureKind14)(Task*) = InitLevelCreatureKindOf<14>;
void CreatureExec(Task* task);
void CreatureGardenExec(Task* task);
void CreatureDisplay(Task* task);
void CreatureDestructor(Task* task);

// Parts of the update, for the stage and garden execs and their tests.
void CreatureBubbleSpring(CreatureWork* cw);
void CreatureGroundStep(CreatureWork* cw, TaskWork* tw);
void CreatureWalkMove(CreatureWork* cw, TaskWork* tw);
void CreatureOrbitWalkMove(CreatureWork* cw, TaskWork* tw);
void CreatureFloatMove(CreatureWork* cw, TaskWork* tw);
void CreatureStrideMove(CreatureWork* cw, TaskWork* tw);
void CreatureHopMove(CreatureWork* cw, TaskWork* tw);

void SpawnCreatureSparkles(const Vec3* position, uint16_t colorCode, uint32_t upward);
void SpawnCreatureRing(const Vec3* position, uint16_t colorCode);
void CreatureSparkleExec(Task* task);
void CreatureSparkleDisplay(Task* task);
void CreatureRingExec(Task* task);
void CreatureRingDisplay(Task* task);

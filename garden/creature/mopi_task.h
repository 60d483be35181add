#pragma once
// The creature task: its work record (MopiWork) joining the creature's
// record, movement, motion controller, body, face and behaviour slot; its
// creation from a save record, its exec and display; the behaviour slot (a
// queue of behaviour routines with time limits) and the small helpers that
// behaviours use to turn, move and test the creature.
//
// What lives where in garden/creature/:
//   mopi_record, genes  the lasting record and how its gene comes about
//   mopi_task           this header: the task, its slot and helpers
//   emotions            emotions, needs, traits, stats and their update
//   motion              the motion controller and the creature's wrappers
//   movement            the movement record, land contact and shadow
//   body                body build, appearance (palette, morph), drawing,
//                       type change and type colour
//   face                eyes, mouth, blink and the expression queue
//   behaviour           the behaviour protocol, checks, idle, wander,
//                       selection and perception
//   sleep               drowsing, the deep sleep and the nap
//   stand_ins           the program's own body trees, motions and table
#include <cstdint>

#include "core/work.h"
#include "garden/creature/motion.h"
#include "platform/kv/math.h"

struct GardenWorldEntry;
struct Model;
struct MopiBody;
struct MopiCompactRecord;
struct MopiRecord;
struct MopiSaveRecord;
struct Task;
struct TexList;

using MopiBehavior = int32_t (*)(Task* creature);

// Behaviour results.
enum MopiBehaviorResult : int32_t { kBehaviorContinue = 0, kBehaviorFinished = 1, kBehaviorChoose = 2,
                                    kBehaviorAbandon = 3 };

// Creature flags.
constexpr uint32_t kMopiMovement = 0x0002;
constexpr uint32_t kMopiMotionRuns = 0x0004;
constexpr uint32_t kMopiCollision = 0x0008;
constexpr uint32_t kMopiBehaviorRuns = 0x0010;
constexpr uint32_t kMopiSprings = 0x0020;
constexpr uint32_t kMopiCourseGround = 0x0040;
constexpr uint32_t kMopiGroundRequery = 0x0080;
constexpr uint32_t kMopiBodyDrawn = 0x0200;
constexpr uint32_t kMopiOnScreen = 0x1000;
constexpr uint32_t kMopiLightMode = 0x2000;
constexpr uint32_t kMopiParamUpdate = 0x20000;
constexpr uint32_t kMopiCreated = 0x40000;
constexpr uint32_t kMopiShadow = 0x80000;
constexpr uint32_t kMopiHeadSymbol = 0x100000;

// Body flags.
constexpr uint8_t kMopiBodyLowered = 0x01;
constexpr uint8_t kMopiBodyChanged = 0x02;
constexpr uint8_t kMopiBodyOnFloor = 0x08;
constexpr uint8_t kMopiTextureLinksChanged = 0x10;

// Collision and contact flags of the head (TaskWork flags).
constexpr uint16_t kMopiBodyCollisionBits = 0x0240;
constexpr uint16_t kMopiHeldByPlayer = 0x1000;

constexpr int32_t kMopiQueueSize = 16;
constexpr int32_t kMopiQueueLimit = 15;
constexpr int32_t kMopiCountdowns = 16;
constexpr int32_t kMopiBodyNodes = 40;
constexpr int32_t kPerceptionListSize = 32;
constexpr int32_t kMopiTimerCStart = 3600;

struct MopiStatSnapshot {
    uint8_t progress[8];
    uint8_t level[8];
    uint16_t points[8];
};

// Every behaviour routine's shared state.
struct MopiBehaviorState {
    uint16_t flags;        // bit 0 put into the swim this stay, bit 2 below the surface
    int16_t subState;      // 0 on a routine's first frame
    uint16_t subState2;
    uint32_t value;
    int32_t timerA;
    int32_t timerB;
    int32_t timerC;        // 3600 at start
    uint32_t framesRun;
    uint16_t requests[2];
    uint32_t countdowns[kMopiCountdowns];
    uint8_t spare[8];
};

struct MopiHeldModel {
    Model* model;
    TexList* texlist;
    float scale;
    float show;
    Vec3 position;
};

// Points of the body other code reads, written as the body is posed.
struct MopiTaggedPoints {
    Vec3 body;
    Vec3 hands[2];
    Vec3 headDirection;
    Vec3 head;
    Vec3 eyeDirections[2];
    Vec3 eyes[2];
    Vec3 tongueDirection;
    Vec3 tongue;
    Vec3 expressionHead;
    int32_t bobAngle;
};

// The head symbol or the ball: each grows in (step 1) and fades (step 2)
// under its expression routine, and floats after its target on springs.
struct MopiExpressionPart {
    uint16_t step;           // 0 set-up, 1 grow, 2 fade
    uint16_t texture;        // the symbol's: 10 no symbol
    uint16_t frames;         // since the expression started
    Vec3 offset;             // the symbol's x: sideways in view space; y: height above its anchor
    Vec3 position;
    Vec3 velocity;
    Vec3 scale;
};

struct MopiExpression {
    int16_t current;         // 0-5
    uint16_t queued;         // 65535 none
    int32_t timer;           // frames before the current one fades
    int32_t queuedDuration;
    int32_t spinAngle;       // pulses the symbol and the ball
    uint16_t animationFrame; // 0-15, a step every 3 frames
    uint16_t animationCounter;
    int32_t randomAngle;
    MopiExpressionPart symbol;
    MopiExpressionPart ball;
};

struct MopiFace {
    int32_t eyeTimer;       // -1: no return
    uint16_t eyeGroup;
    int16_t eyeKind;
    uint16_t defaultEye;
    int32_t mouthTimer;
    uint16_t initialMouth;
    uint16_t defaultMouth;
    uint32_t faceFlags[2];
    float faceScales[2];
    Model* eyeModels[2];
    Model* mouthModel;
    uint32_t blinkState;    // 0 opening, 1 closing, 2 waiting, 3 held
    int32_t blinkWait;
    int32_t blinkAngle;
    uint32_t blinkHold;
    int32_t eyelid;
    int32_t eyelidTarget;
    int32_t lowerLid;
    int32_t lowerLidTarget;
};

struct PerceptionEntry {
    float distance;
    uint32_t valid;
    GardenWorldEntry* entry;  // null for the player
};

struct PerceptionList {
    uint16_t count;
    uint32_t seen;
    float nearestDistance;
    int16_t nearestIndex;
    PerceptionEntry entries[kPerceptionListSize];
};

enum PerceptionListIndex { kSeenPlayer, kSeenMopi, kSeenFruit, kSeenKind45, kSeenKind6, kPerceptionLists };

struct MopiPerception {
    float sightDistance;
    int32_t fieldOfView;
    int32_t halfFieldOfView;
    float nearDistance1;
    float nearDistance2;
    PerceptionList lists[kPerceptionLists];
};

struct MopiWork {
    TaskWork head;              // spareByteB: the palette bank and type-texture slot
    uint32_t frameCounter;
    Task* cocoon;
    Task* ownedChildren[2];     // freed when a new behaviour starts
    int32_t bodyPitch;
    uint32_t recordOwned;
    MopiRecord* record;
    MopiStatSnapshot stats;
    uint32_t flags;
    int32_t groundMode;
    uint32_t groundWord;
    GardenMotionCtrl motion;
    GardenMotionCtrl motion2;   // runs while the record's display mode is 3
    MopiBehaviorState behaviour;
    uint32_t behaviourWord;
    float homeRadius;
    Vec3 home;
    MopiBehavior previous;
    int32_t queueCount;
    int32_t queueIndex;
    MopiBehavior routines[kMopiQueueSize];
    int32_t arguments[kMopiQueueSize];
    MopiBody* body;             // the node tree and its tables
    MopiTaggedPoints points;
    MopiHeldModel held[2];
    uint16_t* palette;          // 48 RGB565 colours
    uint8_t bodyFlags;
    uint8_t drawFlags;          // 0x8: touched by class 150 this frame
    uint32_t typeColour;        // ARGB
    MopiExpression expression;
    MopiFace face;
    MopiPerception perception;
    Task* marker;               // the child marker this creature placed last
    uint32_t flowerKeep;        // set each frame while its flower ring should stay
    Task* prop;                 // the prop it swings, while there is one
};

// The creature task's work (null for a task without one).
MopiWork* AL_GetMopiWork(Task* creature);
MopiRecord* AL_GetMopiRecord(Task* creature);
inline uint8_t AL_GetPaletteBank(const MopiWork* w) { return w->head.spareByteB; }
// The world registry gives creatures and eggs their slot as palette bank.
inline void AL_SetPaletteBank(TaskWork* head, uint8_t slot) { head->spareByteB = slot; }

// The five collision entries of a creature (kind 9).
constexpr int32_t kMopiCollisionEntries = 5;
constexpr uint8_t kMopiCollisionKind = 9;

Task* CreateMopi(MopiSaveRecord* save, uint32_t copy, const MopiCompactRecord* compact, const Vec3* position,
                 int32_t yaw);
void AL_MopiExec(Task* creature);
void AL_MopiDisplay(Task* creature);
void AL_MopiDestructor(Task* creature);
void AL_DeleteMopi(Task* creature);
void AL_SetEntranceWord(int32_t value);

// The behaviour slot.
void AL_SetBehaviorEx(Task* creature, MopiBehavior routine, int32_t argument);
void AL_SetBehavior(Task* creature, MopiBehavior routine);
// Queues after the last queued routine; a full queue (15) drops it.
void AL_PushBehavior(Task* creature, MopiBehavior routine);
int32_t AL_NextBehavior(Task* creature);
void AL_RestartPreviousBehavior(Task* creature);
MopiBehavior AL_GetCurrentBehavior(Task* creature);
void AL_SetBehaviorWord(Task* creature, uint32_t value);
uint32_t AL_GetBehaviorWord(Task* creature);
void AL_StartBehaviorCommon(Task* creature);
void AL_InitBehaviorSlot(Task* creature);
void AL_ExecBehavior(Task* creature);

// Collision helpers.
void AL_SetCollisionEntry1Attr7(Task* creature);
void AL_SetCollisionEntry1Attr70(Task* creature);
void AL_ClearCollisionEntry1Attr70(Task* creature);
void AL_EnableBodyCollision(Task* creature);
void AL_DisableBodyCollision(Task* creature);
void AL_DisableCollisionEntry2(Task* creature);

int32_t AL_IsMopiVisible(Task* creature, float radiusX, float radiusY, float height);
int32_t AL_IsMopiVisibleR(Task* creature, float radius, float height);
uint32_t AL_TurnToward(Task* task, Task* target, int32_t step);
float AL_TaskDistance(Task* a, Task* b);
float AL_HorizontalDistanceToTargetSq(Task* task);
int32_t AL_IsStopped(Task* task);
void AL_SetVelocityByAngle(Task* task, int32_t angle, float speed);
void AL_MoveByAngle(Task* task, int32_t angle, float distance);
void AL_ScaleVelocity(Task* task, float factor);
Task* AL_GetHitTask(Task* task, int32_t entry, int32_t classByte);
void AL_FloatInWater(Task* task, float depth);
int32_t AL_ResetDisplayFlags();


#pragma once
// The water creature's shared code: the per-form parameters, the body record
// every form and the final events use, the globals that name the form in
// play, and the body's mechanisms.
//   murko_framework.cpp  kinds, set-up, the trailing mesh, part points, the
//                        surface texture, small service tasks
//   murko_water.cpp      streams, water ring, melt, columns, movement,
//                        effect slots, the event body
//   murko_drops.cpp      drops, splashes, droplets, fragments, ripples
// form0/ holds the first fight (level 15).
#include <cstdint>

#include "bosses/murko/murko_flags.h"
#include "objects/motion_control.h"
#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;
struct TexList;
struct TexListEntry;
struct ManagedTexture;
struct MeltList;

// ---- kinds ----

enum MurkoKindId : uint8_t { kMurkoKind0, kMurkoKind2, kMurkoKind4, kMurkoKind6, kMurkoKindPerfect, kMurkoKindEvent };
constexpr int kMurkoKindCount = 6;

struct MurkoKindRecord {
    int8_t hitPoints;
    float bodyHeight;
    float drawHeight;
    float moveSpeed;
    int32_t turnRate;
    Vec3 startPosition;
    float fadeAlpha;
    float waterWidth;
    float waterHeight;
    float armSpeed;
    int16_t opacityPercent;
    Vec3 arenaCentre;
    float bodyScale;
    uint16_t idleTime;
    uint16_t idleTimeRandom;
    float effectDistanceNear;
    float effectDistanceFar;
};
// Writable: a form may change its own record while it runs.
extern MurkoKindRecord MurkoKindTable[kMurkoKindCount];

// ---- the body record ----

// Flags A.
constexpr uint16_t kMurkoRipples = 0x0001;
constexpr uint16_t kMurkoArmOut = 0x0002;
constexpr uint16_t kMurkoTranslucent = 0x0004;
constexpr uint16_t kMurkoShoving = 0x0008;
constexpr uint16_t kMurkoFlashApplied = 0x0010;
// Flags B.
constexpr uint16_t kMurkoDrawBody = 0x0001;
constexpr uint16_t kMurkoDrawLiquid = 0x0002;
constexpr uint16_t kMurkoArmThrown = 0x0008;
constexpr uint16_t kMurkoMelting = 0x8000;

struct MurkoBodyWork {
    MotionControl motion;       // begins with the amount (outsideValue): see Amount()
    uint32_t passCounter;
    uint8_t waterSubCounter;
    uint8_t waterFrame;         // 0-5
    uint8_t setUpByte;
    uint8_t deformState;        // 0-3
    int8_t flashMode;
    int8_t cameraMode;
    uint16_t flagsA;
    uint16_t flagsB;
    Vec3 bodyScale;
    Vec3 ownPoint;              // the first form's jump start
    Vec3 target;                // MoveTowardTarget steers here
    float hitPoints;
    float ownDistance;          // the first form's distance to the player
    int32_t ownPitch;           // and pitch toward him
    int32_t yawOffset;
    ColorF materialColour;
    float fallSpeed;            // the first form's fall and climb speed
    int16_t stepTimer;
    int16_t counter;            // melt or swim counter of the first form
    float meltCounter;
    int32_t spinSpeed;
    float shoveSize;
    int16_t idleTimer;
    TexList* texlist;
    float shadow;
    ManagedTexture* savedWaterTexture;
};
// The amount the running action drives: the record's first float.
inline float& Amount(MurkoBodyWork* w) { return w->motion.outsideValue; }

// ---- globals ----

extern uint8_t MurkoKind;
extern MurkoKindRecord* CurrentMurkoKindRecord;
extern int16_t MurkoWaterTextureIndex;
extern float MurkoTravelDistance;

// The surface textures "c2tx_mizu0" to "c2tx_mizu5" ("MURKO_SURFACE") and
// the effect sprites' 29 textures ("MURKO_EFFECT"); level tables load them.
extern TexList MurkoSurfaceTexlist;
extern TexList MurkoEffectTexlist;
constexpr int kMurkoSurfaceFrames = 6;
constexpr int kMurkoEffectTextures = 29;
// The seven gems' pictures ("MURKO_EMERALD"): three frames of each gem, in
// the order p, b, w, g, lb, y, r ("murkoeme_p01" to "murkoeme_r03").
extern TexList MurkoEmeraldTexlist;
constexpr int kMurkoEmeraldTextures = 21;

// ---- part points ----

struct MurkoPartPointList {
    int8_t node;                // negative ends a list
    int8_t direction;           // 0 x, 1 y, 2 z
    Vec3 offset;
};
struct MurkoPartPoint {
    Vec3 position;
    Vec3 previous;
    Vec3 direction;
};
constexpr int kMurkoPartPointCount = 14; // the second form reads 13
extern MurkoPartPoint MurkoPartPoints[kMurkoPartPointCount];

// ---- the trailing mesh ----

constexpr int kMurkoHistoryLength = 18;
constexpr int kMurkoFootCount = 8;
struct MurkoSavedVertex {
    Vec3 position;
    int32_t angle;
    float radial;               // radial distance x 0.2
};
struct MurkoDeformation {
    MurkoSavedVertex* saved;    // one per vertex while the state is 1 or 2
    uint32_t vertexCount;
    Model* model;
    Vec3 history[kMurkoHistoryLength];
    float footOffset[kMurkoFootCount];
    float highestFoot;
    float groundBelow;
};
extern MurkoDeformation MurkoBodyDeformation;
// The liquid mesh's rim vertices that test the ground.
extern const uint16_t MurkoFootVertices[kMurkoFootCount];

// murko_framework.cpp
void SetupMurkoBossKind(TaskWork* body, MurkoBodyWork* work, int kind);
void FaceMurkoTowardPlayer(TaskWork* body);
void SetupMurkoBodyNodes(TaskWork* body, MurkoBodyWork* work, ObjectNode* node);
void FollowMurkoBodyGround(TaskWork* body, Vec3* vertices);
void UpdateMurkoPartPoints(TaskWork* body, const MurkoPartPointList* list, float height);
void AnimateMurkoPart(MurkoBodyWork* work);
void SetMurkoPartMaterial(ObjectNode* node);
Task* CreateMurkoPartTask(int level, void (*exec)(Task*), Task* source);
Task* CreateMurkoPartChildTask(int flags, void (*exec)(Task*), Task* parent);
// One step of a depth-first walk (a node, its child's subtree, then its
// siblings) that keeps the siblings to come on a stack of `room`; null at the
// walk's end or when the stack is full.
ObjectNode* NextNodeDepthFirst(ObjectNode* node, ObjectNode** stack, int& depth, int room);
// Writes at most room - 1 nodes and a closing null; returns the count.
int FlattenObjectTree(ObjectNode* root, ObjectNode** out, int room);
Task* CreateCircleLeashTask(Vec3* point, const Vec3* centre, float radius);
void KeepPointInCircle(Task* task);
Task* CreateNodePulseTask(ObjectNode* node);
void NodePulseExec(Task* task);
void SetNodeListAlpha(ObjectNode** list, float alpha);
// Sets the blending of the materials of a null-ended node list that a fade
// steps: the source by its alpha over what is behind it by the rest, so the
// list shows through while it fades and is whole at full alpha.
void BlendNodeListByAlpha(ObjectNode** list);
Task* CreateMurkoChildTask(Task* parent, ObjectNode** list, float from, float to, int passes);
void SetMurkoDrawState();
// The later forms pass a strength; the light itself is the same for all.
void SetMurkoLight(float strength = 0.0f);
void ResetMurkoLight();
void PushMurkoMatrixAtPos(const TaskWork* work);
void PushMurkoMatrixAtPos(const TaskWork* work, float height);
// The body work hung in a boss task's small-work slot.
MurkoBodyWork* MurkoBodyWorkOf(Task* task);
void HangMurkoBodyWork(Task* task, MurkoBodyWork* work);
// A form's boss task: motion, task and small work, level 2, unit scale.
Task* CreateMurkoBossTask(void (*exec)(Task*));
// A form's level set-up after its fog: the appear flags, the boss, the
// shared globals, the level's own task (mode 1 then), and the hints shown
// cleared on a first try.
void StartMurkoLevel(Task* level, Task* (*createBoss)(), void (*levelTask)(Task*), int taskLevel, uint8_t* hintsShown,
                     int hintCount);
// A form's destructor in three steps: the water texture put back, the water
// body freed, the light reset and the node callback off; the motion
// record's buffers released; the melt list and the leash freed, sounds
// stopped, the opening flag cleared, the boss no longer current and its
// body work freed.
void RestoreMurkoBodyDrawing(MurkoBodyWork* w);
void ReleaseMurkoMotion(Task* task, MurkoBodyWork* w);
void FreeMurkoBossWork(Task* task, MurkoBodyWork* w, MeltList*& melt, Task*& leash);
// The action switch of the boss convention: when another action was asked
// for, the running one is closed, the previous kept and the new one starts
// at sub-state 0 (traced); true when it switched.
bool SwitchMurkoAction(Task* task, void (*close)(Task*), const char* traceName, float hitPoints);

// ---- water body (murko_water.cpp) ----

struct WaterStream {
    int16_t node;               // stream node index
    uint8_t pointCount;
    const Vec3* points;
};
struct WaterStreamNode {
    uint16_t motionNode;
    Vec3 offset;
    int32_t rotation[3];
};
struct WaterBodyDescriptor {
    int8_t nodeCount;
    int8_t streamCount;
    const WaterStream* streams;
    const WaterStreamNode* nodes;
    float scale;
};
constexpr int kWaterNodeVisibility = 64;
struct WaterBodyState {
    uint8_t nodeCount;
    uint8_t streamCount;
    const WaterStream* streams;
    const WaterStreamNode* nodes;
    float scale;
    Matrix* matrices;
    uint8_t hidden[kWaterNodeVisibility];
    float baseRate;
    float boost;
    int32_t waveA, waveB;
    TaskWork* owner;
    MurkoBodyWork* work;
};
extern WaterBodyState WaterBody;

struct MeltNode {
    uint16_t number;
    ObjectNode* node;
    Vec3* saved;
    struct Angles {
        int32_t a, b;
        Vec3 point;
    }* angles;
};
constexpr int kMeltListRoom = 120;
struct MeltList {
    int8_t state;               // 0-6
    int16_t count;
    float amount;
    MeltNode* nodes;            // kMeltListRoom entries
};

constexpr int kWaterColumnRoom = 16;
struct WaterColumn {
    Vec3 offset;
    float scale;
};
extern WaterColumn WaterColumns[kWaterColumnRoom];
extern uint8_t WaterColumnCount;
// The water column's model; null draws no columns.
extern ObjectNode* WaterColumnObject;

constexpr int kMurkoEffectSlots = 7;
extern Task* MurkoEffectSlots[kMurkoEffectSlots];
extern uint8_t WaterRingVisible;

// Eight streams round the body's root, each on a node turned by an eighth,
// all along the same four points.
constexpr int kMurkoRingStreams = 8;
void BuildMurkoRingStreams(WaterStreamNode* nodes, WaterStream* streams, const Vec3* points);
void InitWaterBody(TaskWork* owner, MurkoBodyWork* work, const WaterBodyDescriptor* descriptor);
void FreeWaterBody();
void UpdateWaterBodyShape();
void SpawnWaterStreamParticles();
void DrawWaterBodyNodes();
Task* CreateWaterBodyTask(TaskWork* owner, float scale, Vec3* point, const Vec3* offset);
// Exec of a ring that plays its frames once where it is made.
void WaterRingOnceExec(Task* task);
MeltList* CreateWaterBodyNodes(ObjectNode* root);
void ReleaseWaterBodyNodes(MeltList* list);
void WaterBodyExec(MeltList* list);
int SpawnWaterColumns(const Vec3* centre, int count);
void DrawWaterColumns(TaskWork* body, MurkoBodyWork* work);
void DrawWaterColumnsScaled(TaskWork* body, MurkoBodyWork* work, float f);
void MoveTowardTarget(TaskWork* body, MurkoBodyWork* work);
void TurnTowardPlayer(TaskWork* body, MurkoBodyWork* work);
int32_t AngleToPlayer(const Vec3* position, int slot);
Task* CreateMurkoEffect(Vec3* anchor, int slot);
void EndMurkoEffects();
void ClearMurkoEffectSlots();
Task* CreateEventMurko(int32_t yaw);
void SetEventMurkoPosition(const Vec3* position, const Vec3* scale);
// The event body's tree; null draws nothing.
extern ObjectNode* EventMurkoObject;

// ---- drops, splashes and ripples (murko_drops.cpp) ----

struct SmallDropRecord {
    Vec3 position;
    float size;
    float life;
};
struct SplashParticleRecord {
    Vec3 position;
    float size;
    float frame;
};
constexpr int kSmallDropRoom = 256;
constexpr int kSplashParticleRoom = 128;
extern int32_t SmallDropCount;
extern float SplashRingSize, SplashParticleSize, DropletSize, DropletSpeed;

void InitMurkoBossGlobals();
void SetMurkoColourScale(float ringSize, float particleSize, float dropletSize, float dropletSpeed);
void SpawnWaterDrops(TaskWork* at, int count, float size, float height);
Task* CreateMurkoSplash(const Vec3* point);
void SpawnMurkoFragments(const Vec3* point, int count);
// Returns the number of splash particles made.
int SpawnTasksAlongSegment(const Vec3* from, const Vec3* to, int count);
// False when the list is full (the drop is not drawn this pass).
bool QueueSmallDrop(SmallDropRecord* record);
bool QueueSplashParticle(SplashParticleRecord* record);
Task* CreateGroundRipple(float life);
void DrawDropList(Task* task);
void DrawSplashParticleList(Task* task);

#pragma once
// Item boxes (standing and floating) with the nine item kinds they hold,
// the icon row that announces a won item at the bottom of the screen and
// the explosion item's growing damage sphere.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;
struct Model;

using ItemGiveFunc = void (*)(TaskWork*);
struct ItemKindRow {
    uint32_t icon;       // texture in the common object texture list
    ItemGiveFunc give;
};
constexpr int kItemKindCount = 9;

// Exported for tests.
extern ItemKindRow ItemKindTable[kItemKindCount];

extern int32_t CurrentItemKind;
extern uint8_t StorySelectFlagB;
// Per character, the broken flags of the numbered item boxes of the hub.
extern uint16_t HubItemBoxFlags[8][7];
extern Model* ItemBoxBodyModels[3];   // base, frame and lid, queued for sorted drawing
extern Model* ItemBoxIconModel;       // the icon plate; each box draws a copy with its kind's icon

enum ItemBoxMode : int8_t { kBoxInit = 0, kBoxAppearing = 1, kBoxWhole = 2, kBoxBreaking = 3, kBoxRemains = 4 };

void ItemSpeedUp(TaskWork* box);
void ItemInvincible(TaskWork* box);
void ItemFiveRings(TaskWork* box);
void ItemTenRings(TaskWork* box);
void ItemRandomRings(TaskWork* box);
void ItemBarrier(TaskWork* box);
void ItemOneUp(TaskWork* box);
void ItemExplosion(TaskWork* box);
void ItemThunderBarrier(TaskWork* box);
void ChooseOneUpIcon();
// Whether a box broken by the given party hands out its item.
bool ItemGiveConditionHolds(const Task* breaker);
// Normalises the kind held in a float parameter: below 0 -> 8, above 8 -> 0.
int32_t NormaliseItemKind(float* parameter);

void InitItemBox(Task* task);
void InitItemBoxB(Task* task);
Task* SpawnItemBox(const Vec3* position, int32_t kind);
void CheckItemBoxHit(Task* task);
void BreakItemBox(Task* task);
void RecordItemBoxBroken(Task* task);
void DrawItemBox(Task* task);
void DrawItemBoxBiased(Task* task);
void DrawBrokenItemBox(Task* task);

struct ItemBoxAirWork {
    uint32_t word0;
    int32_t kind;
    uint32_t words[3];
    int32_t iconYaw;
    float burstScale;
    float appear;
};

// Exported for tests.
extern ItemBoxAirWork* CurrentItemBoxAir;
extern ObjectNode* ItemBoxAirModel;

// The node of the floating box's model that shows the item's icon.
// Exported for tests.
extern ObjectNode* ItemBoxAirIconNode;

void InitItemBoxAir(Task* task);
void CheckItemBoxAirHit(Task* task);
void DrawItemBoxAir(Task* task);
// Draws the icon node with the held item's icon, turned by the box's icon yaw.
void DrawItemBoxAirIcon(ObjectNode* node);

// ---- icon row and explosion ----
struct ItemIconEntry {
    int32_t kind;
    float x;
    float scale;
    int32_t value;
};
constexpr int kItemIconQueueSize = 20;

// Exported for tests.
extern uint32_t ItemIconStage;
extern int32_t ItemIconCount;

extern ItemIconEntry ItemIconQueue[kItemIconQueueSize];
extern int32_t RandomRingValue;
extern float ItemExplosionRadius;

void QueueItemIcon(int32_t kind);
void StartItemExplosion(const Vec3* position);
uint32_t IsInItemExplosion(const Vec3* point);
void ResetItemIconRow();
void StepItemIconRow();
void ItemExplosionExec(Task* task);
void DrawItemIcons(Task* task);
// One icon of the row, at screen x with the given size.
void DrawItemIcon(int32_t kind, float x, float scale, int32_t value);
// The per-stage task that runs the icon row and the explosion.
Task* CreateItemExplosionTask();

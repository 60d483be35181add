#pragma once
// Level items: character upgrades and fishing lures placed in the hub
// fields and a few stages. An item shows only to the character it belongs
// to and only until it is collected; touching it walks the player onto it,
// grants the upgrade and plays the upgrade's event.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TexList;
struct ObjectNode;
struct Action;
struct ModelMaterial;
struct SpriteFrame;

constexpr int32_t kLevelItemCount = 18;
constexpr int32_t kLevelUpgradeCount = 13; // items 0-12; 13-17 are lures
constexpr int32_t kFirstLureItem = 13;
constexpr int32_t kMaxLures = 4;
constexpr int32_t kLevelItemGrantPass = 90;
constexpr int32_t kLevelItemCollectPasses = 180;
constexpr float kLevelItemLookDistance = 40.0f;

struct LevelItemRow {
    int16_t character;
    int32_t area; // 0 Vellgrove, 1 Orlumbra and the past, 2 Skarnhold, 3 anywhere
};

struct LevelItemModel {
    ObjectNode* model; // null: drawn as sprites (item 2)
    TexList* textures;
};

// The item's slot row and its stand-in case, registered at start-up.
void RegisterLevelItemBinding();

// Lures owned; the fishing code recounts it from the lure flags.
// Exported for tests.
extern int32_t LureCount;

enum LevelItemMode : int8_t {
    kItemSetUp = 0,
    kItemWaiting = 1,
    kItemCollecting = 2,
    kItemTail = 3,
    kItemRemoved = 5,
};

constexpr uint32_t kItemModelShown = 0x1;
constexpr uint32_t kItemRunChildren = 0x2;
constexpr uint32_t kItemPlayerLooks = 0x4;

struct LevelItemOrbiter {
    int32_t pitch, yaw;
    uint32_t word0;
    int32_t pitchSpeed, yawSpeed;
    uint32_t word1;
    float frame, frameStep;
};

struct LevelItemWork {
    uint32_t flags;
    int32_t item;
    int32_t collectCounter;
    float ringFrames[3];
    float ringAlphas[3];
    Vec3 position;
    int32_t rotation[3];
    int32_t tailPhase;
    int32_t tailCounter;
    LevelItemOrbiter orbiters[4];
};

// Exported for tests.
extern LevelItemWork* CurrentLevelItem;

// The area of a level for the item table.
int32_t LevelItemArea(int32_t level);
int32_t LureFlagOfLevel(int32_t level); // -1 in a level without a lure
// The item a placement stands for here, or -1 when it is not to be shown.
int32_t ChooseLevelItem(int32_t item);
void SetLevelItemFlag(int32_t item);
// An upgrade taken (items 0-12): its bit in player 0's upgrade word, the
// walk onto it ended, and its scene started.
void StartUpgradeItemEvent(int32_t item);

void InitLevelItem(Task* task);
void DrawLevelItem(Task* task);
void LureMessageTask(Task* task);

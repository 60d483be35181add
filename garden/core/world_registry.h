#pragma once
// The garden's world registry: a fixed table of entries by kind through
// which creatures, eggs, animals, fruit, trees and hats find, link and
// command each other; the ground-cell grids of the three gardens with their
// lists of cells by attribute; the registry task that runs the creatures'
// periodic parameter update.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

// World kinds.
constexpr int32_t kWorldKindCreature = 0, kWorldKindEgg = 1, kWorldKindAnimal = 2, kWorldKindFruit = 3,
                  kWorldKindTree = 5, kWorldKindHat = 9;
constexpr int32_t kWorldKindCount = 11;   // kinds 0-10 are reset; 0-9 are used
constexpr int32_t kWorldSlotsPerKind = 64;
constexpr uint16_t kWorldTakenFlag = 0x0002;
constexpr uint16_t kWorldNoLink = 0xFFFF;

struct GardenWorldEntry {
    uint16_t kind;
    uint16_t slot;
    uint16_t word;          // items: their item kind
    uint16_t flags;         // kWorldTakenFlag
    void* saved;            // items: SavedItemEntry; creatures and eggs: MopiSaveRecord
    uint16_t linkId;
    uint16_t spareLinkWord; // 0xFFFF after reset
    Vec3 holdPoint;         // written by the holding code
    int32_t holdYaw;
    float holdDistance;
    float holdDrop;
    uint16_t command;
    uint16_t spareWord;     // 0xFFFF after reset and removal
    uint32_t spareLong;     // 0 after reset and removal
    Task* owner;            // null: the slot is free
    GardenWorldEntry* link;
    GardenWorldEntry* watched;
};

// Per-kind slot limits.
extern const int32_t WorldKindLimit[kWorldKindCount];

void AL_CreateWorldRegistryTask();
void AL_ResetWorldRegistry();
void AL_EnableMopiUpdate();
void AL_DisableMopiUpdate();
int32_t AL_IsMopiUpdateEnabled();

int32_t AL_RegisterWorldEntry(int32_t kind, Task* task, uint16_t word, void* pointer);
int32_t AL_RegisterWorldEntrySimple(int32_t kind, Task* task, uint16_t word);
int32_t AL_RemoveWorldEntry(Task* task);
int32_t AL_GetWorldKind(Task* task);
int32_t AL_GetWorldEntryCount(int32_t kind);
Task* AL_GetWorldEntryByIndex(int32_t kind, int32_t slot);
Task* AL_GetWorldEntry(int32_t kind, int32_t n);
GardenWorldEntry* AL_GetWorldEntryRaw(int32_t kind, int32_t n);

int32_t AL_SetWorldTakenFlag(GardenWorldEntry* entry);
int32_t AL_ClearWorldTakenFlag(GardenWorldEntry* entry);
int32_t AL_IsWorldTakenFlag(Task* task);
int32_t AL_SetWorldHoldDistance(Task* task, float value);
int32_t AL_SetWorldHoldDrop(Task* task, float value);

int32_t AL_SetWorldTarget(Task* task, Task* other);
Task* AL_GetWorldTargetTask(Task* task);

int32_t AL_LinkWorldEntries(Task* task, Task* other);
int32_t AL_LinkWorldEntryOneWay(Task* task, Task* other);
GardenWorldEntry* AL_GetWorldLink(Task* task);
int32_t AL_IsLinkedElsewhere(Task* task, Task* other);
GardenWorldEntry* AL_GetMutualLink(Task* task);
GardenWorldEntry* AL_GetMutualLinkOfKind(Task* task, int32_t kind);
int32_t AL_UnlinkWorldEntry(Task* task);
int32_t AL_ClearWorldLink(Task* task);
int32_t AL_SendWorldCommand(Task* task, uint16_t word);
uint16_t AL_TakeWorldCommand(Task* task);

// ---- ground cells ----

constexpr int32_t kGardenCellGridSide = 40;
constexpr int32_t kGardenAreaListSize = 1024;
constexpr int32_t kGardenAreaCount = 16;   // attributes 1-15 have lists

// The grid of garden stage 4, 5 or 6 (row-major), null for other stages.
const int32_t* AL_GetGardenCellGrid(int32_t stage);
float AL_GetGardenCellSize(int32_t stage);
void AL_BuildAreaCellLists();
int32_t AL_GetAreaCellCount(int32_t attribute);
int32_t AL_RandomPointInArea(int32_t attribute, Vec3* out);
int32_t AL_GetGroundCellAttr(const Vec3* point);

// The registry task's frame and the rotation it drives.
void AL_WorldRegistryExec(Task* task);
void AL_MopiParamRotation();
// Clears the rotation's two counters.
void AL_ResetParamScheduler();

#pragma once
// The land manager task that loads, reloads and draws the current land
// table, and the draw list it fills. The table records and slots are in
// core/bind/land_records.h.
#include <cstdint>

#include "core/bind/land_records.h"
#include "platform/kv/model.h"

struct Task;
struct TaskWork;
struct TexList;

constexpr int kLandDrawListSize = 1024;

struct LandManagerState {
    LandTable* current;
    int8_t level;
    int8_t act;
    TaskWork* managerWork;   // its mode byte is written to request a reload
    int32_t drawSwitch;      // 1 while a table is present for drawing
    int32_t collisionSwitch; // 1 while a table is present for collision
    float drawDistance;
    int32_t adapting;        // 1 while the distance is reduced
    int32_t frameCounter;
    float lastFarDistance;
    float minimumDistance;
};
extern LandManagerState LandManager;

// Written by stage code to switch groups of pieces on and off.
extern uint32_t LandGroupMask;

struct LandDrawList {
    LandEntry* entries[kLandDrawListSize];
    int16_t count;
};

// Exported for tests.
extern LandDrawList LandDrawEntries;

// What loading and releasing a table's textures calls; tests may replace them.
struct LandTextureServices {
    int32_t (*loadTexlist)(TexList* list);
    void (*loadPvm)(const char* name, TexList* list);
    void (*releaseTexlist)(TexList* list);
};

// Exported for tests.
extern LandTextureServices LandTextures;

void LandManagerTask(Task* task);
void LandManagerDisplay(Task* task);
void LandManagerDestructor(Task* task);
void ResetLandState();
void ReloadLandTable();
void LoadLandTable(int32_t level, int32_t act);
void ReleaseLandTable(int32_t level, int32_t act);
void ChangeLandAct(int8_t delta);
void SetCurrentLandTable(LandTable* table);
void ClearLandTableSlot(int32_t level, int32_t act);
void ListGroundForDrawing();
void DrawLandTables();
void DrawLandList();
void DrawLandEntryModel(const LandEntry* entry);
void DrawAnimatedLand();
void AdvanceAnimatedLand();
int32_t PushIdentityMatrix();

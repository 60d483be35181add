#pragma once
// The stage object system: the shared draw tree of static object models,
// the per-stage table resets, the per-act path tasks and the stage's sprite
// groups.
#include <cstdint>

struct Task;
struct TaskWork;
struct ObjectNode;
struct PathData;
struct SpriteGroupListEntry;

struct ActPathList {
    uint32_t key;                  // level << 8 | act; 0xFFFF ends the table
    PathData* const* paths;        // null-terminated
};

// Stage code installs its per-act path lists and sprite-group lists here.
extern const ActPathList* ActPathListTable;
extern SpriteGroupListEntry* const* LevelSpriteGroupLists[43];

void InitStageObjectSystem();
void ObjectSystemDisplay(Task* task);
void FreeObjectSystemTree(Task* task);
uint32_t AddObjectSystemNode(TaskWork* work);
void RemoveObjectSystemNode(ObjectNode* node);
void CreateStageSpriteGroups();
void SpawnActTaskList();
uint32_t CreateActTaskSpawner();
void ActTaskSpawnerExec(Task* task);

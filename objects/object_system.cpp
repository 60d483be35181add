/*
 * Sets up what a stage's objects share: a draw tree of model nodes, freshly reset object tables,
 * sprite groups and the path tasks of each act. Objects add shallow copies of their model node to
 * one flat child list under a root, and a single task draws that list and frees it when destroyed.
 * The tree must be initialised before nodes are added; without it, adding fails and removing does
 * nothing. A separate task watches the level and act and starts the matching path tasks when they
 * change.
 */
#include "objects/object_system.h"

#include "core/draw/model_drawers.h"
#include "core/draw/sprites.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/task.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/item_boxes.h"
#include "objects/common/jump_panels.h"
#include "objects/common/rockets.h"
#include "objects/common/switches.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/path.h"
#include "objects/set_manager.h"
#include "platform/kv/model.h"

static ObjectNode* ObjectSystemRoot;
// Tail of the child list, or the root itself while the list is empty.
static ObjectNode* ObjectSystemLastChild;

namespace {

constexpr uint32_t kNodeAllSkipped = 0x1F;
constexpr uint32_t kNodeChildrenSkipped = 0x10;
constexpr uint32_t kEndOfPathLists = 0xFFFF;

constexpr ActPathList kNoPathLists[] = {{kEndOfPathLists, nullptr}};

SpriteGroupListEntry* CommonSpriteGroups[kFxGroupCount + 1] = {
    &SpriteFxGroupEntries[0], &SpriteFxGroupEntries[1], &SpriteFxGroupEntries[2], &SpriteFxGroupEntries[3],
    &SpriteFxGroupEntries[4], &SpriteFxGroupEntries[5], &SpriteFxGroupEntries[6], &SpriteFxGroupEntries[7],
    &SpriteFxGroupEntries[8], &SpriteFxGroupEntries[9], nullptr};

// Matches the key layout of ActPathList: level 2, act 1 gives 0x0201.
uint32_t CurrentActKey() {
    return (static_cast<uint32_t>(CurrentLevel) & 0xFF) << 8 | static_cast<uint32_t>(CurrentAct);
}

} // namespace

const ActPathList* ActPathListTable = kNoPathLists;
SpriteGroupListEntry* const* LevelSpriteGroupLists[43];

// Both pointers are dropped without freeing, so an earlier tree must already have been released
// through its task's destructor.
void InitStageObjectSystem() {
    ObjectSystemRoot = nullptr;
    ObjectSystemLastChild = nullptr;
    auto* root = static_cast<ObjectNode*>(AllocMemoryZero(1, sizeof(ObjectNode)));
    if (root != nullptr) {
        // These bits include the children-skipped one, so display returns early until the first
        // node is added.
        root->flags = kNodeAllSkipped;
        ObjectSystemRoot = root;
        ObjectSystemLastChild = root;
        if (Task* t = CreateTask(0, 3, ObjectSystemDisplay)) {
            t->display = ObjectSystemDisplay;
            t->destructor = FreeObjectSystemTree;
        }
    }
    // The per-stage tables are reset even without the draw tree: their
    // objects would otherwise start from the last stage's state.
    ResetSetEntryFlags();
    ResetJumpPanelTable();
    ResetRocketTable();
    ClearGoalCapsuleRecord();
    ResetDynamiteTable();
    ResetSwitchFlags();
    CreateItemExplosionTask();
}

// Draws only on the last logic pass of a frame, so several passes do not draw the tree several
// times.
void ObjectSystemDisplay(Task*) {
    if (LogicPassesLeft != 0 || ObjectSystemRoot == nullptr) return;
    if ((ObjectSystemRoot->flags & kNodeChildrenSkipped) != 0) return;
    SetStageObjectTexlist();
    DrawObjectCulled(ObjectSystemRoot, 1.0f);
}

void FreeObjectSystemTree(Task*) {
    ObjectSystemLastChild = nullptr;
    if (ObjectSystemRoot == nullptr) return;
    // Each child is unlinked before it is freed, so its sibling pointer is read while still valid.
    // Only the copied nodes are freed; the children they point to belong to the source models.
    while (ObjectNode* c = ObjectSystemRoot->child) {
        ObjectSystemRoot->child = c->sibling;
        FreeMemory(c);
    }
    FreeMemory(ObjectSystemRoot);
    ObjectSystemRoot = nullptr;
}

// Returns 0 without a tree, a model or memory. On success workPtrA holds the copy, which is the
// pointer RemoveObjectSystemNode expects.
uint32_t AddObjectSystemNode(TaskWork* work) {
    if (ObjectSystemRoot == nullptr || work->objectPtr == nullptr) return 0;
    auto* copy = static_cast<ObjectNode*>(AllocMemory(sizeof(ObjectNode)));
    if (copy == nullptr) return 0;
    *copy = *static_cast<const ObjectNode*>(work->objectPtr);
    // The source's siblings must not come along, because this link now chains the tree's own list.
    // The child pointer stays shared, so the source model must outlive the copy.
    copy->sibling = nullptr;
    if (ObjectSystemRoot->child == nullptr) {
        ObjectSystemRoot->child = copy;
        ObjectSystemRoot->flags &= ~kNodeChildrenSkipped;
    } else {
        ObjectSystemLastChild->sibling = copy;
    }
    ObjectSystemLastChild = copy;
    work->workPtrA = copy;
    return 1;
}

// Unlinks and frees the node; a pointer that is not in the list is left alone. With A, B and C in
// the list, removing C makes B the tail. Removing the sole node makes the root the tail again and
// turns drawing off.
void RemoveObjectSystemNode(ObjectNode* node) {
    if (ObjectSystemRoot == nullptr || node == nullptr) return;
    ObjectNode* before = ObjectSystemRoot;
    if (ObjectSystemRoot->child == node) {
        ObjectSystemRoot->child = node->sibling;
    } else {
        ObjectNode* p = ObjectSystemRoot->child;
        while (p != nullptr && p->sibling != node) p = p->sibling;
        if (p == nullptr) return; // not in the tree
        p->sibling = node->sibling;
        before = p;
    }
    if (ObjectSystemLastChild == node) ObjectSystemLastChild = before;
    FreeMemory(node);
    if (ObjectSystemRoot->child == nullptr) ObjectSystemRoot->flags |= kNodeChildrenSkipped;
}

void CreateStageSpriteGroups() {
    CreateSpriteGroupsFromList(CommonSpriteGroups);
    if (CurrentLevel >= 0 && CurrentLevel < kLevelCount && LevelSpriteGroupLists[CurrentLevel] != nullptr) {
        CreateSpriteGroupsFromList(LevelSpriteGroupLists[CurrentLevel]);
    }
}

// Starts one task per path of the current act, giving it the path in workPtrB and the act key in
// workWordA. Paths without a routine and failed creations are skipped, and the rest still start.
void SpawnActTaskList() {
    const uint32_t key = CurrentActKey();
    const ActPathList* e = ActPathListTable;
    while (e->key != key && e->key != kEndOfPathLists) ++e;
    if (e->key == kEndOfPathLists || e->paths == nullptr) return;
    for (PathData* const* p = e->paths; *p != nullptr; ++p) {
        if ((*p)->startRoutine == nullptr) continue;
        Task* t = CreateTask(kTaskWork, 2, (*p)->startRoutine);
        if (t == nullptr) continue;
        t->work->workPtrB = *p;
        t->work->workWordA = key & 0xFFFF;
    }
}

uint32_t CreateActTaskSpawner() {
    Task* t = CreateTask(kTaskWork, 2, ActTaskSpawnerExec);
    if (t == nullptr) return 0;
    t->work->workWordA = CurrentActKey();
    return 1;
}

// The first run always spawns; later runs spawn only when the key differs from the stored one, so
// going from 0x0200 to 0x0201 spawns once. Tasks of the act just left are not ended here.
void ActTaskSpawnerExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        SpawnActTaskList();
        tw->mode = 1;
        return;
    }
    const uint32_t key = CurrentActKey();
    if (key != tw->workWordA) {
        SpawnActTaskList();
        tw->workWordA = key;
    }
}

/*
 * Gives the castle's objects their shared helpers: entries of two data libraries looked up by
 * number, collision nodes built from those entries, distance tests against player 0, and drawing
 * at a task's position. The entry tables start out null and are filled by a binder that
 * RegisterSkarnholdBinding hands over, so lookups yield null until it has run. The drawing helpers
 * take position and yaw from the task's work and share one matrix set-up.
 */
#include "fields/skarnhold/field_objects.h"

#include <cmath>
#include <cstring>

#include <initializer_list>

#include "core/bind/bound_exports.h"
#include "core/bind/program_data.h"
#include "core/bind/slot_binding.h"
#include "core/frame.h"
#include "core/level_state.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

namespace {

// The entries of the two libraries the castle's objects read, bound at
// start-up; each list names the entries, so a library that lacks one of
// them stops the start-up with its name rather than mid-play.
constexpr int kEntrySlots = 80;
// A number outside 0 to 79 and one that was not listed for binding both read as null, so callers
// test the result. Outside object 4, for example, is not listed and gives null. The numbers passed
// to bind must themselves stay below kEntrySlots.
template <class T>
struct EntryTable {
    T* entries[kEntrySlots] = {};
    T* at(int k) const { return k >= 0 && k < kEntrySlots ? entries[k] : nullptr; }
    void bind(DataModule module, const char* exportName, std::initializer_list<int> used) {
        for (int k : used) entries[k] = BoundExport<T>(module, exportName, k);
    }
};

EntryTable<ObjectNode> OutsideObjects, InsideObjects;
EntryTable<Model> OutsideModels, InsideModels;
EntryTable<Action> OutsideActions, InsideActions;
EntryTable<Motion> OutsideMotions, InsideMotions;
EntryTable<TexList> InsideTexlists;

// An object that starts using a new entry needs its number added here, or its lookup returns null.
void BindSkarnholdEntries() {
    OutsideObjects.bind(DataModule::Zor01, "___ZOR01_OBJECTS",
                        {0, 1, 2, 3, 6, 7, 8, 10, 11, 12, 13, 14, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37, 38,
                         39, 40, 41, 42, 45, 46, 47, 49, 51, 52, 55, 56, 57, 58, 59, 61, 62, 63, 69, 70, 71, 72, 73, 74});
    OutsideModels.bind(DataModule::Zor01, "___ZOR01_MODELS", {3, 4, 5, 6, 7, 8, 9, 13, 14, 15});
    OutsideActions.bind(DataModule::Zor01, "___ZOR01_ACTIONS", {0, 2, 3, 6});
    OutsideMotions.bind(DataModule::Zor01, "___ZOR01_MOTIONS", {0, 1});
    InsideObjects.bind(DataModule::Zev01O, "___ZEV01O_OBJECTS",
                       {4, 5, 6, 7, 8, 9, 10, 14, 16, 17, 18, 19, 20, 22, 24, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                        37, 38, 39, 43, 44, 45, 46, 47, 48});
    InsideModels.bind(DataModule::Zev01O, "___ZEV01O_MODELS", {27, 28, 30, 31, 32});
    InsideActions.bind(DataModule::Zev01O, "___ZEV01O_ACTIONS", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    InsideMotions.bind(DataModule::Zev01O, "___ZEV01O_MOTIONS", {6});
    InsideTexlists.bind(DataModule::Zev01O, "___ZEV01O_TEXLISTS", {3, 13});
}

} // namespace

void RegisterSkarnholdBinding() { RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindSkarnholdEntries>); }

ObjectNode* SkOutsideObject(int k) { return OutsideObjects.at(k); }
Model* SkOutsideModel(int k) { return OutsideModels.at(k); }
Action* SkOutsideAction(int k) { return OutsideActions.at(k); }
Motion* SkOutsideMotion(int k) { return OutsideMotions.at(k); }
ObjectNode* SkInsideObject(int k) { return InsideObjects.at(k); }
Model* SkInsideModel(int k) { return InsideModels.at(k); }
Action* SkInsideAction(int k) { return InsideActions.at(k); }
Motion* SkInsideMotion(int k) { return InsideMotions.at(k); }
TexList* SkInsideTexlist(int k) { return InsideTexlists.at(k); }

// Returns the segment's index plus the fraction covered within it. With lengths 10 and 20,
// distance 15 ends in segment 1 at 5 / 20, giving 1.25; distance 10 gives 1.0 and a negative one
// 0. For distances from 0 up, a zero-length segment never passes the end test, so it is not
// divided by.
float FindSegmentAtDistance(const float* lengths, int32_t count, float distance) {
    if (lengths == nullptr || count <= 0) return 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float end = sum + lengths[i];
        if (end > distance) {
            const float t = (distance - sum) / lengths[i];
            if (t < 0.0f) return static_cast<float>(i);
            if (t >= 1.0f) return static_cast<float>(i) + 1.0f;
            return static_cast<float>(i) + t;
        }
        sum = end;
    }
    // Past the end of the path: its last pose.
    return static_cast<float>(count);
}

// Clearing the pointer makes a second call harmless and keeps the work from pointing at freed
// memory.
void FreeWorkBuffer12(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    if (task->work->workPtrA != nullptr) FreeMemory(task->work->workPtrA);
    task->work->workPtrA = nullptr;
}

// Builds a single node that shares the entry's model but takes its flags, place and yaw from the
// caller, with scale 1 and no children. The work's objectPtr is overwritten, so a task should hold
// one such node at a time. On failure null comes back and the task is unchanged.
ObjectNode* AttachFieldNode(Task* task, const ObjectNode* entry, uint32_t nodeFlags, uint32_t registerFlags,
                            Vec3 position, Angle yaw) {
    if (task == nullptr || task->work == nullptr || entry == nullptr) return nullptr;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return nullptr;
    node->flags = nodeFlags;
    node->model = entry->model;
    node->position = position;
    node->rotation[0] = 0;
    node->rotation[1] = yaw;
    node->rotation[2] = 0;
    node->scale = {1.0f, 1.0f, 1.0f};
    node->child = nullptr;
    node->sibling = nullptr;
    task->work->objectPtr = node;
    RegisterDynamicCollision(registerFlags, task, node);
    return node;
}

// Keeps the entry's own flags and scale, unlike AttachFieldNode alone. The task and its work must
// exist, as the yaw is read from them first.
ObjectNode* AttachEntryNode(Task* task, const ObjectNode* entry, uint32_t registerFlags, Vec3 position) {
    if (entry == nullptr) return nullptr;
    ObjectNode* node = AttachFieldNode(task, entry, entry->flags, registerFlags, position, task->work->rotation.y);
    if (node != nullptr) node->scale = entry->scale;
    return node;
}

// Compares squares, which avoids a root: a distance of 50 is tested as 2500. Height counts too,
// the limit itself is inside, and a missing player is never near.
bool Player0Within(const Vec3& point, float distance) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - point.x, dy = p->position.y - point.y, dz = p->position.z - point.z;
    return dx * dx + dy * dy + dz * dz <= distance * distance;
}

// The bit is cleared first, so it also drops when the player leaves or is absent.
void SetLiveWhenPlayer0Near(TaskWork* tw, float distance) {
    tw->flags &= static_cast<uint16_t>(~kFieldLive);
    if (Player0Within(tw->position, distance)) tw->flags |= kFieldLive;
}

// Leaves its matrix on the stack, so the caller must pop it after drawing.
void PushFieldObjectFrame(const TaskWork* tw, Angle yaw) {
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (yaw != 0) kvRotateY(nullptr, yaw);
}

void DrawFieldObjectAt(const TaskWork* tw, ObjectNode* object) {
    if (LogicPassesLeft != 0 || object == nullptr) return;
    PushFieldObjectFrame(tw, tw->rotation.y);
    DrawObjectCulled(object, 1.0f);
    kvPopMatrix1();
}

void SetWaterTexlist() {
    if (TexList* list = ProgramNamedTexlist("s_vnc_wt00")) SetTexlist(list);
}

// Past the fixed slots no count bounds the search, so the table must end in an entry without a
// list.
TexList* LevelPackTexlist(const char* packName) {
    const int level = CurrentLevel;
    if (level < 0 || level >= static_cast<int>(kStageObjectLevelCount)) return nullptr;
    TexPackTableEntry* table = StageObjectTexTable[level];
    if (table == nullptr) return nullptr;
    // The four slots, any of them empty, then the extra lists up to the
    // first entry without one.
    for (uint32_t i = 0;; ++i) {
        const TexPackTableEntry& e = table[i];
        if (i >= kStageObjectSlotCount && e.list == nullptr) return nullptr;
        if (e.list != nullptr && e.packName != nullptr && std::strcmp(e.packName, packName) == 0) return e.list;
    }
}

/*
 * Hands out task records from a fixed pool, links them into lists and trees, and walks those to
 * run and draw them. CreateTask takes a slot from the free list that InitTaskSystem builds, and
 * DestroyTask gives it back. The exec walks visit only the tasks on a list, while the display
 * walks go down the trees themselves. FreeTask just swaps the exec for DestroyTask, so the task
 * ends inside a later walk. RunOwner carries the running task's thread to whatever that task
 * creates.
 */
#include "core/task.h"
#include "core/task_display.h"
#include "core/task_serial.h"

#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/sprite_owners.h"
#include "core/heap.h"
#include "core/thread.h"
#include "platform/kv/matrix_stack.h"

// The test build watches for tasks that draw only while paused.
#ifdef ZX_PAUSED_ONLY_CHECK
#include "core/paused_only_check.h"
#define ZX_PAUSED_ONLY(call) call
#else
#define ZX_PAUSED_ONLY(call) ((void)0)
#endif

Task* TaskListHeads[kTaskListCount];

namespace {

TaskGameLink GameLink;

Task* TaskPool = nullptr;
Task* FreeTaskHead = nullptr;
// Owner of the task whose exec (or child exec) runs; 0 outside the walks.
CooperativeThread* RunOwner = nullptr;
TaskExecHook ExecHook = nullptr;
// Each pool slot's serial: the count of tasks made so far, taken when the
// slot was last handed out (0: never handed out since the pool was built).
uint32_t SlotSerials[kTaskPoolSize];
uint32_t LastSerial = 0;

// Level 8 becomes list 7 and the others keep their number, so level 7 would land on the top list
// too; CreateTask tests for kTaskLevelChild before it asks.
int32_t ListOfLevel(int32_t level) { return level == kTaskLevelTop ? kTaskTopList : level; }

// Angles wrap; only their low 16 bits count.
Angle AddAngles(Angle a, Angle b) { return static_cast<Angle>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

void* AllocZeroed(uint32_t size) { return AllocMemoryZero(1, size); }

void PushFree(Task* t) {
    t->next = FreeTaskHead;
    if (FreeTaskHead) FreeTaskHead->prev = t;
    t->prev = nullptr;
    t->firstChild = nullptr;
    t->parent = nullptr;
    FreeTaskHead = t;
}

// Unlinks t from its siblings, fixing its parent's or its list's head.
void Unlink(Task* t) {
    // With no prev, t is the first sibling: its parent's firstChild names it, or else one of the
    // list heads. A task doesn't record its list, so all the heads are tried.
    if (t->prev) {
        t->prev->next = t->next;
    } else if (t->parent) {
        t->parent->firstChild = t->next;
    } else {
        for (Task*& head : TaskListHeads)
            if (head == t) head = t->next;
    }
    if (t->next) t->next->prev = t->prev;
}

void FreeWorkBlocks(Task* t) {
    if (t->work) {
        if (GameLink.freeWork != nullptr) GameLink.freeWork(t->work);
        FreeMemory(t->work);
        t->work = nullptr;
    }
    FreeMemory(t->extWork);
    t->extWork = nullptr;
    FreeMemory(t->motionWork);
    t->motionWork = nullptr;
    FreeMemory(t->smallWork);
    t->smallWork = nullptr;
}

bool InPool(const Task* t) {
    if (!TaskPool || t < TaskPool || t >= TaskPool + kTaskPoolSize) return false;
    auto offset = reinterpret_cast<const unsigned char*>(t) - reinterpret_cast<const unsigned char*>(TaskPool);
    return offset % sizeof(Task) == 0;
}

// Runs exec of each task in a sibling chain; the successor is taken first so
// that a task may end itself.
void RunChain(Task* t) {
    while (t) {
        Task* next = t->next;
        // An exec may call RunChildTasks and enter this loop again; putting the outer owner back
        // keeps what the parent creates afterwards under the parent's thread.
        CooperativeThread* outer = RunOwner;
        RunOwner = t->owner;
        ZX_PAUSED_ONLY(PausedOnlyExecBegin(t));
        if (ExecHook != nullptr) {
            ExecHook(t, t->exec);
        } else {
            t->exec(t);
        }
        ZX_PAUSED_ONLY(PausedOnlyExecEnd(t));
        RunOwner = outer;
        t = next;
    }
}

void DisplayOne(Task* t) {
    ZX_PAUSED_ONLY(PausedOnlyDisplayBegin(t));
    t->display(t);
    ZX_PAUSED_ONLY(PausedOnlyDisplayEnd(t));
}

void DestroyListTasks(int32_t lastList) {
    for (int32_t list = 0; list <= lastList; ++list) {
        Task* t = TaskListHeads[list];
        while (t) {
            Task* next = t->next;
            if (t->exec) DestroyTask(t);
            t = next;
        }
    }
}

}  // namespace

// Inside a walk new work belongs to the running task's thread, not to the thread doing the
// walking; outside, or for a task without an owner, it goes to CurrentThread.
CooperativeThread* OwnerOfNewWork() { return RunOwner ? RunOwner : CurrentThread; }

void SetTaskGameLink(const TaskGameLink& link) { GameLink = link; }
void SetTaskExecHook(TaskExecHook hook) { ExecHook = hook; }

void NullFunction() {}
void NullFunction(Task*) {}

void InitTaskSystem() {
    if (GameLink.poolRebuilt != nullptr) GameLink.poolRebuilt();
    TaskPool = static_cast<Task*>(AllocMemory(kTaskPoolSize * sizeof(Task)));
    RunOwner = nullptr;
    for (Task*& head : TaskListHeads) head = nullptr;
    FreeTaskHead = nullptr;
    if (!TaskPool) return;
    std::memset(static_cast<void*>(TaskPool), 0, kTaskPoolSize * sizeof(Task));
    for (int32_t i = 0; i < kTaskPoolSize; ++i) {
        TaskPool[i].next = i + 1 < kTaskPoolSize ? &TaskPool[i + 1] : nullptr;
        TaskPool[i].prev = i > 0 ? &TaskPool[i - 1] : nullptr;
    }
    FreeTaskHead = TaskPool;
    // LastSerial keeps counting across a rebuild, so a serial kept from the old pool doesn't match
    // a new task in the same slot until the count wraps.
    std::memset(SlotSerials, 0, sizeof SlotSerials);
}

Task* CreateTask(uint8_t flags, int32_t level, TaskFunc exec) {
    if (!FreeTaskHead || level < 0 || level > kTaskLevelTop) return nullptr;
    Task* t = FreeTaskHead;
    FreeTaskHead = t->next;
    if (FreeTaskHead) FreeTaskHead->prev = nullptr;
    t->exec = exec ? exec : static_cast<TaskFunc>(NullFunction);

    t->prev = nullptr;
    t->next = nullptr;
    // New tasks go to the head, which a walk under way on that list has already passed. In
    // RunAllTasks, a task on list 2 that creates one at level 5 sees it run in the same pass, but
    // one at level 2 or 1 waits for the next.
    if (level != kTaskLevelChild) {
        Task*& head = TaskListHeads[ListOfLevel(level)];
        t->next = head;
        if (head) head->prev = t;
        head = t;
    }
    t->status = nullptr;
    t->work = nullptr;
    t->motionWork = nullptr;
    t->extWork = nullptr;
    t->smallWork = nullptr;
    t->display = nullptr;
    t->destructor = nullptr;
    t->firstChild = nullptr;
    t->parent = nullptr;
    t->owner = nullptr;
    t->worldEntry = nullptr;

    bool ok = true;
    if (flags & kTaskWork) ok = (t->work = static_cast<TaskWork*>(AllocZeroed(kTaskWorkSize))) != nullptr;
    if (ok && (flags & kTaskExtWork))
        ok = (t->extWork = static_cast<TaskExtWork*>(AllocZeroed(kTaskExtWorkSize))) != nullptr;
    if (ok && (flags & kTaskMotionWork))
        ok = (t->motionWork = static_cast<MotionWork*>(AllocZeroed(kMotionWorkSize))) != nullptr;
    if (ok && (flags & kTaskSmallWork))
        ok = (t->smallWork = static_cast<TaskSmallWork*>(AllocZeroed(kTaskSmallWorkSize))) != nullptr;
    // A half-made task is undone: off its list, its blocks freed, its slot back in the pool.
    if (!ok) {
        if (level != kTaskLevelChild) Unlink(t);
        FreeWorkBlocks(t);
        t->exec = nullptr;
        PushFree(t);
        return nullptr;
    }

    t->owner = OwnerOfNewWork();
    // Zero means a slot never handed out, so the count steps from 0xFFFFFFFF to 1.
    if (++LastSerial == 0) ++LastSerial;
    SlotSerials[t - TaskPool] = LastSerial;
    ZX_PAUSED_ONLY(PausedOnlyTaskMade(t));
    return t;
}

Task* CreateChildTask(uint8_t flags, TaskFunc exec, Task* parent) {
    if (!parent) return nullptr;
    Task* t = CreateTask(flags, kTaskLevelChild, exec);
    if (!t) return nullptr;
    t->next = parent->firstChild;
    if (t->next) t->next->prev = t;
    t->prev = nullptr;
    t->parent = parent;
    parent->firstChild = t;
    if (t->work && parent->work) {
        t->work->rotation = parent->work->rotation;
        t->work->position = parent->work->position;
    }
    // Replaces the owner CreateTask chose: the child belongs to its parent's thread, whoever
    // creates it.
    t->owner = parent->owner;
    return t;
}

Task* CreateTasksFromObjectList(const ChildTaskEntry* list, Task* parent) {
    if (!list || !parent) return nullptr;
    // The parent's placement; only its turn matters to the offsets.
    Matrix placement;
    kvLoadIdentity(&placement);
    if (TaskWork* pw = parent->work) {
        kvTranslate(&placement, pw->position.x, pw->position.y, pw->position.z);
        // The order Z, X, Y matters, as another would place the children elsewhere; a zero angle
        // turns nothing and is skipped.
        if (pw->rotation.z) kvRotateZ(&placement, pw->rotation.z);
        if (pw->rotation.x) kvRotateX(&placement, pw->rotation.x);
        if (pw->rotation.y) kvRotateY(&placement, pw->rotation.y);
    }
    Task* first = nullptr;
    Task* last = nullptr;
    for (const ChildTaskEntry* e = list; e->exec; ++e) {
        Task* t = CreateTask(static_cast<uint8_t>(e->createFlags), kTaskLevelChild, e->exec);
        if (!t) continue;
        t->prev = last;
        t->next = nullptr;
        t->parent = parent;
        if (last) last->next = t;
        else first = t;
        last = t;
        if (TaskWork* tw = t->work) {
            tw->flags = e->taskFlags;
            Vec3 turned{};
            kvTransformVector(&placement, &e->position, &turned);
            TaskWork* pw = parent->work;
            Vec3 base = pw ? pw->position : Vec3{};
            // The offset is turned but not moved by the matrix, so the parent's position is added
            // here. With an unturned parent at x 100, an entry at x 5 lands at 105.
            tw->position = {base.x + turned.x, base.y + turned.y, base.z + turned.z};
            tw->rotation = {AddAngles(pw ? pw->rotation.x : 0, e->rotation[0]),
                            AddAngles(pw ? pw->rotation.y : 0, e->rotation[1]),
                            AddAngles(pw ? pw->rotation.z : 0, e->rotation[2])};
            tw->objectWord = e->objectWord;
        }
    }
    // The new chain is joined on as a whole, which keeps list order; pushing each child to the
    // front would reverse it.
    if (first) {
        last->next = parent->firstChild;
        if (parent->firstChild) parent->firstChild->prev = last;
        parent->firstChild = first;
    }
    return first;
}

int32_t IsTaskLive(Task* t) {
    // Live means reachable from a list head: climb to the root of t's tree,
    // then to the first of the root's siblings, which must head a list.
    if (!InPool(t)) return 0;
    Task* root = t;
    while (root->parent) root = root->parent;
    while (root->prev) root = root->prev;
    // A free slot passes InPool as well, but its prev links lead to FreeTaskHead, which heads no
    // task list, so the result is 0.
    for (Task* head : TaskListHeads)
        if (head == root) return 1;
    return 0;
}

// The serial outlives the task until the slot is handed out again, so a match shows the same
// making, not that the task is still live.
uint32_t TaskSerial(const Task* t) {
    if (!InPool(t)) return 0;
    return SlotSerials[t - TaskPool];
}

uint32_t LastTaskSerial() { return LastSerial; }

// Until its next run the task keeps its links, work and display, so it may still be drawn.
void FreeTask(Task* t) {
    if (IsTaskLive(t)) t->exec = DestroyTask;
}

// The destructor is called first, while the children, work blocks and links are still there. A
// second call does nothing as long as the slot hasn't been reused.
void DestroyTask(Task* t) {
    if (!IsTaskLive(t)) return;
    if (t->destructor) t->destructor(t);
    // With exec cleared, DestroyChildTasks below takes its immediate branch; a task whose exec was
    // DestroyChildTasks would otherwise run its children there instead of destroying them.
    t->exec = nullptr;
    t->display = nullptr;
    t->destructor = nullptr;
    // Must come before Unlink: IsTaskLive climbs from a child through t to a list head, and
    // DestroyTask ignores a child that doesn't get there.
    if (t->firstChild) DestroyChildTasks(t);
    Unlink(t);
    FreeWorkBlocks(t);
    if (t->status != nullptr) {
        if (GameLink.releaseStatus != nullptr) GameLink.releaseStatus(t->status);
        t->status = nullptr;
    }
    PushFree(t);
}

void DestroyChildTasks(Task* t) {
    if (!t) return;
    if (t->exec == DestroyChildTasks) {
        // As an exec: wait for the children to end, then end too.
        RunChildTasks(t);
        // The last child's end only changes the exec, so the task itself goes at its next run.
        if (!t->firstChild) t->exec = DestroyTask;
        return;
    }
    while (Task* child = t->firstChild) {
        DestroyTask(child);
        if (t->firstChild == child) break;  // not reachable from a list: leave it
    }
}

void DestroyTasksExceptTop() { DestroyListTasks(kTaskOrdinaryLists - 1); }
void DestroyAllTasks() { DestroyListTasks(kTaskTopList); }

void deleteThreadTask(CooperativeThread* thread) {
    // Tasks found through the lists are live; their children end with them.
    for (Task* head : TaskListHeads)
        for (Task* t = head; t; t = t->next)
            if (t->exec && t->owner == thread) t->exec = DestroyTask;
}

void RunTaskList(int32_t level) {
    if (level < 0 || level > kTaskLevelTop) return;
    RunChain(TaskListHeads[ListOfLevel(level)]);
}

void RunAllTasks() {
    RunTaskList(kTaskLevelTop);
    for (int32_t list = 0; list < kTaskOrdinaryLists; ++list) RunTaskList(list);
}

// The list walks don't descend, so a parent's exec has to call this for its children to run;
// otherwise they are drawn but stay idle.
void RunChildTasks(Task* parent) {
    if (parent) RunChain(parent->firstChild);
}

void DisplayTask(Task* t) {
    if (t != nullptr && t->display != nullptr) DisplayOne(t);
}

void DisplayChildTasks(Task* parent) {
    if (!parent) return;
    for (Task* t = parent->firstChild; t;) {
        Task* next = t->next;
        if (t->display) DisplayOne(t);
        // Children are drawn after their parent, and also when it has no display of its own.
        if (t->firstChild) DisplayChildTasks(t);
        t = next;
    }
}

void DisplayTaskList(int32_t level) {
    if (level < 0 || level > kTaskLevelTop) return;
    for (Task* t = TaskListHeads[ListOfLevel(level)]; t;) {
        Task* next = t->next;
        if (t->display) DisplayOne(t);
        if (t->firstChild) DisplayChildTasks(t);
        t = next;
    }
}

void DisplayAllTasks() {
    ResetMaterial();
    DisplayTaskList(kTaskLevelTop);
    for (int32_t list = 0; list < kTaskOrdinaryLists; ++list) DisplayTaskList(list);
}

// Zeroed like the blocks CreateTask makes. Once hung on a task, the block is freed with it by
// FreeWorkBlocks.
TaskWork* AllocTaskWork() { return static_cast<TaskWork*>(AllocZeroed(kTaskWorkSize)); }
TaskExtWork* AllocTaskExtWork() { return static_cast<TaskExtWork*>(AllocZeroed(kTaskExtWorkSize)); }

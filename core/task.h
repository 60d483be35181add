#pragma once
// Task system. Everything that acts or draws in the game is a task: a pool
// record with exec, display and destructor functions, up to four work blocks
// and a place in one of eight task lists or under a parent task. Deleting a
// task only marks it; it dies at its next run.
#include <cstdint>

#include "core/work.h"

struct CooperativeThread;
struct GardenWorldEntry;
struct SetStatusEntry;
struct Task;

using TaskFunc = void (*)(Task*);

struct Task {
    Task* next;                 // next sibling (same list or same parent)
    Task* prev;
    Task* parent;               // 0 for a top-level task
    Task* firstChild;
    TaskFunc exec;              // never 0 for a live task
    TaskFunc display;           // 0 = none
    TaskFunc destructor;        // 0 = none
    SetStatusEntry* status;     // the placement record that spawned the task
    TaskWork* work;
    MotionWork* motionWork;     // per-kind users hang their own record here (EnemyWork)
    TaskExtWork* extWork;
    TaskSmallWork* smallWork;
    CooperativeThread* owner;   // the thread on whose behalf the task was created
    GardenWorldEntry* worldEntry; // garden tasks: their entry in the garden's world registry
};

// Static child lists of the stages, ended by an entry whose exec is 0.
struct ChildTaskEntry {
    TaskFunc exec;
    uint16_t createFlags;
    uint16_t taskFlags;         // stored in the child's TaskWork flags
    int32_t rotation[3];        // added to the parent's rotation
    Vec3 position;              // turned by the parent's rotation, added to its position
    uint32_t objectWord;
};

// Work blocks requested through CreateTask's flags.
constexpr uint8_t kTaskMotionWork = 0x01;
constexpr uint8_t kTaskWork = 0x02;
constexpr uint8_t kTaskExtWork = 0x04;
constexpr uint8_t kTaskSmallWork = 0x08;

constexpr int32_t kTaskPoolSize = 4096;
constexpr int32_t kTaskListCount = 8;
// Lists 0..6 take the tasks of levels 0..6 and run in that order.
constexpr int32_t kTaskOrdinaryLists = 7;
// List 7 holds the top-level tasks: it runs first and survives
// DestroyTasksExceptTop.
constexpr int32_t kTaskTopList = 7;
// Level 7 puts a task in no list (its creator links it as a child); level 8
// goes to the top list.
constexpr int32_t kTaskLevelChild = 7;
constexpr int32_t kTaskLevelTop = 8;

// The newest task of each list; 0 = empty.
// Exported for tests.
extern Task* TaskListHeads[kTaskListCount];

// What the task system does to game state as tasks and the pool go. The
// game fills it in at start-up (InstallTaskGameLink, core/flow/startup.cpp);
// a hook left null does nothing.
struct TaskGameLink {
    void (*freeWork)(TaskWork* work) = nullptr;           // before a task's work block is freed
    void (*releaseStatus)(SetStatusEntry* status) = nullptr; // a destroyed task's placement status
    void (*poolRebuilt)() = nullptr;                      // InitTaskSystem: tables that name tasks
};
void SetTaskGameLink(const TaskGameLink& link);

void InitTaskSystem();
Task* CreateTask(uint8_t flags, int32_t level, TaskFunc exec);
Task* CreateChildTask(uint8_t flags, TaskFunc exec, Task* parent);
// Creates the children of a static list in front of parent's children, in
// list order, placed relative to the parent; returns the first or 0.
Task* CreateTasksFromObjectList(const ChildTaskEntry* list, Task* parent);
void FreeTask(Task* t);
void DestroyTask(Task* t);
void DestroyChildTasks(Task* t);
void DestroyTasksExceptTop();
void DestroyAllTasks();
void deleteThreadTask(CooperativeThread* thread);
int32_t IsTaskLive(Task* t);

// A profiler's way into the task walks: when set, each exec (children's
// too) is run by the hook, which must call exec(t) once. Null by default:
// the walks call exec themselves.
using TaskExecHook = void (*)(Task* t, TaskFunc exec);
void SetTaskExecHook(TaskExecHook hook);

void RunTaskList(int32_t level);
void RunAllTasks();
void RunChildTasks(Task* parent);
void DisplayTaskList(int32_t level);
void DisplayAllTasks();
void DisplayChildTasks(Task* parent);

TaskWork* AllocTaskWork();
TaskExtWork* AllocTaskExtWork();

// The shared empty function: default exec, display and destructor of a task
// and the no-op callback wherever one is required.
void NullFunction();
void NullFunction(Task*);

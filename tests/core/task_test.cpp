/*
 * Runs the task system against a freshly initialised game heap and thread list, and checks the
 * order in which tasks run, display and die. Helper-made tasks carry a name in their small work,
 * and their exec, display and destructor callbacks append it to one shared log. A test builds a
 * small tree or list, makes a pass, and compares the log with the expected sequence. Other tests
 * look at the pool, the heap and the links directly, to see that records and work blocks come
 * back. Tasks made on behalf of threads and the exec hook are covered near the end.
 */
#include "core/task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/heap.h"
#include "core/thread.h"
#include "enemies/base/enemy_work.h"
#include "events/player_control.h"
#include "objects/set_status.h"
#include "player/collision/collision_info.h"
#include "tests/core/game_heap_probe.h"

namespace {

// Callbacks append here from wherever they run, including destructors called outside a pass, so a
// test that calls a destroy function directly clears it first.
std::vector<std::string> Log;

// Each task logs the name kept in its small work.
struct NameWork {
    const char* name;
};
// A task without small work reads as "?", which keeps the failure messages usable for it.
const char* NameOf(Task* t) { return t->smallWork ? t->smallWork->As<NameWork>()->name : "?"; }
void LogExec(Task* t) { Log.emplace_back(NameOf(t)); }
void LogDisplay(Task* t) { Log.push_back(std::string("d:") + NameOf(t)); }
void LogDestructor(Task* t) { Log.push_back(std::string("x:") + NameOf(t)); }

// Stores the name pointer without copying the text, so the string must outlive the task's last log
// entry. The destructor is set even when exec is replaced, so a death still shows as "x:name".
// Returns null when creation fails.
Task* Named(int32_t level, const char* name, TaskFunc exec = LogExec) {
    Task* t = CreateTask(kTaskSmallWork, level, exec);
    if (t) {
        t->smallWork->As<NameWork>()->name = name;
        t->destructor = LogDestructor;
    }
    return t;
}

Task* NamedChild(Task* parent, const char* name, TaskFunc exec = LogExec) {
    Task* t = CreateChildTask(kTaskSmallWork, exec, parent);
    if (t) {
        t->smallWork->As<NameWork>()->name = name;
        t->destructor = LogDestructor;
    }
    return t;
}

// The pass over the level lists does not run children by itself; a parent's exec has to call
// RunChildTasks, and where it does so decides whether children come before or after it.
void RunChildrenAfterSelf(Task* t) {
    LogExec(t);
    RunChildTasks(t);
}

using Names = std::vector<std::string>;

class TaskTest : public ::testing::Test {
protected:
    // The heap must come first because the task pool is allocated from it. Starting empty also
    // puts the pool at the front with one free block behind it, which the heap tests rely on.
    void SetUp() override {
        InitGameHeap();
        ResetThreadList();
        InitTaskSystem();
        Log.clear();
    }
    // Clearing the hook here keeps it from leaking into the next test when an assertion ends a
    // test early.
    void TearDown() override {
        SetTaskExecHook(nullptr);
        KillAllThreads();
        InitGameHeap();
        ResetThreadList();
    }
    // Clears first, so the result holds the entries of this single pass and nothing from setup or
    // earlier destroys.
    static Names Run() {
        Log.clear();
        RunAllTasks();
        return Log;
    }
};

TEST_F(TaskTest, PoolRunsOutAt4096AndReusesTheLastFreedRecordFirst) {
    std::vector<Task*> tasks;
    // i % 7 spreads the tasks over levels 0 to 6, showing that the lists share one pool and have
    // no quota each.
    for (int i = 0; i < kTaskPoolSize; ++i) {
        Task* t = CreateTask(0, i % 7, nullptr);
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->exec, static_cast<TaskFunc>(NullFunction));
        tasks.push_back(t);
    }
    EXPECT_EQ(CreateTask(0, 0, nullptr), nullptr);
    // Record 1234 was on level 2 (1234 % 7) and is now the one free record, so the next creation
    // must return it, even for level 3.
    DestroyTask(tasks[1234]);
    EXPECT_EQ(CreateTask(0, 3, nullptr), tasks[1234]);
    EXPECT_EQ(CreateTask(0, 3, nullptr), nullptr);
}

TEST_F(TaskTest, LevelsOutsideZeroToEightAreRefused) {
    EXPECT_EQ(CreateTask(0, -1, nullptr), nullptr);
    EXPECT_EQ(CreateTask(0, 9, nullptr), nullptr);
    Task* loose = CreateTask(0, kTaskLevelChild, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(IsTaskLive(loose), 0);  // level 7 is in no list until linked
    for (Task* head : TaskListHeads) EXPECT_EQ(head, nullptr);
}

TEST_F(TaskTest, WorkBlocksComeZeroedInTheirOrder) {
    Task* t = CreateTask(kTaskWork | kTaskExtWork | kTaskMotionWork | kTaskSmallWork, 1, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->work && t->extWork && t->motionWork && t->smallWork);
    // Allocated TaskWork, ext, motion, small, one after another in a fresh heap.
    auto addr = [](void* p) { return reinterpret_cast<uintptr_t>(p); };
    EXPECT_LT(addr(t->work), addr(t->extWork));
    EXPECT_LT(addr(t->extWork), addr(t->motionWork));
    EXPECT_LT(addr(t->motionWork), addr(t->smallWork));
    // Compares raw bytes, so padding has to be zero too.
    auto zero = [](const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            if (b[i]) return false;
        return true;
    };
    EXPECT_TRUE(zero(t->work, sizeof(TaskWork)));
    EXPECT_TRUE(zero(t->extWork, sizeof(TaskExtWork)));
    EXPECT_TRUE(zero(t->motionWork, sizeof(MotionWork)));
    EXPECT_TRUE(zero(t->smallWork, sizeof(TaskSmallWork)));
    // This task is created outside any cooperative thread, so the list head stands as its owner.
    EXPECT_EQ(t->owner, &ThreadListHead);
}

TEST_F(TaskTest, FailedWorkAllocationReleasesTheTaskAndItsBlocks) {
    // The pool sits at the heap's front; fill the rest but for room for
    // exactly one TaskWork and one TaskExtWork.
    uint32_t pool = HeapBlockBytes(kTaskPoolSize * sizeof(Task));
    uint32_t room = HeapBlockBytes(kTaskWorkSize) + HeapBlockBytes(kTaskExtWorkSize);
    ASSERT_NE(AllocMemory(LargestRequestIn(kGameHeapSize - pool - room)), nullptr);
    // Creating and destroying a task reveals which record comes next, because the last freed
    // record is reused first.
    Task* probe = CreateTask(0, 2, nullptr);  // the record every creation below takes
    DestroyTask(probe);

    // TaskWork and TaskExtWork use up the room, so the motion work is the request that fails. Both
    // earlier blocks and the record must then be given back, or the creation below could not
    // succeed.
    Task* first = CreateTask(kTaskWork | kTaskExtWork | kTaskMotionWork, 2, nullptr);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(TaskListHeads[2], nullptr);
    Task* t = CreateTask(kTaskWork | kTaskExtWork, 2, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, probe);
    // Not even one byte fits, which proves the room was exactly two blocks.
    EXPECT_EQ(AllocMemory(1), nullptr);
    DestroyTask(t);
    // One request spanning both blocks succeeds only if they were freed and merged again.
    EXPECT_NE(AllocMemory(LargestRequestIn(HeapBlockBytes(kTaskWorkSize) + HeapBlockBytes(kTaskExtWorkSize))), nullptr);
}

TEST_F(TaskTest, ListsRunNewestFirstWithListSevenBeforeTheOthers) {
    Named(3, "a3");
    Named(0, "b0");
    Named(kTaskLevelTop, "c8");
    Named(3, "d3");
    Named(6, "e6");
    Named(kTaskLevelTop, "f8");
    // The top-level tasks lead although they were created third and last; then levels follow in
    // ascending order, with d3 before the older a3.
    EXPECT_EQ(Run(), (Names{"f8", "c8", "b0", "d3", "a3", "e6"}));
    Log.clear();
    DisplayAllTasks();
    EXPECT_TRUE(Log.empty());  // no display functions set

    Log.clear();
    DestroyTasksExceptTop();
    EXPECT_EQ(Log, (Names{"x:b0", "x:d3", "x:a3", "x:e6"}));
    EXPECT_EQ(Run(), (Names{"f8", "c8"}));
    Log.clear();
    DestroyAllTasks();
    EXPECT_EQ(Log, (Names{"x:f8", "x:c8"}));
    EXPECT_TRUE(Run().empty());
}

TEST_F(TaskTest, ChildrenRunAndDisplayNewestFirstDepthFirst) {
    Task* p = Named(2, "p", RunChildrenAfterSelf);
    Task* c1 = NamedChild(p, "c1", RunChildrenAfterSelf);
    NamedChild(p, "c2");
    NamedChild(c1, "g1");
    Named(2, "q");
    EXPECT_EQ(Run(), (Names{"q", "p", "c2", "c1", "g1"}));
    // p->firstChild is c2, the newest child, and the head of list 2 is q, so the five pointers
    // cover all five tasks.
    for (Task* t : {p, c1, p->firstChild, c1->firstChild, TaskListHeads[2]}) t->display = LogDisplay;
    Log.clear();
    DisplayAllTasks();
    // LogDisplay never touches children, yet they appear: unlike the exec pass, DisplayAllTasks
    // descends into them itself.
    EXPECT_EQ(Log, (Names{"d:q", "d:p", "d:c2", "d:c1", "d:g1"}));
}

TEST_F(TaskTest, ChildStartsAtItsParentsPlace) {
    Task* p = CreateTask(kTaskWork, 3, nullptr);
    p->work->position = {10.0f, 0.0f, 5.0f};
    p->work->rotation.y = 0x4000;
    // Null differs from the owner a new task would get here, so finding it in the child proves
    // inheritance.
    p->owner = nullptr;
    Task* c = CreateChildTask(kTaskWork, nullptr, p);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parent, p);
    EXPECT_EQ(p->firstChild, c);
    EXPECT_EQ(c->work->position.x, 10.0f);
    EXPECT_EQ(c->work->position.z, 5.0f);
    EXPECT_EQ(c->work->rotation.y, 0x4000);
    EXPECT_EQ(c->owner, nullptr);  // the parent's owner, not the current thread
    EXPECT_EQ(IsTaskLive(c), 1);
    EXPECT_EQ(CreateChildTask(0, nullptr, nullptr), nullptr);
}

int DestructorCalls = 0;
Task* Target = nullptr;
void CountDestructor(Task* t) {
    ++DestructorCalls;
    LogDestructor(t);
}
void FreeTarget(Task* t) {
    LogExec(t);
    // FreeTask does not destroy on the spot. It leaves the target in its list, to be destroyed
    // when its turn to run comes, which makes it usable in the middle of a pass.
    FreeTask(Target);
}

TEST_F(TaskTest, TaskFreedDuringTheWalkDiesAtItsNextRunOnce) {
    // List 3 runs newest first: "late" runs after the marker, "early" before it.
    Task* late = Named(3, "late");
    Task* marker = Named(3, "marker", FreeTarget);
    Task* early = Named(3, "early");
    late->destructor = CountDestructor;
    early->destructor = CountDestructor;
    DestructorCalls = 0;

    Target = late;  // still ahead in this pass
    // "late" is freed before its turn, so its destructor runs in its place and its own exec never
    // logs.
    EXPECT_EQ(Run(), (Names{"early", "marker", "x:late"}));
    EXPECT_EQ(DestructorCalls, 1);
    EXPECT_EQ(IsTaskLive(late), 0);

    Target = early;  // already run in this pass
    marker->exec = FreeTarget;
    // "early" had its turn before the marker freed it, so it survives this pass and dies at the
    // start of the next.
    EXPECT_EQ(Run(), (Names{"early", "marker"}));
    EXPECT_EQ(DestructorCalls, 1);
    marker->exec = LogExec;
    EXPECT_EQ(Run(), (Names{"x:early", "marker"}));
    EXPECT_EQ(DestructorCalls, 2);
    EXPECT_EQ(Run(), (Names{"marker"}));
    EXPECT_EQ(DestructorCalls, 2);
}

TEST_F(TaskTest, DestroyingAParentTakesItsSubtreeParentFirst) {
    SetStatusEntry status{};
    // The alive flag must be cleared by the destroy while the unrelated 0x0010 bit stays.
    status.flags = kSetStatusAlive | 0x0010;
    Task* p = Named(4, "p", RunChildrenAfterSelf);
    p->status = &status;
    status.task = p;
    Task* c = NamedChild(p, "c", RunChildrenAfterSelf);
    NamedChild(c, "g");
    NamedChild(p, "d");
    Task* other = Named(4, "other");
    Log.clear();
    DestroyTask(p);
    // After the parent come its children newest first, each followed by its own subtree: d, then c
    // with g.
    EXPECT_EQ(Log, (Names{"x:p", "x:d", "x:c", "x:g"}));
    EXPECT_EQ(status.task, nullptr);
    EXPECT_EQ(status.flags, 0x0010);
    EXPECT_EQ(TaskListHeads[4], other);
    EXPECT_EQ(other->prev, nullptr);
    EXPECT_EQ(Run(), (Names{"other"}));
}

TEST_F(TaskTest, NotLiveTasksAreLeftAlone) {
    Task* t = Named(1, "t");
    DestroyTask(t);
    Log.clear();
    DestroyTask(t);   // now a free record
    FreeTask(t);
    DestroyTask(nullptr);
    FreeTask(nullptr);
    // A zeroed record outside the pool counts as not live, so destroying it does nothing.
    Task onStack{};
    DestroyTask(&onStack);
    EXPECT_EQ(IsTaskLive(&onStack), 0);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(t->exec, nullptr);
}

TEST_F(TaskTest, ParentWithDestroyChildTasksAsExecWaitsForItsChildren) {
    // As an exec, DestroyChildTasks runs the children and keeps the parent waiting. The pass in
    // which the last child dies switches the exec to DestroyTask, so the parent itself goes one
    // pass later.
    Task* p = Named(5, "p", DestroyChildTasks);
    Task* c = NamedChild(p, "c");
    EXPECT_EQ(Run(), (Names{"c"}));
    EXPECT_EQ(p->exec, DestroyChildTasks);
    FreeTask(c);
    EXPECT_EQ(Run(), (Names{"x:c"}));
    EXPECT_EQ(p->exec, DestroyTask);
    EXPECT_EQ(Run(), (Names{"x:p"}));
    EXPECT_EQ(TaskListHeads[5], nullptr);
}

TEST_F(TaskTest, WorkBlocksAndPlacementGoBackToTheHeap) {
    // Taken beforehand so that the final comparison counts only frees refused during this test,
    // such as a block given back twice.
    uint32_t refusedBefore = GameHeapRejectedFrees();
    for (int i = 0; i < 64; ++i) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork | kTaskSmallWork, i % 7, nullptr);
        ASSERT_NE(t, nullptr);
        // An enemy hangs its own record where the motion work goes.
        t->motionWork = HangRecord(static_cast<EnemyWork*>(AllocMemoryZero(1, sizeof(EnemyWork))));
        // The collision and player control blocks hang from TaskWork, so destroying the task has
        // to release them as well as its own work blocks.
        t->work->collision = static_cast<CollisionInfo*>(AllocMemoryZero(1, sizeof(CollisionInfo)));
        AllocPlayerControlWork(t->work);
    }
    DestroyAllTasks();
    // Only the pool is left: the rest of the heap is one block again.
    uint32_t pool = HeapBlockBytes(kTaskPoolSize * sizeof(Task));
    EXPECT_NE(AllocMemory(LargestRequestIn(kGameHeapSize - pool)), nullptr);
    EXPECT_EQ(GameHeapRejectedFrees(), refusedBefore);
}

// Tasks made on a thread's behalf, also by tasks that thread made.
void SpawnGrandchildTask(Task* t) {
    LogExec(t);
    // Empty extWork marks the first run. Filling it stops later runs from making more tasks, and
    // the block goes back with the task.
    if (!t->extWork) {
        t->extWork = static_cast<TaskExtWork*>(AllocMemoryZero(1, sizeof(TaskExtWork)));
        Named(3, "made-by-task");
    }
}

void ThreadMakingTasks(void* name) {
    Named(2, static_cast<const char*>(name), SpawnGrandchildTask);
    // Never returns, so the thread stays alive and its tasks keep an existing owner until it is
    // deleted.
    for (;;) ThreadYield();
}

TEST_F(TaskTest, DeleteThreadTaskMarksOnlyThatThreadsTasks) {
    char mine[] = "mine", theirs[] = "theirs";
    CooperativeThread* a = CreateThreadTask(ThreadMakingTasks, mine, 0);
    CreateThreadTask(ThreadMakingTasks, theirs, 0);
    // Lets both new threads run up to their first yield, by which time each has made its task.
    ThreadYield();
    Task* fromMain = Named(3, "main");
    Run();  // the tasks' first runs create one task each

    // Tasks are only marked, by setting exec to DestroyTask, and stay linked until the next pass.
    // The two expected marks are "mine" and the task it made: that one was created during a pass
    // started from here, yet it belongs to thread a.
    deleteThreadTask(a);
    int marked = 0;
    for (Task* head : TaskListHeads)
        for (Task* t = head; t; t = t->next) {
            bool ofA = t->owner == a;
            EXPECT_EQ(t->exec == DestroyTask, ofA) << NameOf(t);
            marked += ofA;
        }
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(fromMain->owner, &ThreadListHead);
    Names next = Run();
    // Entries are counted rather than compared in sequence, so the test does not depend on the
    // order in which the two threads' tasks were created.
    EXPECT_EQ(std::count(next.begin(), next.end(), "x:mine"), 1);
    EXPECT_EQ(std::count(next.begin(), next.end(), "x:made-by-task"), 1);
    EXPECT_EQ(std::count(next.begin(), next.end(), "theirs"), 1);
}

TEST_F(TaskTest, ObjectListChildrenArePlacedAroundTheTurnedParent) {
    Task* p = CreateTask(kTaskWork, 3, nullptr);
    p->work->position = {100.0f, 20.0f, -50.0f};
    p->work->rotation = {0, 0x4000, 0};
    // A child that exists beforehand shows that the list's children go in front of it, in list
    // order, with the links mended on both sides.
    Task* older = CreateChildTask(0, nullptr, p);
    // An entry with a null function ends the list. The second entry asks for no work block, so it
    // is linked without being placed.
    static const ChildTaskEntry list[] = {
        {LogExec, kTaskWork, 0x0100, {0, 0x100, 0}, {0.0f, 0.0f, 10.0f}, 7},
        {LogExec, 0, 0, {0, 0, 0}, {0.0f, 0.0f, 0.0f}, 0},
        {nullptr, 0, 0, {0, 0, 0}, {0.0f, 0.0f, 0.0f}, 0},
    };
    Task* first = CreateTasksFromObjectList(list, p);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(p->firstChild, first);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->next, older);
    EXPECT_EQ(older->prev, first->next);
    TaskWork* w = first->work;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->flags, 0x0100);
    EXPECT_EQ(w->objectWord, 7u);
    // Angles add up: the parent's 0x4000 plus the entry's 0x100.
    EXPECT_EQ(w->rotation.y, 0x4100);
    // A quarter turn about y takes the child's +z offset onto the parent's +x.
    EXPECT_NEAR(w->position.x, 110.0f, 1e-3f);
    EXPECT_NEAR(w->position.y, 20.0f, 1e-3f);
    EXPECT_NEAR(w->position.z, -50.0f, 1e-3f);
    EXPECT_EQ(IsTaskLive(first->next), 1);
}

}  // namespace

namespace {

// A profiler's hook: logs entering and leaving each exec it runs, with the
// depth of the nesting, and runs it.
int HookDepth = 0;
// The depth is written on entry only. With p at depth 0, its child enters while p's exec is still
// running and logs ">1c".
void LoggingExecHook(Task* t, TaskFunc exec) {
    const std::string name = NameOf(t); // the exec may end the task
    Log.push_back(">" + std::to_string(HookDepth) + name);
    ++HookDepth;
    exec(t);
    --HookDepth;
    Log.push_back("<" + name);
}

// Changes exec while the hook is still inside the old one; the new function takes effect from the
// next pass.
void TurnIntoLogExec(Task* t) {
    LogExec(t);
    t->exec = LogExec;
}

} // namespace

TEST_F(TaskTest, ExecHookRunsEveryExecOnceAroundItsChildren) {
    Task* p = Named(2, "p", RunChildrenAfterSelf);
    NamedChild(p, "c");
    Named(kTaskLevelTop, "top", TurnIntoLogExec);
    Task* gone = Named(4, "gone", DestroyTask);
    ASSERT_NE(gone, nullptr);
    SetTaskExecHook(LoggingExecHook);
    // The child's exec runs inside its parent's; a task that changes its
    // exec or ends itself is run by the hook like any other.
    EXPECT_EQ(Run(), (Names{">0top", "top", "<top", ">0p", "p", ">1c", "c", "<c", "<p", ">0gone", "x:gone", "<gone"}));
    EXPECT_EQ(HookDepth, 0);
    Log.clear();
    SetTaskExecHook(nullptr);
    // Without a hook the pass calls execs directly. "top" now runs LogExec, and "gone" is missing
    // because its exec destroyed it in the first pass.
    EXPECT_EQ(Run(), (Names{"top", "p", "c"}));
}

/*
 * Checks cooperative threads by having their bodies append names to one shared log and comparing
 * it with the expected order. A test creates threads from the main flow, then calls Pass, whose
 * single yield hands out the turns and returns once the walk is back at the list head. Thread
 * blocks live in the game heap, so the fixture rebuilds heap and thread list around each test, and
 * several tests end by checking that the whole heap is free again.
 */
#include "core/thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/flow/game_mode.h"
#include "core/heap.h"
#include "tests/core/game_heap_probe.h"

namespace {

// Written from the main flow and from thread stacks alike. No lock is needed, because control
// changes hands only inside the thread calls.
std::vector<std::string> Log;

void Note(const char* what) { Log.emplace_back(what); }

// Logs its name once per pass, for ever.
void LoopThread(void* name) {
    for (;;) {
        Note(static_cast<const char*>(name));
        // Without this yield the pass would never come back to the main flow. The next turn
        // resumes here and goes round the loop once.
        ThreadYield();
    }
}

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        // Follows the heap rebuild, which discards the blocks the old list links still point at.
        ResetThreadList();
        Log.clear();
    }
    void TearDown() override {
        // Ends the threads while their blocks still exist, so exit functions left set run here;
        // the rebuild alone would skip them.
        KillAllThreads();
        InitGameHeap();
        ResetThreadList();
    }
    static std::vector<std::string> Pass() {
        // Drops whatever was logged before, so the result holds this pass alone.
        Log.clear();
        ThreadYield();
        return Log;
    }
    using Names = std::vector<std::string>;
};

TEST_F(ThreadTest, NoThreadsYieldReturnsAtOnce) {
    EXPECT_TRUE(Pass().empty());
    // The list head doubles as the main flow's own record, so it is current whenever no thread
    // runs.
    EXPECT_EQ(CurrentThread, &ThreadListHead);
}

TEST_F(ThreadTest, PassWalksTheTreeDepthFirst) {
    char a[] = "A", a1[] = "A1", a2[] = "A2", b[] = "B", c[] = "C", b1[] = "B1";
    // Size 0 asks for the default block of kDefaultThreadBlockSize bytes.
    CooperativeThread* ta = CreateThreadTask(LoopThread, a, 0);
    CooperativeThread* tb = CreateThreadTask(LoopThread, b, 0);
    CreateThreadTask(LoopThread, c, 0);
    ASSERT_NE(CreateChildThread(ta, LoopThread, a1, 0), nullptr);
    ASSERT_NE(CreateChildThread(ta, LoopThread, a2, 0), nullptr);
    EXPECT_EQ(Pass(), (Names{"A", "A1", "A2", "B", "C"}));
    EXPECT_EQ(Pass(), (Names{"A", "A1", "A2", "B", "C"}));
    // A last child continues with its parent's sibling, not its first child again.
    CreateChildThread(tb, LoopThread, b1, 0);
    // B1 runs straight after its parent B, although C was created earlier.
    EXPECT_EQ(Pass(), (Names{"A", "A1", "A2", "B", "B1", "C"}));
    EXPECT_EQ(CurrentThread, &ThreadListHead);
}

// Only the first turn creates the thread; later turns resume inside the loop, so B is logged once
// per pass and "late" exists once.
void SpawnOnce(void*) {
    static char late[] = "late";
    Note("B");
    CreateThreadTask(LoopThread, late, 0);
    for (;;) {
        ThreadYield();
        Note("B");
    }
}

TEST_F(ThreadTest, ThreadCreatedDuringThePassRunsAfterTheLast) {
    char a[] = "A", c[] = "C";
    CreateThreadTask(LoopThread, a, 0);
    CreateThreadTask(SpawnOnce, nullptr, 0);
    CreateThreadTask(LoopThread, c, 0);
    // "late" is linked behind C before the walk gets there, so it still has its first turn in this
    // pass.
    EXPECT_EQ(Pass(), (Names{"A", "B", "C", "late"}));
    EXPECT_EQ(Pass(), (Names{"A", "B", "C", "late"}));
}

// The counter lives on the thread's own stack and so survives between passes: the second turn logs
// after0, then step1 with i at 1.
void CountThreeTimes(void*) {
    for (int i = 0; i < 3; ++i) {
        Log.push_back("step" + std::to_string(i));
        ThreadYield();
        Log.push_back("after" + std::to_string(i));
    }
}

TEST_F(ThreadTest, YieldInsideALoopContinuesThereAndReturnEndsTheThread) {
    char b[] = "B";
    CreateThreadTask(CountThreeTimes, nullptr, 0);
    CreateThreadTask(LoopThread, b, 0);
    EXPECT_EQ(Pass(), (Names{"step0", "B"}));
    EXPECT_EQ(Pass(), (Names{"after0", "step1", "B"}));
    EXPECT_EQ(Pass(), (Names{"after1", "step2", "B"}));
    // The function returns: the thread goes and the next one runs in the same pass.
    EXPECT_EQ(Pass(), (Names{"after2", "B"}));
    // The list is circular: the head leads to B, the one thread left, and B leads back to the
    // head.
    EXPECT_EQ(ThreadListHead.next->next, &ThreadListHead);
    KillAllThreads();
    EXPECT_TRUE(WholeGameHeapFree());
}

void ReturnAtOnce(void*) { Note("done"); }

TEST_F(ThreadTest, FinishedThreadsGiveTheirBlocksBack) {
    // More threads over time than the heap could hold at once.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) ASSERT_NE(CreateThreadTask(ReturnAtOnce, nullptr, 0), nullptr);
        // Each thread logs once and returns in its first turn, so a count above 20 would mean one
        // from an earlier round had survived.
        EXPECT_EQ(Pass().size(), 20u);
    }
    EXPECT_EQ(ThreadListHead.next, &ThreadListHead);
    EXPECT_TRUE(WholeGameHeapFree());
}

void ExitA() { Note("exitA"); }
void ExitA1() { Note("exitA1"); }
void ExitA2() { Note("exitA2"); }

TEST_F(ThreadTest, KillingASubtreeRunsEachExitFunctionOnceChildrenFirst) {
    char a[] = "A", a1[] = "A1", a2[] = "A2", b[] = "B";
    CooperativeThread* ta = CreateThreadTask(LoopThread, a, 0);
    CooperativeThread* ta1 = CreateChildThread(ta, LoopThread, a1, 0);
    CooperativeThread* ta2 = CreateChildThread(ta, LoopThread, a2, 0);
    CreateThreadTask(LoopThread, b, 0);
    SetThreadExitFunc(ta, ExitA);
    SetThreadExitFunc(ta1, ExitA1);
    SetThreadExitFunc(ta2, ExitA2);
    Pass();
    Log.clear();
    KillThread(ta);
    // KillThread leaves the block of the thread it was given to the caller; the children's blocks
    // need no such call.
    FreeMemory(ta);
    EXPECT_EQ(Log, (Names{"exitA1", "exitA2", "exitA"}));
    EXPECT_EQ(Pass(), (Names{"B"}));
    KillAllThreads();
    EXPECT_TRUE(WholeGameHeapFree());
}

// Its children end, each exit function once, and their blocks are freed;
// the parent and the other threads go on.
TEST_F(ThreadTest, KillingAThreadsChildrenLeavesItRunning) {
    char a[] = "A", a1[] = "A1", a2[] = "A2", b[] = "B";
    CooperativeThread* ta = CreateThreadTask(LoopThread, a, 0);
    CooperativeThread* ta1 = CreateChildThread(ta, LoopThread, a1, 0);
    CooperativeThread* ta2 = CreateChildThread(ta1, LoopThread, a2, 0);
    CreateThreadTask(LoopThread, b, 0);
    SetThreadExitFunc(ta, ExitA);
    SetThreadExitFunc(ta1, ExitA1);
    SetThreadExitFunc(ta2, ExitA2);
    Pass();
    Log.clear();
    KillChildThreads(ta);
    // A2 is a child of A1 here, not a sibling, so the deepest thread's exit function comes first.
    EXPECT_EQ(Log, (Names{"exitA2", "exitA1"}));
    // A link left behind would lead the next pass into a freed block.
    EXPECT_EQ(ta->firstChild, nullptr);
    EXPECT_EQ(Pass(), (Names{"A", "B"}));
    KillAllThreads();
    EXPECT_TRUE(WholeGameHeapFree());
}

CooperativeThread* Victim = nullptr;

// The kill runs both exit functions at once, yet this thread keeps running on its own stack until
// it yields. That yield does not return, and the pass goes on with B.
void KillParentThenGoOn(void*) {
    Note("child");
    KillThread(Victim);  // the parent, and with it this very thread
    FreeMemory(Victim);
    Note("child after kill");
    ThreadYield();
    Note("never");
}

void ExitChild() { Note("exitChild"); }
void ExitParent() { Note("exitParent"); }

TEST_F(ThreadTest, ThreadKillingItsOwnParentLeavesAtItsNextYield) {
    char p[] = "P", b[] = "B";
    Victim = CreateThreadTask(LoopThread, p, 0);
    CooperativeThread* child = CreateChildThread(Victim, KillParentThenGoOn, nullptr, 0);
    CreateThreadTask(LoopThread, b, 0);
    SetThreadExitFunc(Victim, ExitParent);
    SetThreadExitFunc(child, ExitChild);
    EXPECT_EQ(Pass(), (Names{"P", "child", "exitChild", "exitParent", "child after kill", "B"}));
    EXPECT_EQ(Pass(), (Names{"B"}));
    KillAllThreads();
    EXPECT_TRUE(WholeGameHeapFree());
}

int ExitCalls = 0;
void CountExit() { ++ExitCalls; }

void EndEverything(void*) {
    Note("killer");
    // Does not return when called from a thread: control goes straight to the main flow, so C gets
    // no turn in this pass.
    KillAllThreads();
    Note("never");
}

TEST_F(ThreadTest, KillAllThreadsFromInsideAThreadEndsEveryThread) {
    char a[] = "A", a1[] = "A1", c[] = "C";
    ExitCalls = 0;
    CooperativeThread* ta = CreateThreadTask(LoopThread, a, 0);
    CreateChildThread(ta, LoopThread, a1, 0);
    CooperativeThread* killer = CreateThreadTask(EndEverything, nullptr, 0);
    CreateThreadTask(LoopThread, c, 0);
    // Roots are linked in creation order, so killer->next is C, whose pointer was not kept. That
    // makes four exit calls: A, A1, killer and C.
    for (CooperativeThread* t : {ta, ta->firstChild, killer, killer->next}) SetThreadExitFunc(t, CountExit);
    EXPECT_EQ(Pass(), (Names{"A", "A1", "killer"}));
    EXPECT_EQ(ExitCalls, 4);
    EXPECT_EQ(CurrentThread, &ThreadListHead);
    EXPECT_EQ(ThreadListHead.next, &ThreadListHead);
    EXPECT_TRUE(Pass().empty());
    EXPECT_TRUE(WholeGameHeapFree());
}

unsigned char* FreshLocal = nullptr;

void Restarted(void* tag) {
    // Records where this frame lies, which shows how much of the stack was in use when the
    // function was entered.
    FreshLocal = static_cast<unsigned char*>(__builtin_frame_address(0));
    for (;;) {
        Note(static_cast<const char*>(tag));
        ThreadYield();
    }
}

// Goes some way down its stack before it starts over.
void RestartFromDeep(int depth) {
    // Depths 8 down to 0 make nine such frames, at least 36864 bytes of stack.
    volatile unsigned char frame[4096];
    frame[0] = static_cast<unsigned char>(depth);
    if (depth > 0) {
        RestartFromDeep(depth - 1);
    } else {
        static char fresh[] = "fresh";
        // Null means the running thread. The call does not return, and the argument is static
        // because the frames below are abandoned.
        RestartThread(nullptr, Restarted, fresh);
    }
    // Reading the frame after the recursive call keeps each array alive. The value is at most 8,
    // so reaching this line would log "never".
    Note(frame[0] == 255 ? "" : "never");
}

void RestartsItself(void*) {
    Note("old");
    RestartFromDeep(8);
    Note("never");
}

TEST_F(ThreadTest, RestartOfTheRunningThreadStartsAtOnceOnAnEmptyStack) {
    char b[] = "B";
    CooperativeThread* t = CreateThreadTask(RestartsItself, nullptr, 0);
    CreateThreadTask(LoopThread, b, 0);
    EXPECT_EQ(Pass(), (Names{"old", "fresh", "B"}));
    ASSERT_NE(FreshLocal, nullptr);
    EXPECT_LT(FreshLocal, t->stackTop);
    // The stack grows down from stackTop. Had the old frames been kept, the new one would lie far
    // more than 4096 bytes below it.
    EXPECT_GT(FreshLocal, t->stackTop - 4096);  // the old frames went 32 KB deep
    EXPECT_EQ(Pass(), (Names{"fresh", "B"}));
}

TEST_F(ThreadTest, RestartOfAnotherThreadTakesEffectAtItsTurn) {
    char a[] = "A", again[] = "again";
    CooperativeThread* t = CreateThreadTask(LoopThread, a, 0);
    SetThreadValue(t, 7);
    EXPECT_EQ(Pass(), (Names{"A"}));
    // Nothing runs at this call; the old loop is dropped and Restarted is entered in the next
    // pass. The thread's value, 7, outlives the restart.
    RestartThread(t, Restarted, again);
    EXPECT_EQ(Pass(), (Names{"again"}));
    EXPECT_EQ(GetThreadValue(t), 7u);
}

struct Seen {
    uint32_t value;
    void* data;
    CooperativeThread* self;
};
Seen SeenInside;

void ReadsItsOwnRecord(void*) {
    SetThreadValue(nullptr, 42);
    // Results are stored here for the main flow to check after the pass.
    SeenInside = {GetThreadValue(nullptr), GetThreadData(nullptr), CurrentThread};
    // The user area and a deep stack do not step on each other.
    std::memset(GetThreadData(nullptr), 0xAB, 256);
    // This array grows down from the block's top towards the user area near its start, so an
    // overlap would overwrite the 0xAB bytes.
    volatile unsigned char big[64 * 1024];
    std::memset(const_cast<unsigned char*>(big), 1, sizeof big);
    unsigned char* data = static_cast<unsigned char*>(GetThreadData(nullptr));
    // Damage to either area turns the value into 0, which fails the later check for 42.
    SeenInside.value = (data[0] == 0xAB && data[255] == 0xAB && big[0] == 1) ? SeenInside.value : 0;
}

TEST_F(ThreadTest, ValueAndDataAccessorsActOnTheCurrentThreadForNull) {
    CooperativeThread* t = CreateThreadTask(ReadsItsOwnRecord, nullptr, 0);
    auto* block = reinterpret_cast<unsigned char*>(t);
    EXPECT_EQ(t->stackTop, block + kDefaultThreadBlockSize);
    Pass();
    EXPECT_EQ(SeenInside.self, t);
    EXPECT_EQ(SeenInside.value, 42u);
    // The block starts with the thread record, the user area follows directly, and the stack
    // begins at the far end.
    EXPECT_EQ(SeenInside.data, block + sizeof(CooperativeThread));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(SeenInside.data) % alignof(void*), 0u);
    EXPECT_EQ(GetThreadData(nullptr), nullptr);  // the main loop has no user area
}

TEST_F(ThreadTest, CreationFailsQuietlyWhenTheHeapIsFull) {
    // Leaves about 0x40000 (262144) bytes, too few for a default block but enough for the 0x10000
    // (65536) asked for below.
    void* most = AllocMemory(LargestRequestIn(kGameHeapSize - 0x40000));
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(CreateThreadTask(LoopThread, nullptr, 0), nullptr);
    // A failed creation must leave no entry in the list.
    EXPECT_EQ(ThreadListHead.next, &ThreadListHead);
    char small[] = "small";
    EXPECT_NE(CreateThreadTask(LoopThread, small, 0x10000), nullptr);
    EXPECT_EQ(Pass(), (Names{"small"}));
}

TEST_F(ThreadTest, HeapRebuildDiscardsThreadsWithoutExitFunctions) {
    char a[] = "A";
    ExitCalls = 0;
    CooperativeThread* t = CreateThreadTask(LoopThread, a, 0);
    SetThreadExitFunc(t, CountExit);
    Pass();
    InitGameHeap();
    ResetThreadList();
    EXPECT_TRUE(Pass().empty());
    // The rebuild drops the thread without ending it, so its exit function is not called.
    EXPECT_EQ(ExitCalls, 0);
    EXPECT_EQ(ThreadListHead.firstChild, nullptr);
    EXPECT_EQ(ThreadListHead.savedContext, nullptr);
}

TEST_F(ThreadTest, FrameResetForgetsTheThreadsOfTheOldHeap) {
    char a[] = "A", b[] = "B";
    CreateThreadTask(LoopThread, a, 0);
    CreateThreadTask(LoopThread, b, 0);
    EXPECT_EQ(Pass(), (Names{"A", "B"}));
    // A mode change rebuilds the heap the threads lived in; the next pass
    // must not walk into it.
    ResetFrameState();
    EXPECT_TRUE(Pass().empty());
    EXPECT_EQ(ThreadListHead.next, &ThreadListHead);
    EXPECT_EQ(CurrentThread, &ThreadListHead);
    // The whole heap is free for new threads again.
    CreateThreadTask(LoopThread, a, 0);
    EXPECT_EQ(Pass(), (Names{"A"}));
}

}  // namespace

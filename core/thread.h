#pragma once
// Cooperative threads: scripted sequences written as straight-line code that
// waits. Each thread lives in one game-heap block (record first, its user data
// after it, its stack growing down from the block's end), runs on the main
// thread until it yields, and is resumed once per logic pass, depth first
// through the thread tree. The main loop itself is the head record.
#include <cstdint>

struct CooperativeThread {
    CooperativeThread* next;        // sibling ring: the last's next is the first
    CooperativeThread* prev;
    CooperativeThread* parent;      // 0 at the top level
    CooperativeThread* firstChild;  // the children form a ring of their own
    void* savedContext;             // where the thread was suspended (or prepared)
    unsigned char* stackTop;        // the block's end
    void (*exitFunc)();             // called once when the thread is killed
    uint32_t reserved;
    uint32_t value;                 // free for the thread's owner
    // user data follows, up to the stack
};

using ThreadFunc = void (*)(void*);

constexpr uint32_t kDefaultThreadBlockSize = 0x80000;  // 512 KB when the creator passes 0

// The record standing for the main loop, root of the top-level ring.
extern CooperativeThread ThreadListHead;
// The record whose code runs (the head while the main loop runs).
extern CooperativeThread* CurrentThread;

// Forgets every thread (after a heap rebuild): only the main context is left.
void ResetThreadList();
// One step of the depth-first walk from CurrentThread; returns the new
// current thread's parent (0 at the top level).
CooperativeThread* AdvanceThreadCursor();

// From a thread: suspend it and continue the next one. From the main loop:
// run every thread once, in tree order, then return.
void ThreadYield();
// Continues the current thread, abandoning the calling context. Does nothing
// when called from the main loop.
void ThreadResume();

// A new thread that will call fn(arg) at its turn; 0 when the heap is full.
CooperativeThread* CreateThreadTask(ThreadFunc fn, void* arg, uint32_t blockSize);
CooperativeThread* CreateChildThread(CooperativeThread* parent, ThreadFunc fn, void* arg, uint32_t blockSize);
// Starts the thread over at fn(arg). For 0 or the running thread this does not
// return: fn starts at once on an empty stack.
void RestartThread(CooperativeThread* t, ThreadFunc fn, void* arg);
// Ends t and its subtree (children first, each exit function once). The
// subtree's blocks are freed; the caller frees t's own block.
void KillThread(CooperativeThread* t);
// Ends t's children and their subtrees and frees their blocks; t goes on.
void KillChildThreads(CooperativeThread* t);
// Ends every thread and frees the blocks. Called from inside a thread it does
// not return: control goes back to the main loop.
void KillAllThreads();

void SetThreadExitFunc(CooperativeThread* t, void (*fn)());
void SetThreadValue(CooperativeThread* t, uint32_t value);
uint32_t GetThreadValue(CooperativeThread* t);
// The user data area right after the record; 0 for the main context.
void* GetThreadData(CooperativeThread* t);

#include "core/thread.h"

#include <boost/context/detail/fcontext.hpp>
#include <cstddef>
#include <cstdlib>

#include "core/heap.h"
#include "core/sanitizer.h"

namespace fctx = boost::context::detail;

CooperativeThread ThreadListHead = {&ThreadListHead, &ThreadListHead, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0};
CooperativeThread* CurrentThread = &ThreadListHead;

namespace {

// The record whose stack the processor is on. Differs from CurrentThread only
// after the running thread was killed and before it leaves its stack.
CooperativeThread* Running = &ThreadListHead;
bool RunningKilled = false;
// The block of a thread that ended while running on it; freed by whoever
// runs next, once nothing executes on that stack any more.
CooperativeThread* PendingFree = nullptr;

#if defined(ZX_ASAN)
const void* MainStackBottom = nullptr;
size_t MainStackSize = 0;
#endif

// What a fresh stack starts with, right under the block's end.
struct StartFrame {
    ThreadFunc fn;
    void* arg;
};
constexpr size_t kStartFrameSize = (sizeof(StartFrame) + 15) & ~size_t{15};

unsigned char* StackBottom(CooperativeThread* t) { return reinterpret_cast<unsigned char*>(t + 1); }

StartFrame* StartFrameOf(CooperativeThread* t) {
    return reinterpret_cast<StartFrame*>(t->stackTop - kStartFrameSize);
}

void FreeThreadBlock(CooperativeThread* t) {
    // Frames abandoned on this stack may have left sanitizer marks behind.
    ZX_UNPOISON(t, static_cast<size_t>(t->stackTop - reinterpret_cast<unsigned char*>(t)));
    FreeMemory(t);
}

void ReleaseBlock(CooperativeThread* t) {
    if (t == Running) PendingFree = t;
    else FreeThreadBlock(t);
}

void ThreadEntry(fctx::transfer_t from);

void PrepareThreadStart(CooperativeThread* t, ThreadFunc fn, void* arg) {
    StartFrame* frame = StartFrameOf(t);
    frame->fn = fn;
    frame->arg = arg;
    unsigned char* sp = reinterpret_cast<unsigned char*>(frame);
    t->savedContext = fctx::make_fcontext(sp, static_cast<size_t>(sp - StackBottom(t)), ThreadEntry);
}

// Runs on the stack just switched to.
void Landed(fctx::transfer_t from, void* fakeStack) {
#if defined(ZX_ASAN)
    const void* oldBottom = nullptr;
    size_t oldSize = 0;
    __sanitizer_finish_switch_fiber(fakeStack, &oldBottom, &oldSize);
    if (from.data == &ThreadListHead) {
        MainStackBottom = oldBottom;
        MainStackSize = oldSize;
    }
#else
    (void)fakeStack;
#endif
    if (from.data) static_cast<CooperativeThread*>(from.data)->savedContext = from.fctx;
    if (PendingFree) {
        CooperativeThread* dead = PendingFree;
        PendingFree = nullptr;
        FreeThreadBlock(dead);
    }
}

// Continues `to`. With save set, the running context is kept in the running
// record; without, it is abandoned and this call never returns.
void SwitchTo(CooperativeThread* to, bool save) {
    CooperativeThread* from = Running;
#if defined(ZX_ASAN)
    void* fakeStack = nullptr;
    const void* bottom;
    size_t size;
    if (to == &ThreadListHead) {
        bottom = MainStackBottom;
        size = MainStackSize;
    } else {
        bottom = StackBottom(to);
        size = static_cast<size_t>(to->stackTop - StackBottom(to));
    }
    __sanitizer_start_switch_fiber(save ? &fakeStack : nullptr, bottom, size);
#else
    void* fakeStack = nullptr;
#endif
    Running = to;
    RunningKilled = false;
    fctx::transfer_t back = fctx::jump_fcontext(to->savedContext, save ? from : nullptr);
    Landed(back, fakeStack);
}

[[noreturn]] void LeaveRunning() {
    SwitchTo(CurrentThread, false);
    std::abort();  // nothing resumes an abandoned context
}

// The walk's step that does not descend: the next sibling, climbing out of
// rings that have been walked round.
CooperativeThread* NextWithoutDescending(CooperativeThread* c) {
    CooperativeThread* n = c->next;
    CooperativeThread* p = n->parent;
    while (p && p->firstChild == n) {
        n = p->next;
        p = n->parent;
    }
    return n;
}

[[noreturn]] void ThreadExit() {
    CooperativeThread* self = Running;
    if (!RunningKilled) {
        KillThread(self);
        PendingFree = self;
    }
    // A thread killed while running belongs to whoever killed it; its block
    // is theirs to free.
    LeaveRunning();
}

void ThreadEntry(fctx::transfer_t from) {
    Landed(from, nullptr);
    StartFrame frame = *StartFrameOf(Running);
    frame.fn(frame.arg);
    ThreadExit();
}

CooperativeThread* AllocThreadRecord(ThreadFunc fn, void* arg, uint32_t blockSize) {
    if (blockSize == 0) blockSize = kDefaultThreadBlockSize;
    if (blockSize < sizeof(CooperativeThread) + kStartFrameSize + 1024) return nullptr;
    auto* t = static_cast<CooperativeThread*>(AllocMemory(blockSize));
    if (!t) return nullptr;
    uintptr_t top = (reinterpret_cast<uintptr_t>(t) + blockSize) & ~uintptr_t{15};
    t->stackTop = reinterpret_cast<unsigned char*>(top);
    t->firstChild = nullptr;
    t->parent = nullptr;
    t->exitFunc = nullptr;
    t->reserved = 0;
    t->value = 0;
    PrepareThreadStart(t, fn, arg);
    return t;
}

CooperativeThread* OrCurrent(CooperativeThread* t) { return t ? t : CurrentThread; }

}  // namespace

void ResetThreadList() {
    ThreadListHead = CooperativeThread{};
    ThreadListHead.next = &ThreadListHead;
    ThreadListHead.prev = &ThreadListHead;
    CurrentThread = &ThreadListHead;
    Running = &ThreadListHead;
    RunningKilled = false;
    PendingFree = nullptr;  // the heap it lived in has been rebuilt
}

// The successor in the depth-first, pre-order walk: the first child, else
// the next record without descending.
static CooperativeThread* SelectNextThread(CooperativeThread* c) {
    return c->firstChild ? c->firstChild : NextWithoutDescending(c);
}

CooperativeThread* AdvanceThreadCursor() {
    // A first child's parent is the record it was reached from.
    CurrentThread = SelectNextThread(CurrentThread);
    return CurrentThread->parent;
}

void ThreadYield() {
    if (!CurrentThread) return;
    if (RunningKilled) LeaveRunning();
    CooperativeThread* from = CurrentThread;
    AdvanceThreadCursor();
    if (CurrentThread == from) return;
    SwitchTo(CurrentThread, true);
}

void ThreadResume() {
    if (Running == &ThreadListHead || !CurrentThread) return;
    LeaveRunning();
}

CooperativeThread* CreateThreadTask(ThreadFunc fn, void* arg, uint32_t blockSize) {
    CooperativeThread* t = AllocThreadRecord(fn, arg, blockSize);
    if (!t) return nullptr;
    CooperativeThread* head = &ThreadListHead;
    t->next = head;
    t->prev = head->prev;
    head->prev->next = t;
    head->prev = t;
    return t;
}

CooperativeThread* CreateChildThread(CooperativeThread* parent, ThreadFunc fn, void* arg, uint32_t blockSize) {
    CooperativeThread* p = OrCurrent(parent);
    // The main loop's record heads the top level; its "children" are top-level threads.
    if (!p || p == &ThreadListHead) return CreateThreadTask(fn, arg, blockSize);
    CooperativeThread* t = AllocThreadRecord(fn, arg, blockSize);
    if (!t) return nullptr;
    t->parent = p;
    if (CooperativeThread* first = p->firstChild) {
        t->next = first;
        t->prev = first->prev;
        first->prev->next = t;
        first->prev = t;
    } else {
        p->firstChild = t;
        t->next = t;
        t->prev = t;
    }
    return t;
}

void RestartThread(CooperativeThread* t, ThreadFunc fn, void* arg) {
    t = OrCurrent(t);
    if (!t || t == &ThreadListHead) return;
    ZX_UNPOISON(StackBottom(t), static_cast<size_t>(t->stackTop - StackBottom(t)));
    PrepareThreadStart(t, fn, arg);
    if (t == Running) LeaveRunning();
}

void KillChildThreads(CooperativeThread* t) {
    if (!t) return;
    while (CooperativeThread* child = t->firstChild) {
        KillThread(child);
        ReleaseBlock(child);
    }
}

void KillThread(CooperativeThread* t) {
    if (!t || t == &ThreadListHead) return;
    KillChildThreads(t);
    if (void (*fn)() = t->exitFunc) {
        CooperativeThread* saved = CurrentThread;
        CurrentThread = t;
        t->exitFunc = nullptr;
        fn();
        CurrentThread = saved;
    }
    if (t == CurrentThread) CurrentThread = NextWithoutDescending(t);
    if (t->parent && t->parent->firstChild == t) t->parent->firstChild = t->next == t ? nullptr : t->next;
    t->prev->next = t->next;
    t->next->prev = t->prev;
    t->next = t;
    t->prev = t;
    if (t == Running) RunningKilled = true;
}

void KillAllThreads() {
    // Always the first one left: an exit function may end or start others.
    while (ThreadListHead.next != &ThreadListHead) {
        CooperativeThread* t = ThreadListHead.next;
        KillThread(t);
        ReleaseBlock(t);
    }
    if (RunningKilled) LeaveRunning();
}

void SetThreadExitFunc(CooperativeThread* t, void (*fn)()) {
    if ((t = OrCurrent(t))) t->exitFunc = fn;
}

void SetThreadValue(CooperativeThread* t, uint32_t value) {
    if ((t = OrCurrent(t))) t->value = value;
}

uint32_t GetThreadValue(CooperativeThread* t) {
    t = OrCurrent(t);
    return t ? t->value : 0;
}

void* GetThreadData(CooperativeThread* t) {
    t = OrCurrent(t);
    if (!t || t == &ThreadListHead) return nullptr;
    return StackBottom(t);
}

#include "core/paused_only_check.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/sanitizer.h"
#include "core/task.h"
#include "host/trace.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_count.h"

#if defined(ZX_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

struct Watch {
    int32_t undrawnPasses = 0; // drawing passes since the task was last seen drawing
};

// What a piece of the game drew so far: device draw calls and bytes of the
// late-draw queue it filled.
struct DrawMark {
    uint64_t calls = 0;
    uintptr_t lateTop = 0;
};

// One exec or display running; nested ones (children run by their parent's
// exec) are subtracted from it, so each task answers for its own draws.
struct Open {
    Task* task;
    DrawMark start;
    uint64_t nested;
};

std::unordered_map<Task*, Watch> Watched;
std::vector<Task*> Due;
std::vector<Open> Running;
std::vector<std::string> Names;

DrawMark Mark() { return {kvDrawCallCount, reinterpret_cast<uintptr_t>(LateQueueTop())}; }

// How much was drawn since `from` (a reset of the queue in between counts
// nothing of it).
uint64_t DrawnSince(const DrawMark& from) {
    const DrawMark now = Mark();
    return (now.calls - from.calls) + (now.lateTop > from.lateTop ? now.lateTop - from.lateTop : 0);
}

void Begin(Task* t) { Running.push_back({t, Mark(), 0}); }

// The task's own draws of the exec or display that ends.
uint64_t End() {
    if (Running.empty()) return 0;
    const Open open = Running.back();
    Running.pop_back();
    const uint64_t total = DrawnSince(open.start);
    if (!Running.empty()) Running.back().nested += total;
    return total > open.nested ? total - open.nested : 0;
}

bool HasDisplay(const Task* t) {
    return t->display != nullptr && t->display != static_cast<TaskFunc>(NullFunction);
}

// The display's function by name where the build can tell it (the
// sanitizer's symbolizer), else its place in its module.
std::string DisplayName(TaskFunc display) {
    char text[256] = {};
#if defined(ZX_ASAN)
    // The symbolizer takes a return address: one past the function's start.
    __sanitizer_symbolize_pc(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(display) + 1), "%f", text,
                             sizeof text);
    if (text[0] != '\0' && std::string(text) != "<null>") return text;
#endif
    Dl_info info{};
    const void* address = reinterpret_cast<const void*>(display);
    if (dladdr(address, &info) != 0 && info.dli_sname != nullptr) return info.dli_sname;
    const uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    std::snprintf(text, sizeof text, "display@+0x%zx", static_cast<size_t>(reinterpret_cast<uintptr_t>(address) - base));
    return text;
}

void Report(TaskFunc display) {
    std::string name = DisplayName(display);
    if (std::find(Names.begin(), Names.end(), name) != Names.end()) return;
    Names.push_back(name);
    if (host::trace::enabled()) host::trace::event("undrawn", name);
    std::fprintf(stderr, "undrawn %s: its task draws only while the game is paused\n", name.c_str());
}

} // namespace

void PausedOnlyTaskMade(Task* t) { Watched[t] = Watch{}; }

void PausedOnlyExecBegin(Task* t) { Begin(t); }

void PausedOnlyExecEnd(Task* t) {
    const uint64_t own = End();
    // Execs draw on the frame's last pass only.
    if (LogicPassesLeft != 0) return;
    Watch& w = Watched[t];
    if (own > 0) {
        w.undrawnPasses = 0;
        return;
    }
    if (++w.undrawnPasses < kUndrawnPasses || !HasDisplay(t)) return;
    w.undrawnPasses = 0;
    if (std::find(Due.begin(), Due.end(), t) == Due.end()) Due.push_back(t);
}

void PausedOnlyDisplayBegin(Task* t) { Begin(t); }

void PausedOnlyDisplayEnd(Task* t) {
    // A display walk that drew the task has shown it this frame.
    if (End() > 0) Watched[t].undrawnPasses = 0;
}

bool PausedOnlyProbing = false;

void ProbePausedOnlyDisplays() {
    std::vector<Task*> due;
    due.swap(Due);
    if (!PausedOnlyProbing) return;
    for (Task* t : due) {
        if (!IsTaskLive(t) || !HasDisplay(t)) continue;
        const TaskFunc display = t->display;
        const DrawMark before = Mark();
        display(t);
        if (DrawnSince(before) > 0) Report(display);
    }
}

int FailOnUndrawn(int code) {
    for (const std::string& name : Names) std::printf("FAULT: undrawn %s: draws only while the game is paused\n", name.c_str());
    return Names.empty() ? code : 1;
}

const std::vector<std::string>& UndrawnDisplayNames() { return Names; }

void ResetPausedOnlyCheck() {
    Watched.clear();
    Due.clear();
    Running.clear();
    Names.clear();
}

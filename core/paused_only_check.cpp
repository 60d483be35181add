#include "core/paused_only_check.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/task.h"
#include "host/gfx/recording_device.h"
#include "host/trace.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/matrix_stack.h"

// The sanitizers' symbolizer: every sanitizer runtime of the test build has
// it (the tests' address checks, the end-to-end runs' undefined-behaviour
// checks); a build without one leaves it null.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* out, size_t size)
    __attribute__((weak));

namespace {

// Frames between two looks at the displays due. Each look forks the
// process, and the game then copies every page it writes while the copy
// lives: a look every 30 frames doubled a run's time under the sanitizer,
// one every 300 adds about a tenth. A display due waits for the next look,
// so a task that lives 300 frames unseen is still looked at.
constexpr int32_t kLookGapFrames = 300;

struct Watch {
    int32_t undrawnPasses = 0; // drawing passes since the task was last seen drawing
    bool due = false;          // unseen for kUndrawnPasses passes, and since
    bool seen = false;         // its exec drew on its last drawing pass
    // The view its exec last ran under: the look calls the display under it,
    // as the display walk would in a paused frame, so that what the exec's
    // drawing culled the look culls too.
    Matrix view{};
    ProjectionState projection{};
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
    Matrix view;
    ProjectionState projection;
};

std::unordered_map<Task*, Watch> Watched;
std::vector<Task*> Due;
std::vector<Open> Running;
std::vector<std::string> Names;
std::unordered_set<TaskFunc> Named;   // displays already traced: not looked at again
std::unordered_set<TaskFunc> Unlooked; // displays whose look hung or died: not tried again
bool Looking = false;                  // in the copy, calling the displays due
int32_t FramesSinceLook = kLookGapFrames;

DrawMark Mark() { return {kvDrawCallCount, reinterpret_cast<uintptr_t>(LateQueueTop())}; }

// How much was drawn since `from` (a reset of the queue in between counts
// nothing of it).
uint64_t DrawnSince(const DrawMark& from) {
    const DrawMark now = Mark();
    return (now.calls - from.calls) + (now.lateTop > from.lateTop ? now.lateTop - from.lateTop : 0);
}

Matrix CurrentMatrix() {
    Matrix m{};
    kvGetMatrix(&m);
    return m;
}

void Begin(Task* t) { Running.push_back({t, Mark(), 0, CurrentMatrix(), kvProjection}); }

// The task's own draws of the exec or display that ends.
uint64_t End(Open* ended = nullptr) {
    if (Running.empty()) return 0;
    const Open open = Running.back();
    if (ended != nullptr) *ended = open;
    Running.pop_back();
    const uint64_t total = DrawnSince(open.start);
    // In a look, a child's exec that a display runs (the display of a
    // group whose members draw themselves) answers for its draws only when
    // it draws in play as well; else they are the display's own.
    const bool own = !Looking || Watched[open.task].seen;
    if (!Running.empty() && own) Running.back().nested += total;
    return total > open.nested ? total - open.nested : 0;
}

bool HasDisplay(const Task* t) {
    return t->display != nullptr && t->display != static_cast<TaskFunc>(NullFunction);
}

// The display's function by name where the build can tell it (the
// sanitizer's symbolizer), else its place in its module.
std::string DisplayName(TaskFunc display) {
    char text[256] = {};
    if (__sanitizer_symbolize_pc != nullptr) {
        // The symbolizer takes a return address: one past the function's start.
        __sanitizer_symbolize_pc(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(display) + 1), "%f", text,
                                 sizeof text);
        if (text[0] != '\0' && std::string(text) != "<null>") return text;
    }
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

// A task made afresh in a pool record is a new task: what its record's
// last owner was due for is not its own.
void PausedOnlyTaskMade(Task* t) { Watched[t] = Watch{}; }

void PausedOnlyExecBegin(Task* t) { Begin(t); }

void PausedOnlyExecEnd(Task* t) {
    Open ended{};
    const uint64_t own = End(&ended);
    // Execs draw on the frame's last pass only.
    if (LogicPassesLeft != 0) return;
    Watch& w = Watched[t];
    if (own > 0) {
        w = Watch{};
        w.seen = true;
        return;
    }
    w.seen = false;
    w.view = ended.view;
    w.projection = ended.projection;
    if (++w.undrawnPasses < kUndrawnPasses || !HasDisplay(t)) return;
    w.undrawnPasses = 0;
    if (!w.due) Due.push_back(t);
    w.due = true;
}

void PausedOnlyDisplayBegin(Task* t) { Begin(t); }

void PausedOnlyDisplayEnd(Task* t) {
    // A display walk that drew the task has shown it this frame.
    if (End() > 0) Watched[t] = Watch{};
}

int32_t PausedOnlyTimeLimitMs = 5000;

namespace {

// In the forked copy: each display called in turn on a recording device of
// its own, one byte each to `out` (1: it drew). The copy ends without
// running any exit handler, so nothing of it reaches a file.
[[noreturn]] void LookInCopy(const std::vector<Task*>& tasks, int out) {
    host::trace::detach();
    kvAbandonDevice();
    kvSetDevice(new host::gfx::RecordingDevice(640, 480));
    Looking = true;
    for (Task* t : tasks) {
        const Watch& w = Watched[t];
        kvSetMatrix(nullptr, &w.view);
        kvProjection = w.projection;
        Running.clear();
        Begin(t);
        t->display(t);
        const char drew = End() > 0 ? 1 : 0;
        if (write(out, &drew, 1) != 1) break;
    }
    _exit(0);
}

// The copy's answers, read within the time limit; a copy that hangs (on a
// lock another thread held when it was made) is killed.
std::vector<char> Answers(pid_t copy, int in, size_t count) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(PausedOnlyTimeLimitMs);
    std::vector<char> got;
    char buffer[256];
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd wait{in, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = read(in, buffer, std::min(sizeof buffer, count - got.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    close(in);
    if (got.size() < count) kill(copy, SIGKILL);
    int status = 0;
    while (waitpid(copy, &status, 0) < 0 && errno == EINTR) {
    }
    return got;
}

// Calls the displays in a forked copy of the process, so that what they
// move (counters, random numbers, a character's motion) moves in the copy
// only; the game goes on exactly as it would without the look.
void Look(const std::vector<Task*>& tasks) {
    int ends[2];
    if (pipe(ends) != 0) return;
    const pid_t copy = fork();
    if (copy < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (copy == 0) {
        close(ends[0]);
        LookInCopy(tasks, ends[1]);
    }
    close(ends[1]);
    const std::vector<char> drew = Answers(copy, ends[0], tasks.size());
    for (size_t i = 0; i < drew.size(); ++i)
        if (drew[i] != 0) Named.insert(tasks[i]->display), Report(tasks[i]->display);
    // The display the copy was in when it hung or died is not tried again;
    // those after it are looked at next time they are due.
    if (drew.size() < tasks.size()) {
        const TaskFunc stuck = tasks[drew.size()]->display;
        Unlooked.insert(stuck);
        std::fprintf(stderr, "paused-only check: the look at %s hung or died; it is not tried again\n",
                     DisplayName(stuck).c_str());
    }
}

} // namespace

void ProbePausedOnlyDisplays() {
    if (++FramesSinceLook < kLookGapFrames) return;
    std::vector<Task*> due;
    due.swap(Due);
    std::vector<Task*> tasks;
    for (Task* t : due) {
        // Seen drawing (or made afresh) since it fell due: nothing to look at.
        Watch& w = Watched[t];
        if (!w.due) continue;
        w.due = false;
        if (!IsTaskLive(t) || !HasDisplay(t)) continue;
        if (Named.count(t->display) != 0 || Unlooked.count(t->display) != 0) continue;
        tasks.push_back(t);
    }
    if (tasks.empty()) return;
    FramesSinceLook = 0;
    Look(tasks);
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
    Named.clear();
    Unlooked.clear();
    FramesSinceLook = kLookGapFrames;
}

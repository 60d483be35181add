/*
 * Answers the Windows-style timing calls from either the monotonic clock or a tick count that
 * moves only on request. The performance counter calls and Sleep go through `current`, a table of
 * function pointers which setClockHooks, resetClockHooks and useVirtualClockForTest rewrite;
 * GetTickCount reads the monotonic clock directly. A virtual sleep or advanceVirtualClock adds
 * ticks, then runs the followers on the calling thread before it returns. followerLock guards the
 * follower list and also puts moves from several threads one after another.
 */
#include "host/os/clock.h"

#include "host/env.h"

#include <sched.h>

#include <atomic>

#include <map>
#include <mutex>
#include <optional>
#include <time.h>
#include <utility>

namespace host::os {

namespace {

uint64_t monotonicNanoseconds() {
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Counting from process start keeps counter x 1,000,000 inside 64 bits for weeks.
const uint64_t processStart = monotonicNanoseconds();

BOOL realFrequency(uint64_t* out) {
    *out = kCounterFrequency;
    return TRUE;
}

// One count is 100 ns, which gives the 10 MHz of kCounterFrequency: 1 ms is 1,000,000 ns, so
// 10,000 counts.
uint64_t realCounter() { return (monotonicNanoseconds() - processStart) / 100; }

void realSleep(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec ts {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    // An interrupted nanosleep writes the time left into ts, so the next round sleeps only the
    // remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

std::atomic<uint64_t> virtualTicks{0};

uint64_t virtualCounter() { return virtualTicks; }

// Followers by stage, then in the order they came. The lock is held while
// they run, so one that is removed has finished.
std::mutex followerLock;
std::map<std::pair<ClockStage, int>, ClockFollower> followers;
int nextFollower = 0;

void moveVirtualClock(uint64_t ticks) {
    std::lock_guard guard(followerLock);
    // Adding under the lock means followers see the counter values in rising order. The mutex is
    // not recursive, so a follower must not add or remove followers either.
    const uint64_t now = virtualTicks += ticks;
    for (auto& [key, follower] : followers) follower(now);
}

// One millisecond is 10,000 ticks, so a 16 ms sleep adds 160,000.
void virtualSleep(uint32_t ms) { moveVirtualClock(static_cast<uint64_t>(ms) * (kCounterFrequency / 1000)); }

std::optional<bool> virtualOverride;

ClockHooks systemHooks() {
    if (virtualOverride.value_or(host::env::fixedClock())) return {realFrequency, virtualCounter, virtualSleep};
    return {realFrequency, realCounter, realSleep};
}

ClockHooks current = systemHooks();

} // namespace

void setClockHooks(const ClockHooks& hooks) {
    // Null members fall back to the system clock, not to hooks set earlier, so successive calls do
    // not stack.
    const ClockHooks system = systemHooks();
    current.queryFrequency = hooks.queryFrequency ? hooks.queryFrequency : system.queryFrequency;
    current.queryCounter = hooks.queryCounter ? hooks.queryCounter : system.queryCounter;
    current.sleep = hooks.sleep ? hooks.sleep : system.sleep;
}

void resetClockHooks() { current = systemHooks(); }

// A custom queryCounter makes this false even when the environment asks for the fixed clock;
// replacing only sleep does not.
bool clockIsVirtual() { return current.queryCounter == virtualCounter; }

void advanceVirtualClock(uint64_t ticks) { moveVirtualClock(ticks); }

uint64_t virtualClockNow() { return virtualTicks; }

int addClockFollower(ClockStage stage, ClockFollower follower) {
    std::lock_guard guard(followerLock);
    const int id = nextFollower++;
    followers.emplace(std::make_pair(stage, id), std::move(follower));
    return id;
}

void removeClockFollower(int id) {
    std::lock_guard guard(followerLock);
    std::erase_if(followers, [id](const auto& entry) { return entry.first.second == id; });
}

void useVirtualClockForTest(bool on) {
    // virtualTicks keeps its value here, so tests should measure differences rather than expect
    // zero.
    virtualOverride = on;
    current = systemHooks();
}

} // namespace host::os

BOOL QueryPerformanceFrequency(uint64_t* frequency) {
    if (frequency == nullptr) return FALSE;
    return host::os::current.queryFrequency(frequency);
}

BOOL QueryPerformanceCounter(uint64_t* counter) {
    if (counter == nullptr) return FALSE;
    *counter = host::os::current.queryCounter();
    return TRUE;
}

void Sleep(DWORD milliseconds) { host::os::current.sleep(milliseconds); }

DWORD GetTickCount() {
    // The cast keeps the low 32 bits, so the result wraps after about 49.7 days.
    return static_cast<DWORD>((host::os::monotonicNanoseconds() - host::os::processStart) / 1'000'000ull);
}

#pragma once
// High-resolution counter and sleep. Both can be replaced (tests drive the
// frame pacing on a clock they control and count the sleeps).
#include <cstdint>
#include <functional>

#include "host/os/win_types.h"

namespace host::os {

struct ClockHooks {
    BOOL (*queryFrequency)(uint64_t* out); // counts per second; FALSE when there is no counter
    uint64_t (*queryCounter)();
    void (*sleep)(uint32_t ms);
};

// Replaces the clock; null members keep the real ones.
void setClockHooks(const ClockHooks& hooks);
void resetClockHooks();

// The real counter: 10 MHz from process start.
constexpr uint64_t kCounterFrequency = 10'000'000;

// With ZX_CLOCK=fixed the counter is virtual: it stands still while the
// program works, a sleep moves it on by the time asked for without waiting,
// and the frame wait moves it to the frame's end.
bool clockIsVirtual();
void advanceVirtualClock(uint64_t ticks);
// Tests: the virtual clock on or off, whatever ZX_CLOCK says.
void useVirtualClockForTest(bool on);
// The virtual counter, whichever clock the hooks use.
uint64_t virtualClockNow();

// What keeps pace with the virtual clock: each time it moves on, the
// followers run on the thread that moved it, with the new counter value,
// stage by stage: the music and voice readers deliver what is due (Feed),
// the sound output mixes up to the new time (Output), and what the mix woke
// finishes its work (Settle). So a scripted run's sound depends only on the
// clock, never on how fast the threads went. Followers must not move the
// clock themselves.
enum class ClockStage { Feed, Output, Settle };
using ClockFollower = std::function<void(uint64_t now)>;
// Returns an id for removeClockFollower; the follower may run until then.
int addClockFollower(ClockStage stage, ClockFollower follower);
void removeClockFollower(int id);

} // namespace host::os

BOOL QueryPerformanceFrequency(uint64_t* frequency);
BOOL QueryPerformanceCounter(uint64_t* counter);
// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD milliseconds);
DWORD GetTickCount();

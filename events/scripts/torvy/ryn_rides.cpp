// Ryn carried along with Torvy.
#include "events/scripts/torvy/ryn_rides.h"

#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/event_frame.h"

namespace {

// Sets one player's place from another's through a small task that runs its exec function pass
// after pass. The start functions put an offset in the task's own position and leave the task in
// the caller's holder; the exec functions add that offset to player 0's position and write the
// result to player 2. Freeing the holder ends the ride.
constexpr int32_t kRidesTaskList = 5;
constexpr int32_t kRyn = 2;
// Ryn's drop under Torvy while the lift settles.
constexpr float kHangingBelow = 5.0f;
constexpr Vec3 kFollowAt = {0.0f, 5.0f, 0.0f};
constexpr Vec3 kFollowLess = {0.0f, 2.0f, 3.5f};
constexpr Vec3 kLiftAt = {0.0f, 3.0f, 0.0f};

// Both players' work, or false while either is missing.
bool BothThere(TaskWork*& torvy, TaskWork*& ryn) {
    Task* t = EV_GetPlayer(0);
    Task* r = EV_GetPlayer(kRyn);
    // One of the two may be set even when the result is false, so callers go by the result.
    torvy = t ? t->work : nullptr;
    ryn = r ? r->work : nullptr;
    return torvy != nullptr && ryn != nullptr;
}

Task* MakeRide(EventTaskRef& holder, void (*exec)(Task*), Vec3 at) {
    // The old ride goes first, so starting again on the same holder does not leave two tasks
    // moving her.
    FreeTaskRef(holder);
    Task* t = CreateTask(kTaskWork, kRidesTaskList, exec);
    if (t == nullptr) return nullptr;
    t->work->position = at;
    holder = t;
    return t;
}

} // namespace

void StartRynFollowTorvy(EventTaskRef& holder) {
    if (Task* t = MakeRide(holder, RynFollowTorvyExec, kFollowAt)) t->work->rotation.y = 0;
}

void RynFollowTorvyExec(Task* task) {
    TaskWork* torvy = nullptr;
    TaskWork* ryn = nullptr;
    if (task == nullptr || task->work == nullptr || !BothThere(torvy, ryn)) return;
    const TaskWork& w = *task->work;
    // With Torvy at (10, 20, 30) she lands at (10, 23, 26.5): 20 + 5 - 2 and 30 + 0 - 3.5.
    ryn->position = {w.position.x + torvy->position.x - kFollowLess.x,
                     w.position.y + torvy->position.y - kFollowLess.y,
                     w.position.z + torvy->position.z - kFollowLess.z};
    // Both are players' yaws: her facing is his turned by the task's.
    ryn->rotation.y = w.rotation.y + torvy->rotation.y;
}

uint8_t& RynLiftView::Passes() const { return task_->work->objectBytes[0]; }

void StartRynLiftWithTorvy(EventTaskRef& holder) {
    TaskWork* torvy = nullptr;
    TaskWork* ryn = nullptr;
    const bool both = BothThere(torvy, ryn);
    Task* t = MakeRide(holder, RynLiftWithTorvyExec, kLiftAt);
    if (t == nullptr) return;
    // Kept as the lift is set up, though no pass reads it.
    t->work->rotation.y = both ? ryn->rotation.y - torvy->rotation.y : 0;
    RynLiftView(t).Passes() = 0;
}

void RynLiftWithTorvyExec(Task* task) {
    TaskWork* torvy = nullptr;
    TaskWork* ryn = nullptr;
    if (task == nullptr || task->work == nullptr || !BothThere(torvy, ryn)) return;
    const TaskWork& w = *task->work;
    uint8_t& passes = RynLiftView(task).Passes();
    // Counts 0 to 5 hang her; at 6 the count stops and the ride below takes over. A pass that
    // finds either player gone returns earlier and isn't counted.
    if (passes < kRynLiftHangingPasses) {
        // The height leaves out the task's own 3.
        ryn->position = {w.position.x + torvy->position.x, torvy->position.y - kHangingBelow,
                         w.position.z + torvy->position.z};
        ++passes;
        return;
    }
    ryn->position = {w.position.x + torvy->position.x, w.position.y + torvy->position.y,
                     w.position.z + torvy->position.z};
    ryn->rotation.y = torvy->rotation.y;
}

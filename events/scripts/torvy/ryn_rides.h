#pragma once
// Ryn carried along with Torvy in two of his scenes: small tasks on the list
// run after the players (list 5) that set player 2 on player 0 every pass.
// The scene keeps each in a holder and frees it; a task finding either
// player gone does nothing that pass.
#include <cstdint>

struct Task;
class EventTaskRef;

// Ryn 3 above Torvy and 3.5 toward -z, facing as he faces: the task's
// position (0, 5, 0) plus his, less (0, 2, 3.5). Held in `holder`.
void StartRynFollowTorvy(EventTaskRef& holder);
void RynFollowTorvyExec(Task* task);

// Ryn lifted with Torvy: for her first six passes she hangs 5 below him at
// his x and z, keeping her own facing; from the seventh she rides 3 above
// him facing as he does. Held in `holder`.
constexpr uint8_t kRynLiftHangingPasses = 6;
void StartRynLiftWithTorvy(EventTaskRef& holder);
void RynLiftWithTorvyExec(Task* task);

// The lift task's count of passes so far (it stops at six), kept in the
// task's per-object byte.
class RynLiftView {
public:
    explicit RynLiftView(Task* task) : task_(task) {}
    uint8_t& Passes() const;

private:
    Task* task_;
};

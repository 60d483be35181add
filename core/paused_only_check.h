#pragma once
// The test build's watch for what draws only while the game is paused.
// Unpaused play runs no task's display: a task is seen only where its exec
// draws (most execs call their own display on the frame's last pass). The
// task walks (core/task.cpp) report each exec and each display they run;
// a task whose exec has drawn nothing over kUndrawnPasses drawing passes,
// and that no display walk drew either, has its display called at the end
// of a frame (core/flow/main_loop.cpp), in a forked copy of the process
// that draws on a recording device of its own and ends at once: a display
// called outside its walk may move what it animates (counters, random
// numbers, a character's motion), and the game must play on exactly as it
// would without the watch. When the display draws, the task draws only
// while paused: the trace gets "undrawn NAME", NAME the display's function.
// Built only where ZX_PAUSED_ONLY_CHECK is defined (the test build); the
// game itself never calls any of this.
#include <cstdint>
#include <string>
#include <vector>

struct Task;
using TaskFunc = void (*)(Task*);

constexpr int32_t kUndrawnPasses = 60;

// The walks' reports: a task was made (its pool record starts afresh), and
// an exec or a display of a task begins and ends. Begin and end nest.
void PausedOnlyTaskMade(Task* t);
void PausedOnlyExecBegin(Task* t);
void PausedOnlyExecEnd(Task* t);
void PausedOnlyDisplayBegin(Task* t);
void PausedOnlyDisplayEnd(Task* t);

// How long a look may take before its copy is killed (a copy can hang on a
// lock another thread held when it was made); the display it was in is not
// tried again, and a line on standard error says so.
extern int32_t PausedOnlyTimeLimitMs;

// End of a drawn frame: calls the display of every task due for a look, in
// a copy of the process, and traces those that drew. Looks are at least
// 30 frames apart; what falls due in between waits for the next.
void ProbePausedOnlyDisplays();

// A run's exit code with the watch's finding: each name found is printed as
// a "FAULT: undrawn NAME" line and the run fails (the kit runs' mains).
int FailOnUndrawn(int code);

// The names traced so far, and the watch emptied (tests).
const std::vector<std::string>& UndrawnDisplayNames();
void ResetPausedOnlyCheck();

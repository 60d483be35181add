#pragma once
// The test build's watch for what draws only while the game is paused.
// Unpaused play runs no task's display: a task is seen only where its exec
// draws (most execs call their own display on the frame's last pass). The
// task walks (core/task.cpp) report each exec and each display they run;
// a task whose exec has drawn nothing over kUndrawnPasses drawing passes,
// and that no display walk drew either, has its display called once at the
// end of the frame, after the present and before the clear, so nothing of
// it reaches the screen (core/flow/main_loop.cpp). When the display draws,
// the task draws only while paused: the trace gets "undrawn NAME", NAME
// the display's function. Built only where ZX_PAUSED_ONLY_CHECK is defined
// (the test build); the game itself never calls any of this.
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

// Whether the frame's end looks at the displays due for it. Off unless a
// test turns it on: a display called outside its walk can move what it
// animates (counters, random numbers, a character's motion), so a scripted
// run would no longer play as it does without the watch.
extern bool PausedOnlyProbing;

// End of a drawn frame: calls the display of every task due for a look and
// traces those that drew (only while PausedOnlyProbing is on).
void ProbePausedOnlyDisplays();

// A run's exit code with the watch's finding: each name found is printed as
// a "FAULT: undrawn NAME" line and the run fails (the kit runs' mains).
int FailOnUndrawn(int code);

// The names traced so far, and the watch emptied (tests).
const std::vector<std::string>& UndrawnDisplayNames();
void ResetPausedOnlyCheck();

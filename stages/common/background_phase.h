#pragma once
// The background task of an action stage keeps its state in its mode byte
// as 3 x act + phase, the phase being 0 (set-up), 1 (running) or 2 (release).
struct Task;

// The start of every stage background's pass: frees the task when another
// level runs (and returns false); on an act change, a running phase moves
// on to its release and a set-up phase to the current act's set-up.
bool StepStageBackgroundPhase(Task* task, int level);

#pragma once
// Destructors that the field objects share.

struct Task;

// For objects that own a dynamic collision node in the per-object word of
// their work: unregisters and frees the node when there is one, then ends
// the object's children in every case.
void FreeDynColAndDelete(Task* task);

// As a destructor: ends all the task's children at once (their destructors
// run); the task system ends the task itself.
void DeleteTaskNow(Task* task);

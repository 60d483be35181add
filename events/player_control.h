#pragma once
// The control record of players and event actors, freed with their task.
// provisional: replaced when the event system is built.
struct TaskWork;

// Frees the control record when set and clears the pointer.
void FreePlayerControlWork(TaskWork* tw);

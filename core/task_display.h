#pragma once
// One task's display drawn now, as the display walks draw it (the test
// build's paused-only check sees the task drawn): for a parent whose own
// drawing puts its children's displays among its own pieces, in an order
// of its own.
struct Task;
void DisplayTask(Task* t);

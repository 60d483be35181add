#pragma once
// Small event props. So far only the destructor several objects share.
struct Task;

// Frees (game heap) the block whose pointer is in the task's work word B.
void EV_FreeTaskWorkBlock(Task* task);

#pragma once
// A number that tells one making of a task pool slot from the next: a
// holder that keeps it with its task knows when the slot has since gone to
// another task. 0 for a pointer outside the pool.
#include <cstdint>

struct Task;

uint32_t TaskSerial(const Task* t);
// The serial of the newest task made so far.
uint32_t LastTaskSerial();

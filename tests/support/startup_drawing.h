#pragma once
// The matrix stack start-up gives the drawing services, for tests that run a
// stage's tasks without the program's start-up: a character's display checks
// its visibility through the current matrix. The storage lives as long as the
// test program, so no later test finds the stack pointing at a dead frame.
#include "platform/kv/matrix_stack.h"

inline void InitStartupMatrixStack() {
    static Matrix stack[128];
    kvInitMatrixStack(stack, 128, 0);
}

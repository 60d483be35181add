#pragma once
// What the library has drawn, for checkers that tell who drew what: the
// draw calls handed to the device so far (read before and after a piece of
// the game runs), and a hook told of each model or chunk model as it is
// drawn. The counter lives in device.cpp.
#include <cstdint>

extern uint64_t kvDrawCallCount;
// Frames handed to the screen so far: a saved frame is named by this count
// (from 1), which falls behind the logic frames while a load holds the
// screen.
extern uint64_t kvPresentedFrameCount;
// Null: nothing is told.
extern void (*kvModelDrawnHook)(const void* model);

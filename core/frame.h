#pragma once
// Per-frame state that every drawer and object reads: how many logic passes
// are left in this drawn frame, the frame counters, the present hold over a
// load, and the debug print. The main loop (core/flow/main_loop.cpp) runs
// the frame; the values live in frame.cpp so that the services below the
// game flow can read them without including it.
#include <cstdint>

extern int32_t LogicPassesLeft;   // nonzero in every pass but the frame's last
extern int32_t LogicPassCount;    // passes of the current frame
extern uint32_t FrameCount;
extern uint32_t PlayFrameCount;
extern uint8_t LoadingFrameFlag;  // a file was read during this frame
// 0 present; 1, 2 hold the last image; 3 present once, then 2. Read
// anywhere; written only through SetPresentHold, by the main loop's end of
// frame (which counts it down), the mode changes, the play handlers, the
// story and event fades and the saving notice, to hold the screen over a
// load.
extern const int32_t& PresentHold;
void SetPresentHold(int32_t hold);
// Set from the title with the debug buttons held; nothing in the game reads
// it yet.
extern uint8_t DebugModeFlag;

// Formats like printf and hands the text to a sink that writes nothing;
// returns the formatted length.
int DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

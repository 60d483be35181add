/*
 * Stores the frame counters and the present hold, and formats debug text for a sink that drops it.
 */
#include "core/frame.h"

#include <cstdarg>
#include <cstdio>

int32_t LogicPassesLeft;
int32_t LogicPassCount = 1;
uint32_t FrameCount;
uint32_t PlayFrameCount;
uint8_t LoadingFrameFlag;
static int32_t presentHold;
const int32_t& PresentHold = presentHold;
uint8_t DebugModeFlag;

namespace {

// Where debug text goes: nowhere in this build.
void DebugSink(const char*) {}

char debugText[1024];

} // namespace

void SetPresentHold(int32_t hold) { presentHold = hold; }

int DebugPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Text is cut to 1023 characters, but the returned length is that of the uncut text.
    const int length = std::vsnprintf(debugText, sizeof debugText, format, args);
    va_end(args);
    DebugSink(debugText);
    return length;
}

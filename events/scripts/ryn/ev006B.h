#pragma once
// The stand-in for Ryn's crash movie that was never made: a note naming the
// event, in the developers' own Shift-JIS, shown for 90 frames. It has no
// frame start and no clean-up; nothing in the story starts it.
#include <cstdint>

struct EventHeader;

constexpr int32_t kEv006BNoteFrames = 90;

// The note, the same in every language.
extern const char* const kEv006BNote;
extern const EventHeader Ev006BHeader;
void Ev006BMain(int32_t mode);

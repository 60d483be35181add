#pragma once
// The stand-in for Ryn's crash movie that was never made: a note naming the
// event, in the developers' own Shift-JIS, shown for 90 frames. It has no
// frame start; its clean-up gives the controls back. Nothing in the story
// starts it.
#include <cstdint>

#include "events/scripts/movie_note.h"

struct EventHeader;

constexpr int32_t kEv006BNoteFrames = kMovieNoteFrames;

// The note, the same in every language.
extern const char* const kEv006BNote;
extern const EventHeader Ev006BHeader;
void Ev006BMain(int32_t mode);

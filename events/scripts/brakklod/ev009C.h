#pragma once
// The stand-in for Brakklod's crash movie that was never made: a note naming
// the event, in the developers' own Shift-JIS, shown for 90 frames. Its
// clean-up gives the controls back. Nothing in the story starts it.
#include <cstdint>

#include "events/scripts/movie_note.h"

struct EventHeader;

constexpr int32_t kEv009CNoteFrames = kMovieNoteFrames;

// The note, the same in every language.
extern const char* const kEv009CNote;
extern const EventHeader Ev009CHeader;
void Ev009CMain(int32_t mode);

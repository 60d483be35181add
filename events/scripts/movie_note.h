#pragma once
// The note a story shows where a movie that was never made would play: one
// fixed text in the scene's message window for 90 frames, no camera, no
// actors. Loading the scene took the controls away (EV_LoadEvent), and the
// note has nothing else to clean up, so its clean-up only gives them back.
#include <cstdint>

constexpr int32_t kMovieNoteFrames = 90;

// A note scene's main: mode 1 shows `note`, mode 2 gives the controls back.
void PlayMovieNote(int32_t mode, const char* note);

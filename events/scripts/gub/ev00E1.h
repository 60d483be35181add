#pragma once
// The stand-in for a crash movie that was never made: a notice naming the
// event, shown for 90 frames. It has no frame start; its clean-up gives
// the controls back.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/movie_note.h"

struct EventHeader;

constexpr int32_t kEv00E1NoticeFrames = kMovieNoteFrames;

extern const EventMessageTable<1> Ev00E1Notice;
extern const EventHeader Ev00E1Header;
void Ev00E1Main(int32_t mode);

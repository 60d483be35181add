#pragma once
// The stand-in for Torvy's crash movie, which was never made: a notice
// naming the event, shown for 90 frames. It has no frame start and cannot
// be skipped; its clean-up gives the controls back.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "events/scripts/movie_note.h"

struct EventHeader;

extern const EventMessageTable<1> Ev0053Notice;
extern const EventHeader Ev0053Header;
void Ev0053Main(int32_t mode);

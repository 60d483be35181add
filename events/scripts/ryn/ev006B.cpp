// The note where Ryn's crash movie would play.
#include "events/scripts/ryn/ev006B.h"

#include "events/event_api.h"
#include "events/scripts/movie_note.h"

// "ev006B" and, in Shift-JIS, "crash movie" over "not made yet."
const char* const kEv006BNote = "\x07"
                                "ev006B "
                                "\x92\xC4\x97\x8E\x83\x80\x81[\x83r\x81[\n"
                                "\x82\xDC\x82\xBE\x82\xC5\x82\xAB\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81"
                                "B";

namespace {
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};
} // namespace

void Ev006BMain(int32_t mode) { PlayMovieNote(mode, kEv006BNote); }

const EventHeader Ev006BHeader = {Ev006BMain, Packs};

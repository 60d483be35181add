// The note where Brakklod's crash movie would play.
#include "events/scripts/brakklod/ev009C.h"

#include "events/event_api.h"
#include "events/scripts/movie_note.h"

// "ev009C" and, in Shift-JIS, "crash movie" over "not made yet."
const char* const kEv009CNote = "\x07"
                                "ev009C "
                                "\x92\xC4\x97\x8E\x83\x80\x81[\x83r\x81[\n"
                                "\x82\xDC\x82\xBE\x82\xC5\x82\xAB\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81"
                                "B";

namespace {
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};
} // namespace

void Ev009CMain(int32_t mode) { PlayMovieNote(mode, kEv009CNote); }

const EventHeader Ev009CHeader = {Ev009CMain, Packs};

// The notice where the crash movie would play.
#include "events/scripts/gub/ev00E1.h"

#include "events/event_api.h"
#include "events/scripts/movie_note.h"

// Two short lines: a longer second line ran past the window's edge onto a
// third, below the window.
constexpr EventMessageTable<1> Ev00E1Notice = EnglishInEverySlot<1>({
    "\x07"
    "ev00E1 crash movie\nnot made yet.",
});
static_assert(Ev00E1Notice.AllCentred());

namespace {
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};
} // namespace

void Ev00E1Main(int32_t mode) { PlayMovieNote(mode, Ev00E1Notice.Line(0)); }

const EventHeader Ev00E1Header = {Ev00E1Main, Packs};

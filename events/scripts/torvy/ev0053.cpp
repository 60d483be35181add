// The notice where Torvy's crash movie would play.
#include "events/scripts/torvy/ev0053.h"

#include "events/event_api.h"
#include "events/scripts/movie_note.h"

// Hands the run mode and one centred English line to PlayMovieNote, which serves play and clean-up
// alike; the pack table holds only a null entry.
constexpr EventMessageTable<1> Ev0053Notice = EnglishInEverySlot<1>({
    "\x07" "ev0053 crash movie\nnot made yet.",
});
static_assert(Ev0053Notice.AllCentred());

namespace {
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};
} // namespace

void Ev0053Main(int32_t mode) { PlayMovieNote(mode, Ev0053Notice.Line(0)); }

const EventHeader Ev0053Header = {Ev0053Main, Packs};

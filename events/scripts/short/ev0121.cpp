// Brakklod complains on the fortress. His line stays up when the scene's
// script ends; the event's end closes it.
#include "events/scripts/short/ev0121.h"

#include "events/event_api.h"
#include "events/event_runtime.h"
#include "events/event_tables.h"
#include "events/scripts/short/fortress_asides.h"

constexpr EventMessageTable<1> Ev0121Lines = EnglishInEverySlot<1>({
    "\x07" "It keeps changing on me!", // 0 Brakklod, voice 1129
});
static_assert(Ev0121Lines.AllCentred());

namespace {

void Play() {
    BrakklodAsideOpens(true);
    FrameBrakklod(20.0f, 4.0f, 20.0f, 4.0f);
    DriftBesideBrakklod(20.0f, 4.0f, 6.0f, 120);
    EV_PlayVoiceAfter(kEv0121Voice);
    SetFaceFor(AsideBrakklod(), "EBCDDD", "EBCDDD");
    EV_MsgShow(Ev0121Lines.Line(0));
    EV_WaitVoiceEnd();
    BrakklodStopsTalking();
}

} // namespace

void Ev0121Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Play();
    } else if (mode == EventMode::CleanUp) {
        BrakklodAsideEnds();
    }
}

const EventHeader Ev0121Header = {Ev0121Main, nullptr};

// Ryn's disbelief after the mole-hammer game.
#include "events/scripts/short/ev0131.h"

#include "events/event_api.h"
#include "events/event_runtime.h"
#include "events/event_tables.h"
#include "events/scripts/short/fortress_asides.h"
#include "platform/sound/music.h"

// One voiced line is played over the same music as the dare in 0130, with no camera call of its
// own. Play returns as soon as the voice ends, and CleanUp must follow to end the aside it opened.
constexpr EventMessageTable<1> Ev0131Lines = EnglishInEverySlot<1>({
    "\x07" "I can't believe this...", // 0 Ryn, voice 1710
});
static_assert(Ev0131Lines.AllCentred());

void Ev0131Main(int32_t mode) {
    if (mode == EventMode::Play) {
        OpenAsideLeavingThePlayer();
        SetMusic(kFortressAsideMusic);
        EV_PlayVoiceAfter(kEv0131Voice);
        EV_MsgShow(Ev0131Lines.Line(0));
        EV_WaitVoiceEnd();
    } else if (mode == EventMode::CleanUp) {
        EndAsideLeavingThePlayer();
    }
}

const EventHeader Ev0131Header = {Ev0131Main, nullptr};

// The speakers' call to battle orders, for Q-702 inside the fortress.
#include "events/scripts/short/ev0140.h"

#include "events/event_api.h"
#include "events/event_runtime.h"
#include "events/event_tables.h"
#include "events/scripts/short/fortress_asides.h"
#include "platform/sound/music.h"

constexpr EventMessageTable<4> Ev0140Lines = EnglishInEverySlot<4>({
    "\x07" "Testing, testing...",             // 0 the speakers, voice 1270
    "\x07" "Q-702, stand by for orders.",     // 1 the speakers, voice 1271
    "\x07" "Take the jet booster from the\nammunition room.", // 2 the speakers, voice 1272
    "\x07" "Then up to the deck!\nThe room is open now.",     // 3 the speakers, voice 1272 goes on
});
static_assert(Ev0140Lines.AllCentred());

namespace {

void Play() {
    OpenAsideLeavingThePlayer();
    SetMusic(kEv0140Music);
    EV_PlayVoiceAfter(kEv0140Voices[0]);
    EV_MsgShow(Ev0140Lines.Line(0));
    EV_PlayVoiceAfter(kEv0140Voices[1]);
    EV_MsgShow(Ev0140Lines.Line(1));
    EV_PlayVoiceAfter(kEv0140Voices[2]);
    EV_MsgShowTimed(kEv0140ThirdLineAfter, Ev0140Lines.Line(2));
    EV_MsgShow(Ev0140Lines.Line(3));
    EV_WaitVoiceEnd();
    EV_MsgFadeOut();
}

} // namespace

void Ev0140Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Play();
    } else if (mode == EventMode::CleanUp) {
        EndAsideLeavingThePlayer();
    }
}

const EventHeader Ev0140Header = {Ev0140Main, nullptr};

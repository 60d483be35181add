// The emergency alert called off over the fortress's speakers.
#include "events/scripts/short/ev0107.h"

#include "events/event_api.h"
#include "events/event_runtime.h"
#include "events/event_tables.h"
#include "platform/sound/music.h"

// Two events share one routine, Announce, and differ only in the row each passes it. In Play mode
// it takes control away, then speaks and shows the row's single line until the voice ends. Camera
// and control are given back only in CleanUp mode, so that call has to follow Play. Other modes do
// nothing.
constexpr EventMessageTable<1> Ev0107Lines = EnglishInEverySlot<1>({
    "\x07" "The emergency alert is over. The monorail is running again.", // 0 speaker, voice 1703
});
static_assert(Ev0107Lines.AllCentred());

constexpr EventMessageTable<1> Ev0150Lines = EnglishInEverySlot<1>({
    "\x07" "The emergency alert is over! The monorail is running again.", // 0 speaker, voice 1703
});
static_assert(Ev0150Lines.AllCentred());

constexpr AlertOverRow kEv0107Row = {kNoAlertOverMusic, &Ev0107Lines};
constexpr AlertOverRow kEv0150Row = {31, &Ev0150Lines};

namespace {

void Announce(const AlertOverRow& row, int32_t mode) {
    if (mode == EventMode::Play) {
        EV_CameraOn();
        EV_DisableControl();
        EV_SetRunning();
        // The first row holds -1, so whatever music is playing goes on; the second row's 31
        // reaches SetMusic.
        if (row.music != kNoAlertOverMusic) SetMusic(row.music);
        EV_PlayVoiceAfter(kAlertOverVoice);
        EV_MsgShowTimed(kAlertOverLineFrames, row.lines->Line(0));
        EV_WaitVoiceEnd();
        EV_MsgFadeOut();
    } else if (mode == EventMode::CleanUp) {
        // Nobody was touched: the player keeps his place and his action.
        EV_CameraOff();
        EV_EnableControl();
    }
}

} // namespace

void Ev0107Main(int32_t mode) { Announce(kEv0107Row, mode); }
void Ev0150Main(int32_t mode) { Announce(kEv0150Row, mode); }

const EventHeader Ev0107Header = {Ev0107Main, nullptr};
const EventHeader Ev0150Header = {Ev0150Main, nullptr};

// The view jumps beside Brakklod on the fortress.
#include "events/scripts/short/ev0120.h"

#include "events/event_api.h"
#include "events/event_runtime.h"
#include "events/event_tables.h"
#include "events/scripts/short/fortress_asides.h"

// Play jolts the camera's aim, then lets Brakklod speak during a slow drift, and CleanUp ends the
// aside that BrakklodAsideOpens began.
constexpr EventMessageTable<1> Ev0120Lines = EnglishInEverySlot<1>({
    "\x07" "Whoa! What's going on?!", // 0 Brakklod, voice 1128
});
static_assert(Ev0120Lines.AllCentred());

namespace {

void Play() {
    BrakklodAsideOpens(true);
    FrameBrakklod(20.0f, 4.0f, 20.0f, kEv0120FirstAimHeight);
    EV_Wait(kEv0120ShakeHold);
    // Each aim change takes 0 frames, so it is a jump and not a glide; the wait is what holds it.
    // The last height, 4.0, equals the one FrameBrakklod set, so the drift below starts from the
    // opening aim.
    for (float height : kEv0120ShakeHeights) {
        EV_CameraLookAtTask(EventCurve::Linear, 0, AsideBrakklod(), 0.0f, height, 0.0f, 0);
        EV_Wait(kEv0120ShakeHold);
    }
    EV_PlayVoiceAfter(kEv0120Voice);
    SetFaceFor(AsideBrakklod(), "IBFFF", "EBFFF");
    EV_MsgShow(Ev0120Lines.Line(0));
    DriftBesideBrakklod(20.0f, 4.0f, 6.0f, 120);
    EV_WaitVoiceEnd();
    BrakklodStopsTalking();
    EV_MsgFadeOut();
}

} // namespace

void Ev0120Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Play();
    } else if (mode == EventMode::CleanUp) {
        BrakklodAsideEnds();
    }
}

const EventHeader Ev0120Header = {Ev0120Main, nullptr};

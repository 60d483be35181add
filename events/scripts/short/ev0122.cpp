// Brakklod senses his gem on the fortress.
#include "events/scripts/short/ev0122.h"

#include "events/event_api.h"
#include "events/event_runtime.h"
#include "events/event_tables.h"
#include "events/scripts/short/fortress_asides.h"

// Two voiced lines are played with a turn of the head between them. Unlike the scenes that pass
// true to BrakklodAsideOpens and then frame him, this one passes false and makes no camera call of
// its own.
constexpr EventMessageTable<2> Ev0122Lines = EnglishInEverySlot<2>({
    "\x07" "I can feel it... The gem!",     // 0 Brakklod, voice 1130
    "\x07" "It can't be far from here.",    // 1 Brakklod, voice 1131
});
static_assert(Ev0122Lines.AllCentred());

namespace {

constexpr int32_t kFirstShown = 60, kSecondShown = 120;

void Play() {
    BrakklodAsideOpens(false);
    Task* he = AsideBrakklod();
    EV_PlayVoiceAfter(kEv0122Voices[0]);
    SetFaceFor(he, "DD", "DD");
    EV_MsgShowTimed(kFirstShown, Ev0122Lines.Line(0));
    EV_LookAlong(he, kEv0122LookPoint.x, kEv0122LookPoint.y, kEv0122LookPoint.z);
    EV_PlayVoiceAfter(kEv0122Voices[1]);
    SetFaceFor(he, "CCDDEDC", "CCDDEDC");
    EV_MsgShowTimed(kSecondShown, Ev0122Lines.Line(1));
    // The text fades once its hold of 120 is over, while the voice may still be running; his mouth
    // is stopped only after the wait for the voice.
    EV_MsgFadeOut();
    EV_WaitVoiceEnd();
    BrakklodStopsTalking();
    EV_LookOff(he);
}

} // namespace

void Ev0122Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Play();
    } else if (mode == EventMode::CleanUp) {
        BrakklodAsideEnds();
    }
}

const EventHeader Ev0122Header = {Ev0122Main, nullptr};

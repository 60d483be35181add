// Torvy takes the Rhythm Badge.
#include "events/scripts/short/ev0169.h"

#include "events/event_api.h"
#include "events/event_runtime.h"

// Drives one item scene in which the row supplies the numbers and Play supplies the order and
// timing. The poses go through Cast, which BindEv0169 also hands over with the row, so both must
// name the same object. The light goes through Ev0169.light, which Play frees and CleanUp also
// passes on.
Ev0169Work Ev0169;

constexpr EventMessageTable<2> Ev0169Lines = EnglishInEverySlot<2>({
    "\x07"
    "A Rhythm Badge, all mine!", // 0 Torvy
    "\x07"
    "Hold the action button\nfor tail attack after tail attack!", // 1 Torvy
});
static_assert(Ev0169Lines.AllCentred());

// The closing 3 is the number of poses listed before it. Play takes the first through
// UpgradeFirstPose and asks for the others as 2 and 3, so the two must change together.
const UpgradeSceneRow Ev0169Row = {
    EventId::ItemRhythmBadge,
    UpgradeBody::Torvy,
    {-789.0f, 100.25f, 904.0f},
    0,
    63642,
    0,
    1624,
    {3.5f, 230, 6.0f, 0, 16384, 0, -67355, 20.6f},
    {80, {-791.02f, 105.97f, 915.49f}, 64277, 63717, 0, EventCurve::Cosine},
    {-11.764f, 23.0f, 6.254f},
    &UpgradeLightPathC,
    3.0f,
    {{{19, 0.1f, 0, 16}, {20, 0.2f, 1, 8}, {26, 0.6f, 0, 8}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

void Play() {
    UpgradeOpening();
    UpgradeCommonVoice();
    UpgradePlace(Ev0169Row);
    UpgradeFirstPose(Cast, Ev0169Row, true);
    UpgradeCircle(Ev0169Row);
    UpgradeNamingLine(Ev0169Row.voice, Ev0169Lines.Line(0));
    UpgradeNextPose(Cast, Ev0169Row, 2);
    UpgradeLight(Ev0169Row, Ev0169.light);
    EV_Wait(35);
    EV_MsgShowTimed(0, Ev0169Lines.Line(1));
    EV_Wait(40);
    UpgradeNextPose(Cast, Ev0169Row, 3);
    UpgradeLastShotMove(Ev0169Row);
    UpgradeShotSound();
    EV_Wait(30);
    UpgradeSoundFade(-80, 80);
    EV_Wait(40);
    // The second line stays up until the voice is over, however long that runs past the waits of
    // 30 and 40 above.
    EV_WaitVoiceEnd();
    EV_MsgClose();
    UpgradeFreeLight(Ev0169.light);
    EV_Wait(10);
}

void CleanUp() {
    UpgradeCleanUp({&Ev0169.light}, {.stopVoice = false, .closeWindow = false});
}

} // namespace

void Ev0169Main(int32_t mode) {
    RunUpgradeScene(mode, Ev0169, Play, CleanUp);
}

const EventHeader Ev0169Header = {Ev0169Main, nullptr};

void BindEv0169() {
    BindUpgradeScene(Ev0169Row, Cast);
}

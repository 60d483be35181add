// Zibex takes the Crystal Ring.
#include "events/scripts/short/ev0165.h"

#include "events/event_api.h"
#include "events/event_runtime.h"

// Play walks through the shared upgrade steps, most of them driven by Ev0165Row, while
// RunUpgradeScene picks between Play and CleanUp by mode. The poses come from Cast, so BindEv0165
// has to run before the scene is played. The light is kept in Ev0165 so that CleanUp can reach it.
Ev0165Work Ev0165;

constexpr EventMessageTable<2> Ev0165Lines = EnglishInEverySlot<2>({
    "\x07"
    "Hey, a Crystal Ring!", // 0 Zibex
    "\x07"
    "My light-speed dash charges\nin half the time!", // 1 Zibex
});
static_assert(Ev0165Lines.AllCentred());

const UpgradeSceneRow Ev0165Row = {
    EventId::ItemCrystalRing,
    UpgradeBody::Zibex,
    {-305.0f, 45.0f, 1541.0f},
    62811,
    64965,
    0,
    1867,
    {6.0f, 250, 8.0f, 0, 23666, 0, -65535, 11.0f},
    {50, {-305.0f, 51.79f, 1550.1f}, 63661, 1, 0, EventCurve::Cosine},
    {-11.764f, 23.0f, 6.254f},
    &UpgradeLightPathC,
    2.5f,
    {{{31, 0.18f, 0, 16}, {23, 0.3f, 1, 16}, {16, 0.3f, 0, 16}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

void Play() {
    UpgradeOpening();
    UpgradePlace(Ev0165Row);
    UpgradeCommonVoice();
    UpgradeCircle(Ev0165Row);
    UpgradeFirstPose(Cast, Ev0165Row, false);
    EV_Wait(50);
    UpgradeLight(Ev0165Row, Ev0165.light);
    EV_WaitVoiceEnd();
    EV_PlayVoiceAfter(Ev0165Row.voice);
    EV_MsgShowTimed(0, Ev0165Lines.Line(0));
    // The first pose was set by UpgradeFirstPose; the numbers 2 and 3 here and below bring the
    // row's three pose entries to their end.
    UpgradeNextPose(Cast, Ev0165Row, 2);
    EV_Wait(20);
    EV_MsgShowTimed(0, Ev0165Lines.Line(1));
    EV_Wait(50);
    UpgradeNextPose(Cast, Ev0165Row, 3);
    EV_Wait(30);
    UpgradeLastShotMove(Ev0165Row);
    UpgradeShotSound();
    UpgradeSoundFade(-80, 80);
    EV_Wait(50);
    EV_WaitVoiceEnd();
    EV_MsgClose();
}

void CleanUp() {
    // A scene cut short never reaches the EV_MsgClose at the end of Play, so the window is closed
    // here too.
    UpgradeCleanUp({&Ev0165.light}, {.stopVoice = true, .closeWindow = true});
}

} // namespace

void Ev0165Main(int32_t mode) {
    RunUpgradeScene(mode, Ev0165, Play, CleanUp);
}

const EventHeader Ev0165Header = {Ev0165Main, nullptr};

void BindEv0165() {
    BindUpgradeScene(Ev0165Row, Cast);
}

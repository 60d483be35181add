// Torvy takes the Jet Anklet.
#include "events/scripts/short/ev0168.h"

#include "events/event_api.h"
#include "events/event_runtime.h"

// Runs one item scene from a data row and a list of steps. Play passes Ev0168Row to the shared
// steps for the place, camera circle, light, poses and last shot, and RunUpgradeScene receives
// Play and CleanUp as a pair. Both of those use Ev0168.light: Play frees it at the end, and
// CleanUp hands on its address.
Ev0168Work Ev0168;

constexpr EventMessageTable<2> Ev0168Lines = EnglishInEverySlot<2>({
    "\x07"
    "Look at that, a Jet Anklet!", // 0 Torvy
    "\x07"
    "Now I can fly even faster!", // 1 Torvy
});
static_assert(Ev0168Lines.AllCentred());

const UpgradeSceneRow Ev0168Row = {
    EventId::ItemJetAnklet,
    UpgradeBody::Torvy,
    {697.92f, 47.99f, 1255.25f},
    0,
    62460,
    0,
    1866,
    {3.5f, 250, 6.0f, 0, -63715, 0, 0, 10.6f},
    {70, {697.92f, 53.07f, 1261.96f}, 1169, 0, 0, EventCurve::Cosine},
    {-11.764f, 23.0f, 6.254f},
    &UpgradeLightPathC,
    3.5f,
    {{{19, 0.1f, 0, 16}, {20, 1.0f, 1, 16}, {26, 0.6f, 0, 16}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

void Play() {
    UpgradeOpening();
    UpgradePlace(Ev0168Row);
    UpgradeCommonVoice();
    UpgradeCircle(Ev0168Row);
    UpgradeFirstPose(Cast, Ev0168Row, true);
    EV_Wait(35);
    // The wait of 35 comes first and then whatever is left of the common voice, so voice 1866 is
    // started no sooner than 35 after the first pose.
    EV_WaitVoiceEnd();
    EV_PlayVoiceAfter(Ev0168Row.voice);
    EV_MsgShowTimed(0, Ev0168Lines.Line(0));
    UpgradeLight(Ev0168Row, Ev0168.light);
    UpgradeNextPose(Cast, Ev0168Row, 2);
    EV_Wait(25);
    EV_MsgShowTimed(0, Ev0168Lines.Line(1));
    EV_WaitVoiceEnd();
    UpgradeShotSound();
    EV_Wait(30);
    UpgradeNextPose(Cast, Ev0168Row, 3);
    EV_Wait(30);
    EV_MsgClose();
    UpgradeLastShotMove(Ev0168Row);
    EV_Wait(1);
    UpgradeSoundFade(-80, 80);
    EV_Wait(70);
    UpgradeFreeLight(Ev0168.light);
    EV_Wait(10);
}

void CleanUp() {
    // Both flags are written out as false: this scene asks for neither a voice stop nor a window
    // close.
    UpgradeCleanUp({&Ev0168.light}, {.stopVoice = false, .closeWindow = false});
}

} // namespace

void Ev0168Main(int32_t mode) {
    RunUpgradeScene(mode, Ev0168, Play, CleanUp);
}

const EventHeader Ev0168Header = {Ev0168Main, nullptr};

void BindEv0168() {
    BindUpgradeScene(Ev0168Row, Cast);
}

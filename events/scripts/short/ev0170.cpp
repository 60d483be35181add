// Gub takes the Power Rod.
#include "events/scripts/short/ev0170.h"

#include "events/event_api.h"
#include "events/event_runtime.h"

// Plays a short item scene in which the second pose is asked for before the camera circle starts.
// Play reads its values from Ev0170Row through the shared steps, and RunUpgradeScene is given it
// along with CleanUp. Cast ties the poses to the binding, and Ev0170.light ties the light to its
// release.
Ev0170Work Ev0170;

constexpr EventMessageTable<2> Ev0170Lines = EnglishInEverySlot<2>({
    "\x07"
    "Oh, a Power Rod!", // 0 Gub
    "\x07"
    "Now I can cast my line\nmuch farther.", // 1 Gub
});
static_assert(Ev0170Lines.AllCentred());

const UpgradeSceneRow Ev0170Row = {
    EventId::ItemPowerRod,
    UpgradeBody::Gub,
    {1305.05f, 120.42f, -705.03f},
    0,
    59873,
    0,
    1629,
    {10.0f, 200, 15.0f, 0, 12743, 0, -70996, 25.0f},
    {100, {1296.67f, 135.81f, -690.51f}, 63478, 60076, 0, EventCurve::Cosine},
    {6.803f, 32.9997f, 30.68f},
    &UpgradeLightPathA,
    4.0f,
    {{{20, 0.2f, 0, 16}, {22, 0.5f, 1, 8}, {28, 0.3f, 0, 16}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

void Play() {
    UpgradeOpening();
    UpgradePlace(Ev0170Row);
    UpgradeFirstPose(Cast, Ev0170Row, true);
    UpgradeCommonVoice();
    UpgradeNextPose(Cast, Ev0170Row, 2);
    UpgradeCircle(Ev0170Row);
    UpgradeNamingLine(Ev0170Row.voice, Ev0170Lines.Line(0));
    // The false overrides a default that most of the neighbouring scenes leave in place, so
    // dropping it would change how the light step runs.
    UpgradeLight(Ev0170Row, Ev0170.light, false);
    EV_Wait(10);
    EV_MsgShowTimed(0, Ev0170Lines.Line(1));
    EV_Wait(45);
    // The second line is held for at least 45 and until the voice ends; only then do the closing
    // sound, camera move and last pose begin.
    EV_WaitVoiceEnd();
    UpgradeShotSound();
    UpgradeLastShotMove(Ev0170Row);
    UpgradeNextPose(Cast, Ev0170Row, 3);
    EV_Wait(40);
    EV_MsgClose();
    UpgradeSoundFade(-80, 80);
    EV_Wait(60);
    UpgradeFreeLight(Ev0170.light);
    EV_Wait(1);
}

void CleanUp() {
    UpgradeCleanUp({&Ev0170.light}, {.stopVoice = false, .closeWindow = false});
}

} // namespace

void Ev0170Main(int32_t mode) {
    RunUpgradeScene(mode, Ev0170, Play, CleanUp);
}

const EventHeader Ev0170Header = {Ev0170Main, nullptr};

void BindEv0170() {
    BindUpgradeScene(Ev0170Row, Cast);
}

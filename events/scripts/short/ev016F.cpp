// Q-702 takes the Jet Booster.
#include "events/scripts/short/ev016F.h"

#include "events/event_api.h"
#include "events/event_runtime.h"

// Plays an item scene that goes through four poses. Play places the character, circles it, speaks
// the naming line and sets the light going, then spaces the last poses before the closing camera
// move. Ev016FRow feeds those steps, Cast carries the poses, and Ev016F.light is the reference
// that Play frees and CleanUp passes on.
Ev016FWork Ev016F;

constexpr EventMessageTable<2> Ev016FLines = EnglishInEverySlot<2>({
    "\x07"
    "Jet Booster fitted.", // 0 Q-702, voice 1554
    "\x07"
    "Hold the jump button\nto hover for a while.", // 1 Q-702
});
static_assert(Ev016FLines.AllCentred());

// Four poses are listed, so the closing count is 4 and Play may ask for poses up to 4. Dropping
// one means changing the count and the last UpgradeNextPose call too.
const UpgradeSceneRow Ev016FRow = {
    EventId::ItemJetBooster,
    UpgradeBody::Q702,
    {-73.17f, 1.0f, -36.76f},
    0,
    2937,
    0,
    1554,
    {13.5f, 250, 18.0f, 1820, 25486, 0, -63715, 28.0f},
    {100, {-70.0f, 17.41f, -18.85f}, 63874, 1821, 0, EventCurve::Cosine},
    {6.803f, 35.9997f, 30.68f},
    &UpgradeLightPathA,
    3.0f,
    {{{66, 0.2f, 0, 8}, {67, 0.4f, 1, 16}, {68, 0.4f, 0, 8}, {2, 1.0f, 1, 16}}},
    4,
};

namespace {

UpgradeSceneCast Cast;

void Play() {
    UpgradeOpening();
    UpgradePlace(Ev016FRow);
    UpgradeFirstPose(Cast, Ev016FRow, true);
    UpgradeCommonVoice();
    UpgradeCircle(Ev016FRow);
    UpgradeNextPose(Cast, Ev016FRow, 2);
    UpgradeNamingLine(Ev016FRow.voice, Ev016FLines.Line(0));
    UpgradeLight(Ev016FRow, Ev016F.light);
    EV_Wait(25);
    EV_MsgShowTimed(60, Ev016FLines.Line(1));
    EV_Wait(5);
    UpgradeNextPose(Cast, Ev016FRow, 3);
    EV_Wait(40);
    UpgradeNextPose(Cast, Ev016FRow, 4);
    EV_Wait(40);
    UpgradeLastShotMove(Ev016FRow);
    UpgradeShotSound();
    EV_Wait(35);
    UpgradeSoundFade(-120, 120);
    EV_Wait(80);
    EV_MsgClose();
    EV_Wait(10);
    UpgradeFreeLight(Ev016F.light);
    EV_Wait(1);
    // The window and the light are already gone by now; this only keeps the scene from ending
    // while the voice still runs.
    EV_WaitVoiceEnd();
}

void CleanUp() {
    UpgradeCleanUp({&Ev016F.light}, {.stopVoice = false, .closeWindow = false});
}

} // namespace

void Ev016FMain(int32_t mode) {
    RunUpgradeScene(mode, Ev016F, Play, CleanUp);
}

const EventHeader Ev016FHeader = {Ev016FMain, nullptr};

void BindEv016F() {
    BindUpgradeScene(Ev016FRow, Cast);
}

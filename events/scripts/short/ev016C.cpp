// Ryn takes the Long Hammer.
#include "events/scripts/short/ev016C.h"

#include "characters/ryn/ryn.h"
#include "events/event_api.h"
#include "events/event_runtime.h"

// Plays an item scene that also changes the character's hammer for a while. Play raises a float
// parameter after the first pose and lets it go near the end, and CleanUp lets it go too, so the
// change does not outlast the scene. The other steps take their values from Ev016CRow, with Cast
// for the poses and Ev016C.light for the light.
Ev016CWork Ev016C;

constexpr EventMessageTable<2> Ev016CLines = EnglishInEverySlot<2>({
    "\x07"
    "A Long Hammer! Look how big it is!", // 0 Ryn, voice 1556
    "\x07"
    "It reaches much farther!\nNow try a hammer spin!", // 1 Ryn
});
static_assert(Ev016CLines.AllCentred());

const UpgradeSceneRow Ev016CRow = {
    EventId::ItemLongHammer,
    UpgradeBody::Ryn,
    {0.55f, 12.79f, 0.15f},
    0,
    62586,
    0,
    1556,
    {4.5f, 200, 8.0f, 0, 63716, 0, 5461, 16.0f},
    {100, {-1.21f, 19.51f, 10.13f}, 63290, 63717, 0, EventCurve::Cosine},
    {7.535f, 27.0f, 13.89f},
    &UpgradeLightPathB,
    2.5f,
    {{{19, 0.2f, 0, 16}, {20, 0.2f, 1, 8}, {26, 0.4f, 0, 8}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

void ReleaseHammer() {
    // Let go while an event runs, the hammer shrinks back on its own.
    SetRynFloatParam(kEv016CHammerSlot, 0.0f);
}

void Play() {
    UpgradeOpening();
    UpgradeCommonVoice();
    UpgradePlace(Ev016CRow);
    UpgradeFirstPose(Cast, Ev016CRow, true);
    SetRynFloatParam(kEv016CHammerSlot, kEv016CHammerScale);
    UpgradeCircle(Ev016CRow);
    UpgradeNextPose(Cast, Ev016CRow, 2);
    UpgradeNamingLine(Ev016CRow.voice, Ev016CLines.Line(0));
    UpgradeLight(Ev016CRow, Ev016C.light);
    EV_Wait(35);
    EV_MsgShowTimed(50, Ev016CLines.Line(1));
    EV_Wait(80);
    UpgradeNextPose(Cast, Ev016CRow, 3);
    EV_Wait(5);
    UpgradeLastShotMove(Ev016CRow);
    UpgradeShotSound();
    UpgradeSoundFade(-80, 80);
    EV_Wait(50);
    // Let go here and not at the very end: waits of 60, 10 and 1 still follow, which leaves the
    // hammer time to shrink while the scene runs.
    ReleaseHammer();
    EV_Wait(60);
    EV_MsgClose();
    EV_Wait(10);
    UpgradeFreeLight(Ev016C.light);
    EV_Wait(1);
    // CleanUp does not ask for the voice to be stopped, so Play stays here until it has ended by
    // itself.
    EV_WaitVoiceEnd();
}

void CleanUp() {
    UpgradeCleanUp({&Ev016C.light}, {.stopVoice = false, .closeWindow = false, .afterSoundFreed = ReleaseHammer});
}

} // namespace

void Ev016CMain(int32_t mode) {
    RunUpgradeScene(mode, Ev016C, Play, CleanUp);
}

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what lets other files link to this one.
const EventHeader Ev016CHeader = {Ev016CMain, nullptr};

void BindEv016C() {
    BindUpgradeScene(Ev016CRow, Cast);
}

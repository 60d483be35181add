// Gub takes the Life Belt.
#include "events/scripts/short/ev0171.h"

#include "events/event_api.h"
#include "events/event_runtime.h"

// Plays an item scene whose second line comes well after the first. Play sends Ev0171Row through
// the shared steps, waits out the voice, and then starts the camera, sound and last pose together.
// Cast is shared with BindEv0171, and Ev0171.light is shared with CleanUp, which also asks for the
// voice to be stopped.
Ev0171Work Ev0171;

// Each \x07 is kept apart from its text because both lines begin with A, a hex digit. Written
// together, \x07A would be one character, 0x7A, a letter z.
constexpr EventMessageTable<2> Ev0171Lines = EnglishInEverySlot<2>({
    "\x07"
    "A Life Belt! It keeps me\nafloat on the water.", // 0 Gub
    "\x07"
    "And if I jump while I float,\nI dive right under!", // 1 Gub
});
static_assert(Ev0171Lines.AllCentred());

const UpgradeSceneRow Ev0171Row = {
    EventId::ItemLifeBelt,
    UpgradeBody::Gub,
    {-951.0f, 28.0f, 255.0f},
    0,
    48177,
    0,
    1628,
    {10.0f, 230, 15.0f, 0, 54613, 0, -20024, 30.0f},
    {120, {-973.63f, 42.014f, 246.77f}, 63814, 45512, 0, EventCurve::Cosine},
    {6.803f, 35.9997f, 30.68f},
    &UpgradeLightPathA,
    2.5f,
    {{{18, 0.2f, 0, 16}, {24, 0.5f, 1, 8}, {28, 0.25f, 0, 8}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

void Play() {
    UpgradeOpening();
    UpgradePlace(Ev0171Row);
    UpgradeFirstPose(Cast, Ev0171Row, true);
    UpgradeCommonVoice();
    UpgradeCircle(Ev0171Row);
    UpgradeNextPose(Cast, Ev0171Row, 2);
    UpgradeNamingLine(Ev0171Row.voice, Ev0171Lines.Line(0));
    UpgradeLight(Ev0171Row, Ev0171.light, false);
    EV_Wait(40);
    // Adds to the 40 above, so the second line is shown 90 after the light step.
    EV_Wait(50);
    EV_MsgShowTimed(0, Ev0171Lines.Line(1));
    EV_Wait(25);
    EV_WaitVoiceEnd();
    UpgradeLastShotMove(Ev0171Row);
    UpgradeShotSound();
    UpgradeNextPose(Cast, Ev0171Row, 3);
    EV_Wait(110);
    UpgradeSoundFade(-120, 120);
    EV_Wait(30);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    UpgradeFreeLight(Ev0171.light);
    EV_Wait(1);
}

void CleanUp() {
    UpgradeCleanUp({&Ev0171.light}, {.stopVoice = true, .closeWindow = false});
}

} // namespace

void Ev0171Main(int32_t mode) {
    RunUpgradeScene(mode, Ev0171, Play, CleanUp);
}

const EventHeader Ev0171Header = {Ev0171Main, nullptr};

void BindEv0171() {
    BindUpgradeScene(Ev0171Row, Cast);
}

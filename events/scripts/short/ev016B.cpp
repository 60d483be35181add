// Brakklod takes the Shovel Claw.
#include "events/scripts/short/ev016B.h"

#include "core/flow/sound_sets.h"
#include "events/event_api.h"
#include "events/event_runtime.h"

Ev016BWork Ev016B;

constexpr EventMessageTable<2> Ev016BLines = EnglishInEverySlot<2>({
    "\x07"
    "A Shovel Claw! Now I can dig\nthrough earth and rock alike.", // 0 Brakklod
    "\x07"
    "Press jump and action\ntogether to dig in!", // 1 Brakklod
});
static_assert(Ev016BLines.AllCentred());

const UpgradeSceneRow Ev016BRow = {
    EventId::ItemShovelClaw,
    UpgradeBody::Brakklod,
    {1300.0f, -1.56f, -290.0f},
    0,
    14584,
    0,
    1625,
    {4.5f, 250, 8.0f, 0, 21845, 0, -50971, 16.0f},
    {150, {1308.79f, 8.46f, -288.44f}, 64058, 14564, 0, EventCurve::Cosine},
    {7.535f, 27.0f, 13.89f},
    &UpgradeLightPathB,
    2.0f,
    {{{29, 0.1f, 0, 8}, {30, 0.2f, 1, 8}, {31, 0.4f, 0, 8}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

void Play() {
    UpgradeOpening();
    UpgradeCommonVoice();
    UpgradePlace(Ev016BRow);
    UpgradeFirstPose(Cast, Ev016BRow, true);
    UpgradeCircle(Ev016BRow);
    UpgradeNamingLine(Ev016BRow.voice, Ev016BLines.Line(0));
    UpgradeLight(Ev016BRow, Ev016B.light);
    UpgradeNextPose(Cast, Ev016BRow, 2);
    EV_Wait(35);
    // Together with the 35 above, this keeps pose 2 for 115 before pose 3 and the last camera move
    // begin.
    EV_Wait(80);
    UpgradeNextPose(Cast, Ev016BRow, 3);
    UpgradeLastShotMove(Ev016BRow);
    EV_Wait(30);
    EV_MsgShowTimed(0, Ev016BLines.Line(1));
    // The second line has no voice call of its own, so this waits out the voice begun with the
    // naming line. The closing sound and the fade come only after it.
    EV_WaitVoiceEnd();
    EV_Wait(5);
    UpgradeShotSound();
    UpgradeSoundFade(-80, 80);
    EV_Wait(100);
    EV_MsgClose();
    EV_Wait(10);
    UpgradeFreeLight(Ev016B.light);
    EV_Wait(1);
}

void CleanUp() {
    UpgradeCleanUp({&Ev016B.light}, {.stopVoice = true, .closeWindow = true});
}

} // namespace

// The bank is loaded before RunUpgradeScene so that the request comes ahead of any step in Play
// that makes a sound.
void Ev016BMain(int32_t mode) {
    // Every call, whatever the mode: the loader keeps a bank already loaded.
    LoadSoundBank(kEv016BSoundBank);
    RunUpgradeScene(mode, Ev016B, Play, CleanUp);
}

const EventHeader Ev016BHeader = {Ev016BMain, nullptr};

void BindEv016B() {
    BindUpgradeScene(Ev016BRow, Cast);
}

// Ryn takes the Warrior Feather.
#include "events/scripts/short/ev016D.h"

#include "events/event_api.h"
#include "events/event_runtime.h"

// Plays an item scene with one voice and three lines of text. Play hands Ev016DRow to the shared
// steps and sets the pace with its own waits, while Cast carries the poses and is bound with the
// row. Ev016D.light is given to the light step, freed at the end of Play and also passed on by
// CleanUp.
Ev016DWork Ev016D;

constexpr EventMessageTable<3> Ev016DLines = EnglishInEverySlot<3>({
    "\x07"
    "A Warrior Feather! Now I can do\nthe spinning hammer attack!", // 0 Ryn
    "\x07"
    "I hold the action button", // 1 Ryn
    "\x07"
    "and turn the direction key\nround in a circle!", // 2 Ryn
});
static_assert(Ev016DLines.AllCentred());

// Place and heading are the same as in the Long Hammer scene, so a change to the spot probably
// belongs in both rows.
const UpgradeSceneRow Ev016DRow = {
    EventId::ItemWarriorFeather,
    UpgradeBody::Ryn,
    {0.55f, 12.79f, 0.15f},
    0,
    62586,
    0,
    1627,
    {4.5f, 310, 8.0f, 0, 81920, 0, -1819, 16.0f},
    {100, {-0.82f, 19.97f, 7.72f}, 63390, 63641, 0, EventCurve::Cosine},
    {9.535f, 27.0f, 13.89f},
    &UpgradeLightPathB,
    2.5f,
    {{{18, 0.2f, 0, 8}, {21, 0.2f, 1, 16}, {26, 0.4f, 0, 16}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

void Play() {
    UpgradeOpening();
    UpgradePlace(Ev016DRow);
    UpgradeFirstPose(Cast, Ev016DRow, true);
    UpgradeCommonVoice();
    UpgradeCircle(Ev016DRow);
    UpgradeNextPose(Cast, Ev016DRow, 2);
    EV_Wait(10);
    EV_WaitVoiceEnd();
    EV_PlayVoiceAfter(Ev016DRow.voice);
    EV_MsgShowTimed(60, Ev016DLines.Line(0));
    UpgradeLight(Ev016DRow, Ev016D.light);
    EV_Wait(105);
    EV_MsgShowTimed(60, Ev016DLines.Line(1));
    // No wait stands between this line and the one before it. Any pause between the two has to
    // come from EV_MsgShowTimed itself, not from Play.
    EV_MsgShowTimed(30, Ev016DLines.Line(2));
    UpgradeNextPose(Cast, Ev016DRow, 3);
    EV_Wait(35);
    // The camera leaves only when the voice is over, and at least 35 after the last pose was asked
    // for.
    EV_WaitVoiceEnd();
    UpgradeLastShotMove(Ev016DRow);
    UpgradeShotSound();
    UpgradeSoundFade(-120, 120);
    EV_Wait(80);
    EV_MsgClose();
    EV_Wait(10);
    UpgradeFreeLight(Ev016D.light);
    EV_Wait(1);
}

void CleanUp() {
    UpgradeCleanUp({&Ev016D.light}, {.stopVoice = false, .closeWindow = false});
}

} // namespace

void Ev016DMain(int32_t mode) {
    RunUpgradeScene(mode, Ev016D, Play, CleanUp);
}

const EventHeader Ev016DHeader = {Ev016DMain, nullptr};

void BindEv016D() {
    BindUpgradeScene(Ev016DRow, Cast);
}

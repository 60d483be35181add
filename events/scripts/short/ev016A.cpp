// Brakklod takes the Fighting Gloves.
#include "events/scripts/short/ev016A.h"

#include "events/event_api.h"
#include "events/event_runtime.h"

// Plays an item scene whose four lines each have their own voice. The first voice comes from the
// row and the next three are numbered in Play, which sets them between the pose changes.
// RunUpgradeScene gets Play with CleanUp, and Ev016A.light is the light reference they share.
Ev016AWork Ev016A;

// The \x07 stands as its own literal because a hex escape takes in any hex digits after it. Joined
// to the first line, \x07F would be read as the single value 0x7F and the F of Fighting would be
// lost.
constexpr EventMessageTable<4> Ev016ALines = EnglishInEverySlot<4>({
    "\x07"
    "Fighting Gloves. These will do.", // 0 Brakklod, voice 1929
    "\x07"
    "Hold the action button\nto gather my strength,", // 1 Brakklod, voice 1930
    "\x07"
    "then let it go,", // 2 Brakklod, voice 1931
    "\x07"
    "and my charged punch lands!", // 3 Brakklod, voice 1932
});
static_assert(Ev016ALines.AllCentred());

const UpgradeSceneRow Ev016ARow = {
    EventId::ItemFightingGloves,
    UpgradeBody::Brakklod,
    {1367.87f, 417.0f, -40.0f},
    84,
    40842,
    0,
    1929,
    {6.0f, 390, 8.0f, 0, 69177, 0, -25485, 16.0f},
    {70, {1360.77f, 424.38f, -48.49f}, 64242, 40031, 0, EventCurve::Linear},
    {7.535f, 27.0f, 13.89f},
    &UpgradeLightPathB,
    1.5f,
    {{{32, 0.1f, 0, 16}, {33, 0.2f, 1, 16}, {34, 0.3f, 0, 16}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

void Play() {
    UpgradeOpening();
    UpgradePlace(Ev016ARow);
    UpgradeCommonVoice();
    UpgradeFirstPose(Cast, Ev016ARow, true);
    UpgradeCircle(Ev016ARow);
    UpgradeNamingLine(Ev016ARow.voice, Ev016ALines.Line(0));
    UpgradeLight(Ev016ARow, Ev016A.light);
    EV_Wait(35);
    UpgradeNextPose(Cast, Ev016ARow, 2);
    // Voices 1930 to 1932 follow on from the row's 1929, one to a line. A line moved or added here
    // must keep its voice call just before it.
    EV_PlayVoiceAfter(1930);
    EV_MsgShowTimed(0, Ev016ALines.Line(1));
    EV_Wait(70);
    UpgradeNextPose(Cast, Ev016ARow, 3);
    EV_PlayVoiceAfter(1931);
    EV_MsgShowTimed(0, Ev016ALines.Line(2));
    UpgradeShotSound();
    EV_PlayVoiceAfter(1932);
    EV_MsgShowTimed(0, Ev016ALines.Line(3));
    EV_Wait(40);
    UpgradeLastShotMove(Ev016ARow);
    EV_Wait(30);
    EV_WaitVoiceEnd();
    UpgradeSoundFade(-120, 120);
    EV_Wait(70);
    EV_MsgClose();
    EV_Wait(10);
    UpgradeFreeLight(Ev016A.light);
    EV_Wait(1);
}

void CleanUp() {
    UpgradeCleanUp({&Ev016A.light}, {.stopVoice = true, .closeWindow = true});
}

} // namespace

void Ev016AMain(int32_t mode) {
    RunUpgradeScene(mode, Ev016A, Play, CleanUp);
}

const EventHeader Ev016AHeader = {Ev016AMain, nullptr};

void BindEv016A() {
    BindUpgradeScene(Ev016ARow, Cast);
}

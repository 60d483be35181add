// Q-702 takes the Laser Blaster.
#include "events/scripts/short/ev016E.h"

#include "events/event_api.h"
#include "events/event_runtime.h"

// Plays an item scene without moving the character to a set place or the camera to a last shot.
// Play turns it, circles it, then switches the camera's follow and look off where other scenes
// start a closing move. The row still supplies the heading, voice, circle, light and four poses,
// and Ev016E.light is shared with CleanUp.
Ev016EWork Ev016E;

constexpr EventMessageTable<2> Ev016ELines = EnglishInEverySlot<2>({
    "\x07"
    "Laser Blaster fitted.", // 0 Q-702, voice 1555
    "\x07"
    "Its shot strikes every enemy\nacross a wide area.", // 1 Q-702
});
static_assert(Ev016ELines.AllCentred());

// Its spot is where it took the blaster: only the heading is set, and the
// camera stays where its circle ends.
const UpgradeSceneRow Ev016ERow = {
    EventId::ItemLaserBlaster,
    UpgradeBody::Q702,
    {0.0f, 0.0f, 0.0f},
    0,
    46659,
    0,
    1555,
    {14.5f, 250, 10.0f, 0, 69177, 0, -18203, 30.0f},
    {0, {0.0f, 0.0f, 0.0f}, 0, 0, 0, EventCurve::Cosine},
    {6.803f, 35.9997f, 30.68f},
    &UpgradeLightPathA,
    3.0f,
    {{{69, 0.3f, 0, 16}, {70, 0.5f, 1, 8}, {71, 0.4f, 0, 16}, {2, 1.0f, 1, 16}}},
    4,
};

namespace {

UpgradeSceneCast Cast;

void Play() {
    UpgradeOpening();
    UpgradeCommonVoice();
    // UpgradePlace must not replace this call: the row's position is all zeros, and the character
    // is meant to stay where it stands.
    UpgradeTurnOnly(Ev016ERow);
    EV_Wait(1);
    UpgradeFirstPose(Cast, Ev016ERow, true);
    UpgradeCircle(Ev016ERow);
    UpgradeNextPose(Cast, Ev016ERow, 2);
    UpgradeNamingLine(Ev016ERow.voice, Ev016ELines.Line(0));
    UpgradeLight(Ev016ERow, Ev016E.light);
    EV_Wait(35);
    EV_MsgShowTimed(60, Ev016ELines.Line(1));
    EV_Wait(5);
    UpgradeNextPose(Cast, Ev016ERow, 3);
    EV_Wait(35);
    // With follow and look both off, nothing in the rest of Play moves the camera, so the final
    // pose is seen from the end of the circle.
    EV_CameraFollowOff();
    EV_CameraLookOff();
    UpgradeShotSound();
    UpgradeNextPose(Cast, Ev016ERow, 4);
    EV_Wait(40);
    EV_MsgClose();
    UpgradeSoundFade(-120, 120);
    EV_Wait(70);
    UpgradeFreeLight(Ev016E.light);
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

void CleanUp() {
    UpgradeCleanUp({&Ev016E.light}, {.stopVoice = false, .closeWindow = false});
}

} // namespace

void Ev016EMain(int32_t mode) {
    RunUpgradeScene(mode, Ev016E, Play, CleanUp);
}

const EventHeader Ev016EHeader = {Ev016EMain, nullptr};

void BindEv016E() {
    BindUpgradeScene(Ev016ERow, Cast);
}

// Zibex takes the Light Speed Shoes.
#include "events/scripts/short/ev0166.h"

#include "events/event_api.h"
#include "events/event_runtime.h"

// Play explains the dash in six lines while the camera circles Zibex twice and then drifts to a
// fixed last shot. Two lights are used, one after the other, each with its own reference in
// Ev0166. CleanUp cuts to that same last shot, so the scene ends on one view however far Play got.
// BindEv0166 must run first, as the poses are taken from Cast.
Ev0166Work Ev0166;

constexpr EventMessageTable<6> Ev0166Lines = EnglishInEverySlot<6>({
    "\x07"
    "Light Speed Shoes? Cool!", // 0 Zibex
    "\x07"
    "Hold the action button\nto build up a charge,", // 1 Zibex
    "\x07"
    "then let go", // 2 Zibex
    "\x07"
    "and I dash off at light speed!", // 3 Zibex
    "\x07"
    "The dash runs along\nany line of rings.", // 4 Zibex
    "\x07"
    "With a trail of rings\nI can get almost anywhere!", // 5 Zibex
});
static_assert(Ev0166Lines.AllCentred());

const UpgradeSceneRow Ev0166Row = {
    EventId::ItemLightSpeedShoes,
    UpgradeBody::Zibex,
    {505.0f, -91.9f, 858.0f},
    0,
    32848,
    0,
    1865,
    {4.5f, 500, 8.0f, 0, 54613, 0, -100123, 25.0f},
    {0, {}, 0, 0, 0, EventCurve::Cosine}, // its own last shots, below
    {12.864f, 25.0f, -5.767f},
    &UpgradeLightPathD,
    3.0f,
    {{{27, 0.1f, 0, 16}, {24, 0.6f, 1, 16}, {14, 0.2f, 0, 16}}},
    3,
};

namespace {

UpgradeSceneCast Cast;

// The closer circle after the first light has gone.
constexpr UpgradeOrbit kSecondCircle = {4.5f, 170, 5.0f, 0, 10923, 0, -38228, 15.0f};

// The distance is 5.0 at both ends, so the camera neither nears nor recedes. Yaw falls from 10923
// to -38228, which is 49151 units in 170 frames, or about 289 a frame.
void SecondCircle() {
    EV_CameraLookAtTask(EventCurve::Cosine, 0, UpgradeCharacter(), 0.0f, kSecondCircle.lookHeight, 0.0f, 0);
    EV_CameraOrbitTask(EventCurve::Linear, kSecondCircle.frames, UpgradeCharacter(), kSecondCircle.height, 0,
                       kSecondCircle.startYaw, 0, kSecondCircle.distance, 0, kSecondCircle.endYaw, 0,
                       kSecondCircle.distance);
}

void CutToTheLastShot() {
    EV_CameraMoveA(EventCurve::Linear, 0, kEv0166LastAt.x, kEv0166LastAt.y, kEv0166LastAt.z);
    EV_CameraMoveB(EventCurve::Linear, 0, kEv0166LastAngleX, kEv0166LastAngleY, 0);
}

void Play() {
    UpgradeOpening();
    UpgradeCommonVoice();
    UpgradePlace(Ev0166Row);
    UpgradeCircle(Ev0166Row);
    UpgradeLight(Ev0166Row, Ev0166.firstLight);
    UpgradeNamingLine(Ev0166Row.voice, Ev0166Lines.Line(0));
    UpgradeFirstPose(Cast, Ev0166Row, false);
    EV_Wait(33);
    EV_MsgShowTimed(0, Ev0166Lines.Line(1));
    EV_Wait(40);
    UpgradeNextPose(Cast, Ev0166Row, 2);
    EV_Wait(50);
    EV_MsgShowTimed(40, Ev0166Lines.Line(2));
    EV_MsgShowTimed(0, Ev0166Lines.Line(3));
    EV_Wait(20);
    UpgradeShotSound();
    UpgradeFreeLight(Ev0166.firstLight);
    EV_Wait(60);
    SecondCircle();
    EV_MsgShowTimed(90, Ev0166Lines.Line(4));
    EV_Wait(1);
    UpgradeLight(Ev0166Row, Ev0166.secondLight);
    EV_Wait(1);
    // The hold of 90 and the two single-frame waits use about 92 of the circle's 170 frames, so it
    // is normally still turning here. Follow and look-at are dropped before the camera is set by
    // fixed point and angles.
    EV_CameraFollowOff();
    EV_CameraLookOff();
    EV_CameraMoveA(EventCurve::Linear, 0, 510.0f, -88.2f, 870.3f);
    EV_CameraMoveB(EventCurve::Linear, 0, 721, 2471, 0);
    // This drift takes 160 frames, but Play waits for the voice and not for the drift.
    EV_CameraMoveA(EventCurve::Linear, 160, kEv0166LastAt.x, kEv0166LastAt.y, kEv0166LastAt.z);
    EV_CameraMoveB(EventCurve::Linear, 160, kEv0166LastAngleX, kEv0166LastAngleY, 0);
    EV_Wait(50);
    UpgradeSoundFade(-120, 120);
    EV_MsgShowTimed(0, Ev0166Lines.Line(5));
    UpgradeNextPose(Cast, Ev0166Row, 3);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(20);
}

void CleanUp() {
    // The 0-frame cut uses the same point and angles as the end of Play's drift, so it also
    // finishes a drift still under way.
    CutToTheLastShot();
    EV_Wait(1);
    // Both references are passed because the scene can stop while either light is up.
    UpgradeCleanUp({&Ev0166.firstLight, &Ev0166.secondLight}, {.stopVoice = true, .closeWindow = true});
    EV_CameraFollowOff();
    EV_CameraLookOff();
}

} // namespace

void Ev0166Main(int32_t mode) {
    RunUpgradeScene(mode, Ev0166, Play, CleanUp);
}

const EventHeader Ev0166Header = {Ev0166Main, nullptr};

void BindEv0166() {
    BindUpgradeScene(Ev0166Row, Cast);
}

// The Vortalk 2 lands on the flying fortress.
#include "events/scripts/torvy/ev0054.h"

#include <array>
#include <cstddef>

#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/player_control.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/torvy/vortalk_two.h"
#include "objects/common/object_helpers.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays the landing as three steps in fixed order: Setting places Torvy and starts the plane on
// its path, TheGearLeftOff speaks the lines, and TheTouchdown waits on the deck for the plane. The
// flight runs on its own behind the talk, so the voice waits decide how far down the plane is at
// each cut. BindEv0054 must have laid the points and filled the packs before the scene plays. The
// plane's task reference is the only state kept between the steps and the clean-up.
Ev0054Work Ev0054;

constexpr EventMessageTable<7> Ev0054Lines = EnglishInEverySlot<7>({
    "\x07" "We're coming in close!",                 // 0 Torvy, voice 826
    "\x07" "Torvy, we have to land\non the fortress!",  // 1 Zibex, voice 827
    "\x07" "Uh-oh!",                                 // 2 Torvy, voice 828
    "\x07" "We've got a problem...",                 // 3 Torvy, voice 829
    "\x07" "What now?",                              // 4 Zibex, voice 830
    "\x07" "I forgot to put\nthe landing gear on!",  // 5 Torvy, voice 831
    "\x07" "Whoa-a-a-a-a!",                          // 6 Zibex, voice 832
});
static_assert(Ev0054Lines.AllCentred());

namespace {

// Zero until BindEv0054 lays them; Ev0054Flight keeps a pointer to this array, so it must outlive
// the scene and keep its size.
std::array<ActorPathPoint, kEv0054PathPoints> FlightPoints{};

// Sinking fast at first and levelling out over the last points.
float Levelling(float t) { return t * (2.0f - t); }

} // namespace

const ActorPath Ev0054Flight = {kEv0054PathPoints, FlightPoints.data()};

namespace {

constexpr int32_t kSoundSet = 85, kSoundSlots = 2, kMusic = 78, kFirstVoice = 826;
constexpr int32_t kTouchdown = 1325, kSoundFrames = 1800;
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

TexPackTableEntry Packs[3];

Task* Torvy() { return EV_GetPlayer(0); }
Task* Plane() { return Ev0054.plane; }
void Say(int line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev0054Lines.Line(static_cast<std::size_t>(line)));
}
void PlaneRuns(float speed) {
    EV_QueueAction(Plane(), VortalkTwoLandingAction(), VortalkTwoLandingTexlist(), speed, kLoop, 8);
}

void Setting() {
    StartTorvyScene(kSoundSet, kSoundSlots);
    SetMusic(kMusic);
    EV_SetPosition(Torvy(), kEv0054TorvyAt.x, kEv0054TorvyAt.y, kEv0054TorvyAt.z);
    EV_SetAngle(Torvy(), 0, 0, 0);
    EV_StopPlayer(0);
    EventShot(Lin, 0, -1145.3f, 1252.2f, -2293.4f, 0xEA35, 0xA1E7, 0xFE00);
    // The plane is made 12 above Torvy, then a frame later turned and put at the flight's start,
    // so that it already stands there when the path takes over.
    EV_CreateEffect(Ev0054.plane.Into(), kEv0054TorvyAt.x, kEv0054TorvyAt.y + 12.0f, kEv0054TorvyAt.z, 0, 0xD300, 0);
    EV_SetGroundFlags(Plane(), 0);
    EV_Wait(1);
    EV_SetAngle(Plane(), 0xFAD5, 0x323D, 0xF0FC);
    EV_SetPosition(Plane(), kEv0054FlightFrom.x, kEv0054FlightFrom.y, kEv0054FlightFrom.z);
    PlaneRuns(0.8f);
    // At 0.15 of a point a frame, the 95 gaps between 96 points take about 633 frames.
    EV_MoveAlongPath(Plane(), &Ev0054Flight, kEv0054PathSpeed, 0);
    EV_CameraFollowTask(Plane());
    EV_Wait(30);
}

// Beats 1-5: coming in close, and the gear left off.
void TheGearLeftOff() {
    Say(0);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EventShot(Lin, 0, -994.0f, 1207.8f, -2219.0f, 0xE935, 0xA4E7, 0xFC00);
    EV_CameraFollowTask(Plane());
    EV_Wait(10);
    Say(1);
    EV_Wait(1);
    EV_WaitVoiceEnd();
    EV_MsgFadeOut();
    Say(2);
    EV_CameraFollowOff();
    EV_Wait(30);
    Say(3);
    EV_Wait(1);
    Say(4);
    EventShot(Lin, 0, -480.1f, 1029.1f, -1917.0f, 0xE935, 0x1FE7, 0xFE00);
    EV_CameraLookAtTask(Ease, 1, Plane(), 0.0f, 0.0f, 0.0f, 0);
    EV_CameraMoveA(Ease, 150, -495.9f, 1025.0f, -1782.9f);
    Say(5);
    EV_Wait(1);
    Say(6);
    EV_Wait(1);
    EV_WaitVoiceEnd();
}

// Beats 6-9: the camera waits on the deck and the plane comes down on it.
void TheTouchdown() {
    // A move over 0 frames is a cut. The slow move that follows lasts 147 frames, the same as the
    // waits 62 + 85 below, so the camera comes to rest just as the plane touches down; change
    // these numbers together.
    EV_CameraMoveA(Lin, 0, -65.5f, 704.0f, -1116.5f);
    EV_CameraLookAtTask(Ease, 1, Plane(), 0.0f, 2.2f, 0.0f, 0xFF00);
    EV_CameraMoveA(Lin, 147, -40.7f, 702.0f, -1127.2f);
    EV_Wait(62);
    // Slot 1 is the last of the two set up in Setting. The sound is given 1800 frames but is
    // stopped by hand after the touchdown.
    StartEventSound(1, kTouchdown, kSoundFrames);
    SetEventSoundParamA(1, 120, 1);
    EV_Wait(85);
    EV_CreateSpriteOnTask(Plane(), 0, 0.0f, -13.0f, 0.0f, EightPictureEffectList());
    EV_SetSpriteSlotColor(0, 0.5f, 0.3f, 0.5f, 0.6f);
    StartRumbleTimed(0, 5);
    EV_CameraLookOff();
    EventShot(Lin, 80, -16.9f, 713.0f, -1063.5f, 0x023B, 0x89CF, 0xFF00);
    EV_MsgClose();
    StopEventSound(1);
    EV_DeleteSpriteSlot(0);
    // The same action again at an eighth of its flight speed, 0.1 against 0.8, now that the plane
    // is down.
    PlaneRuns(0.1f);
    EV_Wait(70);
    EventShot(Lin, 50, -18.0f, 713.7f, -1077.8f, 0x003B, 0x85CF, 0xFF00);
    EV_Wait(60);
}

// Sets Torvy's end place here and not in the played steps, so a skip at any moment leaves him on
// the same spot. The path queue is cleared before the plane's reference is freed, because Plane()
// reads that reference. Sprite slot 0 is deleted again in case the skip fell while it was in use.
void CleanUp() {
    EV_StopPlayer(0);
    EV_CameraOff();
    EV_EnableControl();
    EV_SetPosition(Torvy(), kEv0054TorvyEnd.x, kEv0054TorvyEnd.y, kEv0054TorvyEnd.z);
    EV_SetAngle(Torvy(), 0, 0, 0);
    EV_ClearPathQueue(Plane());
    FreeTaskRef(Ev0054.plane);
    EV_DeleteSpriteSlot(0);
    FreeEventSoundSlots();
}

} // namespace

void Ev0054Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev0054);
        Setting();
        TheGearLeftOff();
        TheTouchdown();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0054Header = {Ev0054Main, Packs};

void BindEv0054() {
    Packs[0] = {"EV_VT2CHANGE_WITH_ZIBEX", VortalkTwoLandingTexlist()};
    Packs[1] = {nullptr, EightPictureEffectList()};
    Packs[2] = {nullptr, nullptr};
    // Levelling turns an even t into t * (2 - t): 0 stays 0, 0.5 becomes 0.75 and 1 stays 1, so
    // three quarters of the way is done by the middle.
    LayWay(FlightPoints, kEv0054FlightFrom, kEv0054FlightTo, Levelling);
}

// Zibex arrives in the past.
#include "events/scripts/zibex/ev0021.h"

#include <cstdint>

#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/event_sound.h"
#include "events/scripts/torvy/torvy_scene_kit.h"
#include "events/scripts/zibex/zibex_scene_kit.h"

// Brings the screen out of white onto Zibex, takes the camera round him in a few shots and has him
// speak two lines. Ev0021Main is the entry: play mode runs TheScene, which paces itself with frame
// and voice waits, and clean-up mode runs CleanUp. The two share the white fade through Ev0021 and
// his spot through PlaceZibex.
Ev0021Work Ev0021;

constexpr EventMessageTable<2> Ev0021Lines = EnglishInEverySlot<2>({
    "\x07" "Huh? What is this place?",            // 0 Zibex, voice 593
    "\x07" "Where am I?\nThis is really weird...", // 1 Zibex, voice 594
});
static_assert(Ev0021Lines.AllCentred());

namespace {

constexpr int32_t kHum = 760, kHumFrames = 90;
constexpr uint8_t kLoop = kControlMotionLoop, kOnce = 0;
// His stance, and his event records of 16 and 15 frames.
constexpr int32_t kZibexStands = 1, kLooksAbout = 22, kWonders = 23;
// Angles count 65536 to the full turn: 40 degrees is 40 * 65536 / 360 = 7281.8, kept as 7282, and
// 70 degrees comes to 12743.
constexpr int32_t kDegrees40 = 7282, kDegrees70 = 12743;
constexpr Vec3 kZibexAt = {kEv0021EndX, kEv0021EndY, kEv0021EndZ};

// Loads nothing of its own: it draws with what the field has loaded.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Zibex() { return ZibexInScene(); }
constexpr auto Zib = ZibexPlaysRecord;
// Called by the scene and again by CleanUp, so a change to the end spot moves both together.
void PlaceZibex() {
    EV_SetPosition(Zibex(), kZibexAt.x, kZibexAt.y, kZibexAt.z);
    EV_SetAngle(Zibex(), kEv0021EndAngles[0], kEv0021EndAngles[1], kEv0021EndAngles[2]);
}

void TheScene() {
    EV_StopPlayer(0);
    InitEventSoundSlots(1);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    StartEventSound(0, kHum, kHumFrames);
    Ev0021.white = EV_CreateScreenFade(1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    EventShotAt(EventCurve::Linear, 0, {kZibexAt.x + 60.0f, kZibexAt.y + 10.0f, kZibexAt.z - 80.0f}, {40.0f, 15.0f, -40.0f});
    // The view is taken to 40 degrees in one frame and given that frame to get there, so that the
    // widening to 70 over 90 frames starts from 40.
    EV_CameraPerspective(EventCurve::Cosine, 1, kDegrees40);
    EV_Wait(1);
    EV_CameraPerspective(EventCurve::Linear, 90, kDegrees70);
    PlaceZibex();
    Zib(kLooksAbout, 0.5f, kLoop, 8);
    if (Ev0021.white) EV_SetScreenFadeStep(Ev0021.white, -1.0f / 60.0f);
    EV_Wait(90);
    EventShotAt(EventCurve::Linear, 0, {kZibexAt.x, kZibexAt.y + 8.0f, kZibexAt.z}, {-10.0f, 4.0f, 40.0f});
    EventShotAt(EventCurve::Cosine, 60, {kZibexAt.x, kZibexAt.y + 8.0f, kZibexAt.z}, {-8.0f, 3.0f, 28.0f});
    EV_Wait(50);
    EventShotAt(EventCurve::Linear, 60, {kZibexAt.x, kZibexAt.y + 8.0f, kZibexAt.z}, {-6.0f, 2.0f, 20.0f});
    EV_Wait(60);
    EV_SetFaceAnim(Zibex(), "B");
    EV_QueueAction(Zibex(), ZibexLibraryAction(kZibexStands), ZibexSceneTexlist(), 0.8f, kLoop, 16);
    EV_Wait(30);
    NewFace(Zibex(), "FAAAED");
    EV_PlayVoiceAfter(593);
    EV_MsgShow(Ev0021Lines.Line(0));
    Zib(kWonders, 0.25f, kOnce, 8);
    EV_WaitVoiceEnd();
    EV_ClearFaceAnim(Zibex());
    // The zero-frame call sets the starting yaw at once; the next turns from there, 36352 units
    // over 200 frames, about 182 a frame.
    EV_CameraMoveB(EventCurve::Linear, 0, 0, kEv0021LookFrom, 0);
    EV_CameraMoveB(EventCurve::Linear, kEv0021LookFrames, 0, kEv0021LookTo, 0);
    EV_Wait(40);
    EV_SetFaceAnim(Zibex(), "DC");
    EV_PlayVoiceAfter(594);
    EV_MsgShow(Ev0021Lines.Line(1));
    // This line gets a fixed 50 frames before the box closes; the first one was held to its
    // voice's end.
    EV_Wait(50);
    EV_ClearFaceAnim(Zibex());
    EV_MsgClose();
    EventShotAt(EventCurve::Linear, 0, {kZibexAt.x, kZibexAt.y + 6.0f, kZibexAt.z}, {10.0f, 4.0f, -30.0f});
    EventShotAt(EventCurve::Linear, 90, {kZibexAt.x, kZibexAt.y + 6.0f, kZibexAt.z}, {14.0f, 20.0f, -40.0f});
    EV_Wait(100);
}

void CleanUp() {
    FreeEventSoundSlots();
    PlaceZibex();
    EV_StopPlayer(0);
    FreeTaskRef(Ev0021.white);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev0021Main(int32_t mode) {
    if (mode == EventMode::Play) {
        TheScene();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0021Header = {Ev0021Main, Packs};

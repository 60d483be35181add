// Gub smells his frog in the fortress.
#include "events/scripts/gub/ev00D8.h"

#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/sound/music.h"

// Plays a short scene for Gub alone, as two stages of camera shots, voices and timed text that
// Ev00D8Main runs in order. It creates no task and its pack list is a constant empty one, so it
// needs no bind step and its clean-up only gives back the player, camera and control.
Ev00D8Work Ev00D8;

constexpr EventMessageTable<4> Ev00D8Lines = EnglishInEverySlot<4>({
    "\x07"
    "Froggy? You in here?", // 0 Gub, voice 1339
    "\x07"
    "I've never been\nin a place like this.", // 1 Gub, voice 1340
    "\x07"
    "Sniff... I can smell him!\nHe's close!", // 2 Gub, voice 1342
    "\x07"
    "I bet he's behind\nthat door!", // 3 Gub, voice 1343
});
static_assert(Ev00D8Lines.AllCentred());

namespace {

constexpr int32_t kMusic = 31, kGubStands = 23;
constexpr int32_t kCalls = 1339, kStrange = 1340, kSniff = 1341, kSmells = 1342, kTheDoor = 1343;
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Gub() {
    return GubPlayer();
}
void Stands(float speed, uint8_t blend) {
    EV_QueueAction(Gub(), GubLibraryAction(kGubStands), GubTexlist(), speed, kLoop, blend);
}
// The text is closed as soon as EV_MsgShowTimed returns, so `frames` is what sets how long it
// stays up.
void SaysFor(int32_t voice, std::size_t line, int32_t frames) {
    EV_PlayVoiceAfter(voice);
    EV_MsgShowTimed(frames, Ev00D8Lines.Line(line));
    EV_MsgClose();
}

// The setting and beats 1 to 4: the strange hall, then Gub calling.
void TheStrangeHall() {
    StartGubScene(-1, 0);
    EV_Wait(1);
    EV_StopPlayer(0);
    EV_SetPosition(Gub(), kEv00D8GubX, kEv00D8GubY, kEv00D8GubZ);
    EV_SetAngle(Gub(), 0, 0xFEA4, 0x0119);
    EV_Wait(1);
    EV_ClearMotionQueue(Gub());
    Stands(1.0f, 8);
    SetMusic(kMusic);
    GubShot(Lin, 0, -123.4f, 53.1f, -384.3f, 0x064C, 0x9100, 0);
    GubShot(Lin, 80, -63.1f, 54.9f, -420.5f, 0x064C, 0x9400, 0);
    EV_Wait(80);
    // Only about 30 of these 150 frames are seen before the next shot cuts in, so the camera
    // covers a fifth of the way: x goes from -63.1 to roughly -61.9.
    EV_CameraMoveA(Lin, 150, -56.9f, 54.9f, -423.8f);
    EV_Wait(30);
    GubShot(Lin, 0, -5.2f, 56.9f, -350.1f, 0x0C4C, 0xE700, 0);
    EV_CameraMoveA(Lin, 270, -8.4f, 56.9f, -352.4f);
    EV_Wait(30);
    SaysFor(kCalls, 0, 60);
    // Written out instead of using SaysFor because the text comes 10 frames after the voice.
    EV_PlayVoiceAfter(kStrange);
    EV_Wait(10);
    EV_MsgShowTimed(120, Ev00D8Lines.Line(1));
    EV_MsgClose();
    EV_Wait(30);
}

// Beats 5 to 7: Gub sniffs about, smells the frog and turns to the door.
void HeSmellsTheFrog() {
    GubShot(Lin, 0, -6.5f, 60.9f, -361.7f, 0x0E4C, 0xE500, 0);
    GubShot(Lin, 200, -8.6f, 60.9f, -363.9f, 0x0E4C, 0xD800, 0);
    // Each sniff is the standing motion run at triple speed for 20 frames, then set back to
    // normal. The queue is cleared before each change because the motion loops and the new speed
    // has to replace it. Only the first sniff needs a pause here, as the second is followed by the
    // wait after the loop.
    for (int sniff = 0; sniff < 2; ++sniff) {
        EV_ClearMotionQueue(Gub());
        Stands(3.0f, 0);
        EV_PlayVoiceAfter(kSniff);
        EV_Wait(20);
        EV_ClearMotionQueue(Gub());
        Stands(1.0f, 0);
        if (sniff == 0) EV_Wait(10);
    }
    EV_Wait(30);
    SaysFor(kSmells, 2, 60);
    GubShot(Lin, 0, -16.3f, 73.5f, -436.1f, 0xF84C, 0x8300, 0);
    EV_CameraPerspective(Lin, 1, 0x1C72);
    EV_CameraMoveA(Lin, 135, -16.1f, 85.3f, -433.9f);
    EV_Wait(10);
    SaysFor(kTheDoor, 3, 60);
    EV_Wait(60);
}

// Gub is not placed here; he keeps the position TheStrangeHall gave him.
void CleanUp() {
    EV_StopPlayer(0);
    EV_CameraOff();
    EV_EnableControl();
}

} // namespace

void Ev00D8Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00D8);
        TheStrangeHall();
        HeSmellsTheFrog();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00D8Header = {Ev00D8Main, Packs};

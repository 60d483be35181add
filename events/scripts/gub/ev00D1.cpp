// Gub calls for his frog in Vellgrove.
#include "events/scripts/gub/ev00D1.h"

#include <array>

#include "core/task.h"
#include "core/work.h"
#include "events/event_api.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "platform/sound/music.h"

// Moves Gub by recorded stick input while camera and voice follow a timetable of their own.
// Ev00D1Main runs UpTheStreet in Play mode: it takes control from the player, places Gub, then
// starts the kWalk table as the input thread. The walk and the spoken lines are not tied to each
// other, so changing a wait shifts what he says against where he is. CleanUp then sets him at a
// fixed end point, whatever the walk came to.
Ev00D1Work Ev00D1;

constexpr EventMessageTable<3> Ev00D1Lines = EnglishInEverySlot<3>({
    "\x07"
    "Froggy! Where are you?", // 0 Gub, voice 1323
    "\x07"
    "Come on out, pal. Please!", // 1 Gub, voice 1324
    "\x07"
    "Where could he have gone?", // 2 Gub, voice 1325
});
static_assert(Ev00D1Lines.AllCentred());

namespace {

constexpr int kWalkSteps = 336;

// Gub ambles up the street, stops to look about, goes on a little to his
// right and slows to a stop: the stick's way as the high byte of its
// angle, its tilt 0-255.
constexpr std::array<PadInputRecord, kWalkSteps> GubsWalk() {
    // The stretches are 90 steps on, 80 still, 60 to the side, 30 slower and 76 still, 336 in all.
    // A way of 0x18 out of 0x100 is about 34 degrees.
    std::array<PadInputRecord, kWalkSteps> r{};
    for (int step = 0; step < kWalkSteps; ++step) {
        PadInputRecord& p = r[static_cast<size_t>(step)];
        if (step < 90)
            p = {0, 0, 100};
        else if (step < 170)
            p = {0, 0, 0};
        else if (step < 230)
            p = {0, 0x18, 80};
        else if (step < 260)
            p = {0, 0x18, 40};
        else
            p = {0, 0, 0};
    }
    return r;
}
constexpr auto kWalk = GubsWalk();

} // namespace

// Holds only a pointer and a count, so the table behind it has to outlive the playback, as the
// constant kWalk does.
const PadInputList Ev00D1Walk = {kWalk.data(), static_cast<uint32_t>(kWalk.size())};

namespace {

constexpr int32_t kMusic = 76, kFirstVoice = 1323;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

// Just the end entry: the scene brings no packs.
TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

Task* Gub() {
    return GubPlayer();
}
void Speak(int32_t line) {
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShow(Ev00D1Lines.Line(static_cast<std::size_t>(line)));
}

void UpTheStreet() {
    EV_StopPlayer(0);
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    SetMusic(kMusic);
    EV_SetPosition(Gub(), 67.0f, 0.8f, 1452.1f);
    EV_SetAngle(Gub(), 0, 0x1400, 0);
    GubShot(Ease, 0, 91.0f, 40.0f, 1490.7f, 0x0800, 0x1500, 0);
    EV_CameraMoveA(Lin, 60, 117.9f, 33.7f, 1538.2f);
    EV_Wait(60);
    EV_CameraMoveA(Lin, 120, 114.5f, 33.2f, 1532.1f);
    EV_CameraMoveB(Ease, 120, 0xF900, 0x1500, 0);
    EV_ClearMotionQueue(Gub());
    // Gub has to be in place and facing up the street first, since the recorded input only steers
    // him from where he stands.
    EV_StartThread(0, &Ev00D1Walk);
    EV_CameraFollowTask(Gub());
    EV_ClearFaceAnim(Gub());
    Speak(0);
    EV_Wait(30);
    EV_MsgFadeOut();
    EV_WaitVoiceEnd();
    EV_Wait(20);
    Speak(1);
    EV_Wait(90);
    EV_WaitVoiceEnd();
    EV_MsgFadeOut();
    EV_Wait(80);
    EV_CameraFollowOff();
    EV_CameraMoveB(Ease, 120, 0xF800, 0x1800, 0);
    EV_CameraMoveA(Ease, 120, 99.2f, 22.7f, 1513.8f);
    EV_ClearFaceAnim(Gub());
    Speak(2);
    EV_Wait(240);
    EV_MsgFadeOut();
    EV_MsgClose();
}

void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
    // A skip can stop the walk at any step, so the end place is set outright.
    EV_SetPosition(Gub(), kEv00D1EndX, kEv00D1EndY, kEv00D1EndZ);
    EV_SetAngle(Gub(), 0, kEv00D1EndFacing, 0);
    EV_StopPlayer(0);
}

} // namespace

void Ev00D1Main(int32_t mode) {
    if (mode == EventMode::Play) {
        ClearEventWork(Ev00D1);
        UpTheStreet();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev00D1Header = {Ev00D1Main, Packs};

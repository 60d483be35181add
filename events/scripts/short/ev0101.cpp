// Graxol's boast over the fortress.
#include "events/scripts/short/ev0101.h"

#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "events/event_tables.h"
#include "platform/sound/music.h"

// Plays a scene with no character moved: three spoken lines over two camera sweeps. Both event
// numbers share the sweeps and the timings, and a row for each supplies the voices and the lines.
// Sweep only starts the camera and returns, so the waits in Play decide how much of each shot is
// seen.
constexpr EventMessageTable<3> Ev0101Lines = EnglishInEverySlot<3>({
    "\x07" "Don't get any clever ideas aboard my ship!", // 0 Graxol, voice 1516
    "\x07" "You have not seen half of its power yet.",   // 1 Graxol, voice 1517
    "\x07" "Here, have a little taste of it!",           // 2 Graxol, voice 1518
});
static_assert(Ev0101Lines.AllCentred());

constexpr EventMessageTable<3> Ev0111Lines = EnglishInEverySlot<3>({
    "\x07" "Stowaways? Don't get any clever ideas!",   // 0 Graxol, voice 1536
    "\x07" "My ship's true power is yet to be seen.",  // 1 Graxol, voice 1537
    "\x07" "Allow me to show you a small sample!",     // 2 Graxol, voice 1538
});
static_assert(Ev0111Lines.AllCentred());

const SkarnholdBoastRow kEv0101Row = {{1516, 1517, 1518}, &Ev0101Lines};
const SkarnholdBoastRow kEv0111Row = {{1536, 1537, 1538}, &Ev0111Lines};

// In both shots the first two angles stay the same from start to end and only the third changes,
// so the camera slides along without turning its aim.
const BoastSweep kEv0101Sweeps[2] = {
    {{-537.96f, 623.22f, -1462.91f}, {0xFD80, 0x882D, 0xF400}, {-123.0f, 1000.0f, -706.0f}, {0xFD80, 0x882D, 0xFC00},
     300},
    {{-64.62f, 766.69f, -134.79f}, {0x0480, 0x822D, 0xFC09}, {68.62f, 780.69f, -143.79f}, {0x0480, 0x822D, 0}, 180},
};

namespace {

constexpr int32_t kFirstShown = 60, kAfterFirst = 50, kSecondHeld = 90, kSecondShotHeld = 90;
constexpr int32_t kLastShown = 60, kLastHeld = 120;

void Sweep(const BoastSweep& s) {
    using EventCurve::Linear;
    // The zero-frame pair puts the camera at the start; without it the sweep would run from
    // wherever the last shot left it.
    EV_CameraMoveA(Linear, 0, s.from.x, s.from.y, s.from.z);
    EV_CameraMoveB(Linear, 0, s.fromAngles[0], s.fromAngles[1], s.fromAngles[2]);
    EV_CameraMoveA(Linear, s.frames, s.to.x, s.to.y, s.to.z);
    EV_CameraMoveB(Linear, s.frames, s.toAngles[0], s.toAngles[1], s.toAngles[2]);
}

void Play(const SkarnholdBoastRow& row) {
    const auto line = [&row](std::size_t k) { return row.lines->Line(k); };
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    SetMusic(kEv0101Music);
    Sweep(kEv0101Sweeps[0]);
    EV_PlayVoiceAfter(row.voices[0]);
    EV_MsgShowTimed(kFirstShown, line(0));
    // The first line is held until its voice ends, plus 50 frames. The second has a fixed 90
    // instead, after which the picture changes whether or not he has finished.
    EV_WaitVoiceEnd();
    EV_Wait(kAfterFirst);
    EV_PlayVoiceAfter(row.voices[1]);
    EV_MsgShow(line(1));
    EV_Wait(kSecondHeld);
    Sweep(kEv0101Sweeps[1]);
    // This wait and the closing one of 120 make 210 frames, so the 180-frame sweep has come to
    // rest before the text fades.
    EV_Wait(kSecondShotHeld);
    EV_PlayVoiceAfter(row.voices[2]);
    EV_MsgShowTimed(kLastShown, line(2));
    EV_Wait(kLastHeld);
    EV_MsgFadeOut();
}

// Nobody was moved: the camera and the controls go back, the music plays on.
void CleanUp() {
    EV_CameraOff();
    EV_EnableControl();
}

// A mode other than play or clean-up does nothing.
void Main(const SkarnholdBoastRow& row, int32_t mode) {
    if (mode == EventMode::Play) {
        Play(row);
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

} // namespace

void Ev0101Main(int32_t mode) { Main(kEv0101Row, mode); }
void Ev0111Main(int32_t mode) { Main(kEv0111Row, mode); }

const EventHeader Ev0101Header = {Ev0101Main, nullptr};
const EventHeader Ev0111Header = {Ev0111Main, nullptr};

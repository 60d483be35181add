// Brakklod on Skarnhold senses the gems.
#include "events/scripts/brakklod/ev0094.h"

#include "events/event_api.h"
#include "events/scripts/brakklod/brakklod_scene_kit.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

// Plays a short scripted scene on a chosen mode: Play runs the whole of HeRunsIn, CleanUp sets
// only the state to be left behind. HeRunsIn takes control from the player, places Brakklod, and
// then paces camera, motion and speech with fixed waits. CleanUp depends on nothing HeRunsIn has
// done, so it gives the same result from any point of a skip.
Ev0094Work Ev0094;

// Both Brakklod's.
constexpr EventMessageTable<2> Ev0094Lines = EnglishInEverySlot<2>({
    "\x07" "Ha! Graxol's tin can won't\nkeep me out!",   // 0 voice 1126
    "\x07" "The gem pieces... I can feel\nthem close by.", // 1 voice 1127
});
static_assert(Ev0094Lines.AllCentred());

namespace {

constexpr int32_t kMusic = 31, kFirstVoice = 1126;
constexpr int32_t kRuns = 56, kStands = 82; // his library's actions
constexpr uint8_t kLoop = kControlMotionLoop;
constexpr auto Lin = EventCurve::Linear;
constexpr auto Ease = EventCurve::Cosine;

Task* Brakklod() { return BrakklodPlayer(); }
void Does(int32_t entry, float speed, uint8_t blend) {
    EV_ClearMotionQueue(Brakklod());
    EV_QueueAction(Brakklod(), BrakklodLibraryAction(entry), BrakklodSceneTexlist(), speed, kLoop, blend);
}
void Says(int32_t line, int32_t frames) {
    EV_ClearFaceAnim(Brakklod());
    EV_SetFaceAnim(Brakklod(), "CDECDE");
    EV_PlayVoiceAfter(kFirstVoice + line);
    EV_MsgShowTimed(frames, Ev0094Lines.Line(static_cast<std::size_t>(line)));
    EV_ClearFaceAnim(Brakklod());
    EV_MsgClose();
}

void HeRunsIn() {
    EV_CameraOn();
    EV_DisableControl();
    EV_SetRunning();
    EV_Wait(1);
    EV_StopPlayer(0);
    PlaceBrakklod(kEv0094RunFrom, 0x6714);
    EV_Wait(1);
    SetMusic(kMusic);
    EV_CameraMoveA(Lin, 0, -212.31f, 738.56f, 1004.03f);
    EV_CameraLookAtTask(Ease, 0, Brakklod(), 0.0f, 6.0f, 0.0f, 0);
    Does(kRuns, 2.0f, 0);
    EV_MoveToPointEx(Brakklod(), kEv0094RunTo.x, kEv0094RunTo.y, kEv0094RunTo.z, kEv0094RunSpeed, kEv0094RunAcceleration);
    // The run is about 166 units long, which at 2.0 a frame is 83 frames; the rest of the 120
    // covers his speeding up. Change the points or the speed and this wait has to follow.
    EV_Wait(120);
    Does(kStands, 1.0f, 8);
    EV_Wait(30);
    // The camera has been tied to Brakklod since EV_CameraLookAtTask; that is let go before the
    // shots that bring their own angles.
    EV_CameraLookOff();
    CameraShot(Lin, 0, {-150.91f, 738.19f, 1002.91f}, 0x0823, 0x965F, 0);
    CameraShot(Lin, 240, {-141.79f, 738.79f, 1002.24f}, 0x0323, 0x735F, 0);
    EV_Wait(15);
    Says(0, 70);
    EV_Wait(15);
    Says(1, 90);
    EV_Wait(30);
}

// Played or skipped he stands where his run ends.
void CleanUp() {
    // Stopped before he is placed, as a skip may come in the middle of his run.
    EV_StopPlayer(0);
    PlaceBrakklod(kEv0094LeftAt, kEv0094LeftHeading);
    HandBackControl();
}

TexPackTableEntry Packs[1] = {{nullptr, nullptr}};

} // namespace

void Ev0094Main(int32_t mode) {
    if (mode == EventMode::Play) {
        HeRunsIn();
    } else if (mode == EventMode::CleanUp) {
        CleanUp();
    }
}

const EventHeader Ev0094Header = {Ev0094Main, Packs};

void BindEv0094() { BindBrakklodSceneKit(); }

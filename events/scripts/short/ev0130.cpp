// The dare to Ryn inside the fortress.
#include "events/scripts/short/ev0130.h"

#include "events/event_api.h"
#include "events/event_camera.h"
#include "events/event_runtime.h"
#include "events/event_tables.h"
#include "events/scripts/short/fortress_asides.h"
#include "platform/sound/music.h"

// Play speaks two lines, each over its own entry of kEv0130Views, with the fortress music started
// once under both. The voices set the pace: the cut to the second view waits for the first voice
// to end, not for the first drift to finish. EndAsideLeavingThePlayer in CleanUp pairs with the
// opening call in Play.
constexpr EventMessageTable<2> Ev0130Lines = EnglishInEverySlot<2>({
    "\x07" "You won't get out of here!",  // 0 the voice, 1708
    "\x07" "Unless you clear my game!",  // 1 the voice, 1709
});
static_assert(Ev0130Lines.AllCentred());

// Height stays fixed in both drifts. The first covers about 78 units in 180 frames and the second
// about 63 in 140, so both move at roughly 0.44 units a frame; change a distance and its frames
// together to keep the speeds matched.
const DareView kEv0130Views[2] = {
    {{-69.0f, 20.0f, 31.0f}, {0x0900, 0xE600, 0}, {-6.8f, 20.0f, 78.0f}, 180},
    {{27.6f, 31.6f, 21.0f}, {0xF700, 0x1A00, 0}, {-23.0f, 31.6f, 58.7f}, 140},
};

namespace {

constexpr int32_t kAfterFirstLine = 5, kAfterClose = 10;

void View(const DareView& v) {
    // The two 0-frame calls must come first, as the drift starts from wherever the camera stands.
    EV_CameraMoveA(EventCurve::Linear, 0, v.from.x, v.from.y, v.from.z);
    EV_CameraMoveB(EventCurve::Linear, 0, v.angles[0], v.angles[1], v.angles[2]);
    EV_CameraMoveA(EventCurve::Linear, v.frames, v.to.x, v.to.y, v.to.z);
}

void Play() {
    OpenAsideLeavingThePlayer();
    View(kEv0130Views[0]);
    SetMusic(kFortressAsideMusic);
    EV_PlayVoiceAfter(kEv0130Voices[0]);
    EV_MsgShow(Ev0130Lines.Line(0));
    EV_Wait(kAfterFirstLine);
    EV_WaitVoiceEnd();
    View(kEv0130Views[1]);
    EV_PlayVoiceAfter(kEv0130Voices[1]);
    EV_MsgShow(Ev0130Lines.Line(1));
    EV_WaitVoiceEnd();
    EV_MsgClose();
    EV_Wait(kAfterClose);
}

} // namespace

void Ev0130Main(int32_t mode) {
    if (mode == EventMode::Play) {
        Play();
    } else if (mode == EventMode::CleanUp) {
        EndAsideLeavingThePlayer();
    }
}

const EventHeader Ev0130Header = {Ev0130Main, nullptr};
